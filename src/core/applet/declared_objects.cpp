// Reading the declarations of section 2 with their version gates.
#include "core/applet/declared_objects.h"

#include <new>

#include "core/applet/applet_state.h"
#include "base/text_encoding.h"

namespace {

bool at_least(int major, int minor, int want_major, int want_minor)
{
  return major > want_major || (major == want_major && minor >= want_minor);
}

void read_regions(ByteReader& in, std::vector<RegionRecord>& out)
{
  uint32_t n = in.u32();
  if (!in.ok()) return;
  if (n > kMaxRegions) {
    in.fail(ERR_INTERNAL);
    return;
  }
  if (!in.room_for(n, 20)) return;
  for (uint32_t i = 0; i < n && in.ok(); i++) {
    RegionRecord r;
    r.type = in.u32();
    r.x = in.u32();
    r.y = in.u32();
    r.width = in.u32();
    r.height = in.u32();
    out.push_back(r);
  }
}

// A menu level; depth counts from 1 for the menu bar.
void read_menu(ByteReader& in, std::vector<MenuItemRecord>& out, int depth)
{
  if (depth > kMaxMenuDepth) {
    in.fail(ERR_INTERNAL);
    return;
  }
  while (in.ok()) {
    MenuItemRecord item;
    item.label = in.lstr(255);
    item.id = in.lstr(255);
    item.hotkey = in.lstr(255);
    item.flags = in.u32();
    uint8_t cont = in.u8();
    if (cont == 2) {
      read_menu(in, item.submenu, depth + 1);
      cont = in.u8();
    }
    if (!in.ok()) return;
    out.push_back(std::move(item));
    if (cont == 0) return;
    if (cont != 1) {
      in.fail(ERR_INTERNAL);
      return;
    }
  }
}

void read_require(ByteReader& in, std::vector<RequireTag>& out)
{
  uint32_t n = in.u32();
  if (!in.room_for(n, 6)) return;
  for (uint32_t i = 0; i < n && in.ok(); i++) {
    uint32_t size = in.u32();  // bytes of the entry's texts; the texts carry their own ends
    (void)size;
    RequireTag t;
    t.name = in.zstr(255);
    t.kind = in.u8();
    if (t.kind) t.string = in.zstr(65535);
    else t.number = in.f64();
    out.push_back(std::move(t));
  }
}

}  // namespace

void read_gradient(ByteReader& in, GradientRecord& g)
{
  g.type = in.u8();
  g.center_x = in.u32();
  g.center_y = in.u32();
  g.balance = in.u32();
  g.angle = in.u32();
  uint8_t n = in.u8();
  if (!in.ok()) return;
  if (n > kMaxGradientStops) {
    in.fail(ERR_INTERNAL);
    return;
  }
  if (!in.room_for(n, 8)) return;
  g.stops.clear();
  for (int i = 0; i < n && in.ok(); i++) {
    DeclaredGradientStop s;
    s.color = in.u32();
    s.position = in.u32();
    g.stops.push_back(s);
  }
}

void read_backfill(ByteReader& in, BackfillRecord& b, int major, int minor)
{
  b.type = in.u8();
  switch (b.type) {
    case 1: b.start_color = in.i32(); break;
    case 2:
      b.start_color = in.i32();
      b.end_color = in.i32();
      break;
    case 3: b.brush_id = in.i32(); break;
    case 4:
      b.brush_id = in.i32();
      b.picture_x = in.i32();
      b.picture_y = in.i32();
      b.start_color = in.i32();
      b.end_color = in.i32();
      if (at_least(major, minor, 3, 2)) b.scale_picture = in.u8();
      if (major >= 6) in.u8();  // smooth scale: read, the record has no field for it
      break;
    default: break;
  }
  b.brush_file[0] = '\0';
}

void read_display_declaration(ByteReader& in, DisplayDeclaration& d, int major, int minor)
{
  d.bgpic = in.u32();
  d.x = in.i32();
  d.y = in.i32();
  d.width = in.i32();
  d.height = in.i32();
  d.color = in.u32();
  d.flags = in.u32();
  in.u32();
  d.scale_width = in.i32();
  d.scale_height = in.i32();
  read_regions(in, d.drag_regions);
  read_regions(in, d.size_regions);
  d.title = in.lstr(255);
  if (at_least(major, minor, 4, 7)) {
    d.fill_style = in.u8();
    d.gradient_end = in.u32();
    d.gradient_angle = in.i16();
    d.texture_brush = in.u32();
    d.texture_x = in.u32();
    d.texture_y = in.u32();
  }
  if (major >= 5) read_gradient(in, d.gradient);
  if (at_least(major, minor, 5, 2)) d.reserved_text = in.lstr(65535);
  if (at_least(major, minor, 5, 3)) d.orientation = in.u8();
  if (major >= 6) {
    d.monitor = in.u8();
    uint8_t has_menu = in.u8();
    uint32_t menu = in.u32();
    d.menu = has_menu ? static_cast<int32_t>(menu) : -1;
    d.mode = in.u8();
    d.desktop = in.u8();
    d.screen_width = in.i16();
    d.screen_height = in.i16();
    d.screen_depth = in.u8();
    d.hide_title_bar = in.u8();
    read_backfill(in, d.backfill, major, minor);
    for (auto& t : d.reserved_texts) t = in.lstr(65535);
  }
}

namespace {

// The frame layout of an animation or sprite: width, height, frames, frames
// per row, position.
void read_frames(ByteReader& in, decltype(DeclaredObject::anim)& a)
{
  a.width = in.i16();
  a.height = in.i16();
  a.frames = in.i16();
  a.fpr = in.i16();
  a.x = in.i16();
  a.y = in.i16();
}

// The scaled size a picture or brush is loaded at.
template <class Record>
void read_scale(ByteReader& in, Record& r)
{
  r.scale_width = in.u32();
  r.scale_height = in.u32();
  r.smooth_scale = in.u32();
}

void read_kind_record(ByteReader& in, DeclaredObject& o, int major, int minor)
{
  switch (o.kind) {
    case DECL_BGPIC:
      if (at_least(major, minor, 4, 7)) {
        o.bgpic.fill_style = in.u8();
        o.bgpic.color = in.u32();
        o.bgpic.end_color = in.u32();
        o.bgpic.angle = in.i16();
        o.bgpic.texture_brush = in.u32();
        o.bgpic.texture_x = in.u32();
        o.bgpic.texture_y = in.u32();
      }
      if (major >= 5) read_gradient(in, o.bgpic.gradient);
      if (at_least(major, minor, 5, 3)) read_scale(in, o.bgpic);
      break;
    case DECL_BRUSH:
      o.brush.width = in.i16();
      o.brush.height = in.i16();
      o.brush.x = in.i16();
      o.brush.y = in.i16();
      o.brush.global_alpha = in.i16();
      if (major >= 5) o.brush.hardware = in.u8();
      if (at_least(major, minor, 5, 3)) read_scale(in, o.brush);
      if (major >= 6) o.brush.display = in.u32();
      break;
    case DECL_ANIM:
      if (major >= 3) o.anim.from_disk = in.u8();
      if (at_least(major, minor, 4, 1)) read_frames(in, o.anim);
      if (at_least(major, minor, 5, 3)) {
        o.anim.skip_loop_frames = in.u8();
        o.anim.deinterlace = in.u8();
      }
      break;
    case DECL_BUTTON:
      for (auto& v : o.button) v = in.i16();
      break;
    case DECL_SPRITE:
      read_frames(in, o.anim);
      break;
    case DECL_DISPLAY: read_display_declaration(in, o.display, major, minor); break;
    case DECL_REQUIRE:
      if (major >= 6) read_require(in, o.require);
      break;
    case DECL_MENU: read_menu(in, o.menu, 1); break;
    default: break;
  }
}

// Limit of a stored file name, terminator included.
constexpr uint32_t kMaxNameBytes = 1024;

}  // namespace

ErrorCode read_declared_objects(ByteReader& in, AppletRecord* applet, const char* container,
                                uint64_t linked_offset, int major, int minor)
{
  uint32_t count = in.u32();
  // Every entry holds at least its kind byte and eight words.
  if (!in.room_for(count, 33)) return in.error();
  DeclaredObject** tail = &applet->declared_objects;
  while (*tail) tail = &(*tail)->next;
  for (uint32_t i = 0; i < count; i++) {
    auto* o = new (std::nothrow) DeclaredObject;
    if (!o) return ERR_MEM;
    try {
      o->kind = in.u8();
      o->id = in.i32();
      o->name_offset = in.u32();
      o->name_length = in.u32();
      o->data_offset = in.u32();
      o->data_size = in.u32();
      o->value = in.i32();
      o->flags = in.u32();
      o->line = in.u32();
      if (major >= 6) {
        o->loader = in.lstr(255);
        o->adapter = in.lstr(255);
      }
      if (in.ok() && o->kind >= DECL_KIND_COUNT) in.fail(ERR_UNKNOWNSEC);
      read_kind_record(in, *o, major, minor);
      if (in.ok() && o->name_length) {
        if (o->name_length > kMaxNameBytes) {
          in.fail(ERR_INTERNAL);
        } else {
          uint64_t back = in.pos();
          in.seek(linked_offset + o->name_offset);
          std::string name(o->name_length, '\0');
          in.read(name.data(), o->name_length);
          in.seek(back);
          name.resize(std::strlen(name.c_str()));
          o->file_name = std::move(name);
        }
      }
      o->container_path = container ? container : "";
    } catch (const std::bad_alloc&) {
      delete o;
      return ERR_MEM;
    }
    if (!in.ok()) {
      delete o;
      return in.error();
    }
    *tail = o;
    tail = &o->next;
  }
  return ERR_NONE;
}

DeclaredObject* display_declaration_find(AppletRecord* applet, int id)
{
  for (DeclaredObject* o = applet->declared_objects; o; o = o->next)
    if (o->kind == DECL_DISPLAY && o->id == id) return o;
  return nullptr;
}

ErrorCode display_declaration_add(AppletRecord* applet, const char* title)
{
  auto* o = new (std::nothrow) DeclaredObject;
  if (!o) return ERR_MEM;
  o->kind = DECL_DISPLAY;
  o->id = 1;
  backfill_reset(&o->display.backfill);
  if (title && *title) o->display.title = title;
  DeclaredObject** tail = &applet->declared_objects;
  while (*tail) tail = &(*tail)->next;
  *tail = o;
  return ERR_NONE;
}

ErrorCode legacy_screen_apply(const LegacyScreenRecord* l, AppletRecord* applet)
{
  bool empty = l->display_mode == 0 && l->screen_width == -1 && l->screen_height == -1 &&
               l->screen_depth == -1 && l->desktop == -1 && l->backfill.type == -1 &&
               l->hide_title_bar == 0;
  if (empty) return ERR_NONE;
  DeclaredObject* d = display_declaration_find(applet, 1);
  if (!d) {
    ErrorCode code = display_declaration_add(applet, nullptr);
    if (code) return code;
    d = display_declaration_find(applet, 1);
  }
  DisplayDeclaration& dd = d->display;
  if (l->display_mode) dd.mode = l->display_mode;
  if (l->screen_width != -1) dd.screen_width = l->screen_width;
  if (l->screen_height != -1) dd.screen_height = l->screen_height;
  if (l->screen_depth != -1) dd.screen_depth = l->screen_depth;
  if (l->desktop != -1) dd.desktop = l->desktop;
  if (l->backfill.type != -1) dd.backfill = l->backfill;
  else if (l->hide_title_bar) dd.hide_title_bar = 1;
  return ERR_NONE;
}

void display_request_merge(AppletRecord* applet, int all)
{
  const DisplayRequest& r = applet->display_request;
  for (DeclaredObject* o = applet->declared_objects; o; o = o->next) {
    if (o->kind != DECL_DISPLAY || (!all && o->id != 1)) continue;
    DisplayDeclaration& d = o->display;
    if (r.display_mode) d.mode = r.display_mode;
    if (r.screen_width != -1) d.screen_width = r.screen_width;
    if (r.screen_height != -1) d.screen_height = r.screen_height;
    if (r.screen_depth != -1) d.screen_depth = r.screen_depth;
    if (r.scale_width) d.scale_width = r.scale_width;
    if (r.scale_height) d.scale_height = r.scale_height;
    if (r.window_width) d.width = r.window_width;
    if (r.window_height) d.height = r.window_height;
    if (r.monitor) d.monitor = r.monitor + 1;
    if (r.backfill.type) d.backfill = r.backfill;
    else if (r.hide_title_bar) d.hide_title_bar = 1;
    d.flags |= r.display_flags;
  }
}

void mark_shared_loads(AppletRecord* applet)
{
  auto shareable = [](const DeclaredObject* o) {
    return o->kind == DECL_BRUSH || o->kind == DECL_ANIM || o->kind == DECL_SPRITE;
  };
  auto scaling = [](const DeclaredObject* o, uint32_t* w, uint32_t* h, uint32_t* s) {
    if (o->kind == DECL_BRUSH) {
      *w = o->brush.scale_width;
      *h = o->brush.scale_height;
      *s = o->brush.smooth_scale;
    } else {
      *w = *h = *s = 0;
    }
  };
  auto same_name = [](const std::string& a, const std::string& b) {
    return text_compare_nocase(a.c_str(), b.c_str()) == 0;
  };
  for (DeclaredObject* o = applet->declared_objects; o; o = o->next) {
    if (!shareable(o) || (o->flags & 2) || o->cached_load) continue;
    if (o->kind != DECL_BRUSH && o->anim.frames == 0) continue;
    uint32_t w, h, s;
    scaling(o, &w, &h, &s);
    for (DeclaredObject* p = o->next; p; p = p->next) {
      if (!shareable(p) || (p->flags & 2) || p->cached_load) continue;
      uint32_t w2, h2, s2;
      scaling(p, &w2, &h2, &s2);
      if (!same_name(o->file_name, p->file_name) || w != w2 || h != h2 || s != s2) continue;
      p->cached_load = true;
      o->cache_keeper = true;
      if ((p->flags & 1) && !(o->flags & 1)) o->cache_alpha = true;
    }
  }
}

void declared_objects_free(DeclaredObject* list)
{
  while (list) {
    DeclaredObject* next = list->next;
    delete list;
    list = next;
  }
}

const char* declared_command_name(uint32_t kind)
{
  static const char* const kNames[] = {"LoadBGPic",   "LoadBrush",     "LoadAnim",   "OpenMusic",
                                       "LoadSample",  "CreateButton",  "CreateKeyDown", "LoadSprite",
                                       "OpenFile",    "OpenFont",      "CreateDisplay", "OpenVideo",
                                       nullptr,       "CreateMenu",    nullptr};
  return kind < DECL_KIND_COUNT ? kNames[kind] : nullptr;
}
