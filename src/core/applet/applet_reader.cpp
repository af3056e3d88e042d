#include "core/applet/applet_reader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/applet/applet_state.h"
#include "core/applet/declared_objects.h"
#include "core/error/error.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"

namespace {

constexpr size_t kMaxTitle = 255;
constexpr size_t kMaxPath = 1023;

// The display declaration that display tags change: created on first use
// with the title of the last tag 4.
struct CurrentDisplay {
  DeclaredObject* decl = nullptr;
  std::string title;
};

ErrorCode current_display(AppletRecord* applet, CurrentDisplay& cur, DisplayDeclaration** out)
{
  if (!cur.decl) {
    auto* o = new (std::nothrow) DeclaredObject;
    if (!o) return ERR_MEM;
    o->kind = DECL_DISPLAY;
    o->id = 1;
    backfill_reset(&o->display.backfill);
    if (!cur.title.empty()) o->display.title = cur.title;
    DeclaredObject** tail = &applet->declared_objects;
    while (*tail) tail = &(*tail)->next;
    *tail = o;
    cur.decl = o;
  }
  *out = &cur.decl->display;
  return ERR_NONE;
}

void read_source_map(ByteReader& in, AppletRecord* applet, bool with_chunk, const char* path,
                     bool keep)
{
  uint32_t count = in.u32();
  // Three words and at least one terminator (two with chunk names) per entry.
  if (!in.room_for(count, with_chunk ? 14 : 13)) return;
  SourceMapEntry** tail = &applet->source_map;
  while (*tail) tail = &(*tail)->next;
  for (uint32_t i = 0; i < count && in.ok(); i++) {
    int32_t first = in.i32(), last = in.i32(), start = in.i32();
    std::string file = in.zstr(kMaxPath);
    std::string chunk = with_chunk ? in.zstr(kMaxPath) : std::string(path ? path : "");
    if (!in.ok() || !keep) continue;
    auto* e = static_cast<SourceMapEntry*>(mem_alloc(sizeof(SourceMapEntry), 1));
    if (!e) {
      in.fail(ERR_MEM);
      return;
    }
    e->first_line = first;
    e->last_line = last;
    e->file_start_line = start;
    text_copy_bounded(e->file_name, sizeof e->file_name, file.c_str());
    text_copy_bounded(e->chunk_name, sizeof e->chunk_name, chunk.c_str());
    *tail = e;
    tail = &e->next;
  }
}

void read_labels(ByteReader& in, AppletRegistryData* out)
{
  uint32_t count = in.u32();
  if (!in.room_for(count, 5)) return;
  out->have_labels = true;
  out->labels.clear();
  for (uint32_t i = 0; i < count && in.ok(); i++) {
    int line = in.i32();
    std::string name = in.zstr(kMaxPath);
    // Labels are found without regard to case: stored lower-cased.
    lowercase_in_place(name.data());
    if (in.ok()) out->labels.emplace_back(std::move(name), line);
  }
}

void read_linked_files(ByteReader& in, AppletRecord* applet, const char* container,
                       uint64_t linked_offset)
{
  uint32_t count = in.u32();
  in.u32();
  if (!in.room_for(count, 5)) return;
  AppletLinkedFile** tail = &applet->linked_files;
  while (*tail) tail = &(*tail)->next;
  for (uint32_t i = 0; i < count && in.ok(); i++) {
    std::string name = in.zstr(kMaxPath);
    uint32_t e = in.u32();
    if (!in.ok()) return;
    uint64_t offset, size;
    if (e == 0xFFFFFFFFu) {
      size = in.u32();
      offset = in.u32();
      // The window must lie inside the container.
      uint64_t total = in.source().size;
      if (in.ok() && (linked_offset + offset > total || size > total - linked_offset - offset))
        in.fail(ERR_UNEXPECTEDEOF);
    } else if (e == 0xFFFFFFFEu) {
      continue;
    } else {
      size = e;
      offset = in.pos() - linked_offset;
      in.skip(size);
    }
    if (!in.ok()) return;
    auto* f = static_cast<AppletLinkedFile*>(mem_alloc(sizeof(AppletLinkedFile), 1));
    if (!f) {
      in.fail(ERR_MEM);
      return;
    }
    text_copy_bounded(f->name, sizeof f->name, name.c_str());
    text_copy_bounded(f->container_path, sizeof f->container_path, container ? container : "");
    f->offset = offset;
    f->size = size;
    *tail = f;
    tail = &f->next;
  }
}

void read_user_constants(ByteReader& in, AppletRegistryData* out)
{
  while (in.ok()) {
    std::string name = in.zstr(kMaxPath);
    if (!in.ok() || name.empty()) return;
    AppletRegistryData::Constant c;
    c.name = std::move(name);
    uint8_t kind = in.u8();
    c.is_string = kind != 0;
    c.number = 0;
    if (c.is_string) c.text = in.zstr(65535);
    else c.number = in.f64();
    if (in.ok()) out->user_constants.push_back(std::move(c));
  }
}

// The display flag that a one-byte display section sets.
uint32_t display_flag_of_tag(uint8_t tag)
{
  switch (tag) {
    case 18: return 0x1;   // borderless
    case 19: return 0x4;   // fixed
    case 20: return 0x2;   // sizeable
    case 24: return 0x10;  // hide pointer
    case 25: return 0x8;   // no mode switch
    case 30: return 0x20;  // no hide
    default: return 0;
  }
}

}  // namespace

std::string linked_file_name(const char* inner, uint64_t offset, uint64_t size,
                             const char* container)
{
  char head[64];
  std::snprintf(head, sizeof head, ":::chunk%u:%u*", static_cast<unsigned>(offset),
                static_cast<unsigned>(size));
  return std::string(head) + (inner ? inner : "") + "?" + (container ? container : "");
}

ErrorCode read_applet_sections(ByteReader& in, RunOptions* options, AppletRecord* applet,
                               const char* container, uint64_t linked_offset,
                               AppletRegistryData* out)
{
  LegacyScreenRecord& legacy = applet_source().legacy_screen;
  CurrentDisplay cur;
  int major = 0, minor = 0;  // 0.0 until section 10
  DisplayDeclaration* d = nullptr;
  ErrorCode code;
  auto read_title = [&](char (&field)[256]) {
    text_copy_bounded(field, sizeof field, in.zstr(kMaxTitle).c_str());
  };
  auto display = [&]() -> DisplayDeclaration* {
    if ((code = current_display(applet, cur, &d))) {
      in.fail(code);
      return nullptr;
    }
    return d;
  };
  try {
    while (in.ok()) {
      uint8_t tag;
      if (!in.read(&tag, 1)) break;
      if (tag > kLastSectionTag) {
        in.fail(ERR_UNKNOWNSEC);
        break;
      }
      switch (tag) {
        case 0: in.skip(in.u32()); break;
        case 1: {
          uint32_t n = in.u32();
          if (!in.room_for(n, 1)) break;
          uint8_t* block = static_cast<uint8_t*>(mem_alloc(n ? n : 1, 0));
          if (!block) {
            in.fail(ERR_MEM);
            break;
          }
          if (!in.read(block, n)) {
            mem_free(block);
            break;
          }
          mem_free(applet->code);
          applet->code = block;
          applet->code_length = n;
          out->code_read = true;
          return ERR_NONE;
        }
        case 2:
          if ((code = read_declared_objects(in, applet, container, linked_offset, major, minor)))
            in.fail(code);
          break;
        case 3: {
          int16_t w = in.i16(), h = in.i16();
          if (in.ok() && display()) {
            d->width = w;
            d->height = h;
          }
          break;
        }
        case 4:
          cur.title = in.lstr(kMaxTitle);
          if (in.ok() && cur.decl) cur.decl->display.title = cur.title.empty() ? "Pantomime" : cur.title;
          break;
        case 5: {
          uint32_t c = in.u32();
          if (in.ok() && display()) d->color = c;
          break;
        }
        case 6: {
          int32_t x = in.i32(), y = in.i32();
          if (in.ok() && display()) {
            d->x = x;
            d->y = y;
          }
          break;
        }
        case 7: legacy.desktop = 1; break;
        // The code is loaded without a chunk name, so the old map's entries
        // carry the empty name that the lookup uses for it.
        case 8: read_source_map(in, applet, false, "", true); break;
        case 9: read_labels(in, out); break;
        case 10:
          major = in.u8();
          minor = in.u8();
          if (!in.ok()) break;
          applet->version_major = major;
          applet->version_minor = minor;
          if (major > kAppletMajor || (major == kAppletMajor && minor > kAppletMinor)) {
            char text[32];
            std::snprintf(text, sizeof text, "%d.%d", major, minor);
            set_error_arg_string(text);
            in.fail(ERR_APPLETVERSION);
            break;
          }
          if (major < 7) switch_to_latin1(nullptr, options, applet);
          break;
        case 11: read_title(applet->title); break;
        case 12: {
          std::string v = in.zstr(kMaxTitle);
          if (!v.empty() && static_cast<unsigned char>(v[0]) == 0xFF) v[0] = '$';
          text_copy_bounded(applet->version, sizeof applet->version, v.c_str());
          break;
        }
        case 13: read_title(applet->copyright); break;
        case 14: read_title(applet->author); break;
        case 15: read_title(applet->description); break;
        case 16: legacy.display_mode = in.u8(); break;
        case 17: read_backfill(in, legacy.backfill, major, minor); break;
        case 18: case 19: case 20: case 24: case 25: case 30: {
          uint8_t on = in.u8();
          if (in.ok() && display() && on) d->flags |= display_flag_of_tag(tag);
          break;
        }
        case 21: legacy.hide_title_bar = in.u8(); break;
        case 22:
          legacy.screen_width = in.i16();
          legacy.screen_height = in.i16();
          break;
        case 23: legacy.screen_depth = in.u8(); break;
        case 26: read_linked_files(in, applet, container, linked_offset); break;
        case 27: read_source_map(in, applet, true, container, true); break;
        case 28: {
          uint8_t mode = in.u8();
          int32_t w = in.i32(), h = in.i32();
          uint8_t smooth = in.u8();
          if (in.ok() && display()) {
            d->flags |= mode ? 0x100 : 0x40;
            d->scale_width = w;
            d->scale_height = h;
            if (smooth) d->flags |= 0x80;
          }
          break;
        }
        case 29: applet_source().no_display_request = true; break;
        case 31: read_user_constants(in, out); break;
        case 32:
          applet->applet_flags = in.u32();
          if (major >= 6) {
            in.u32();
            in.u32();
            in.u8();
          }
          break;
        case 33: read_source_map(in, applet, true, container, false); break;
        case 34: read_title(applet->identifier); break;
        case 35: {
          uint8_t enc = in.u8();
          if (in.ok() && enc == 0) switch_to_latin1(nullptr, options, applet);
          break;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  if (!in.ok()) return in.error();
  return ERR_UNEXPECTEDEOF;  // the file ended before the code section
}

ErrorCode read_icon_block(ByteReader& in, const char* container, uint64_t linked_offset)
{
  static const int kSizes[10] = {16, 24, 32, 48, 64, 96, 128, 256, 512, 1024};
  uint8_t c = 0;
  do {
    if (in.left() == 0) return ERR_NONE;  // no icons
    c = in.u8();
  } while (c == 0 && in.ok());
  if (c != 'I') return ERR_NONE;
  in.skip(2);
  while (in.ok()) {
    uint16_t w = in.u16();
    if (!in.ok() || w == 0) break;
    uint16_t h = in.u16();
    uint8_t flags = in.u8();
    uint32_t size = in.u32();
    uint64_t at = in.pos();
    if (!in.skip(size)) break;
    for (int i = 0; i < 10; i++) {
      if (kSizes[i] != w || kSizes[i] != h) continue;
      int slot = i + ((flags & 1) ? 10 : 0);
      char inner[32];
      std::snprintf(inner, sizeof inner, "%dx%d", w, h);
      applet_source().icon_names[slot] = linked_file_name(inner, at, size, container);
      if (flags & 2) applet_source().icon_marked[slot] = true;
    }
  }
  return in.error();
}

int require_version(int major, int minor) { return runtime_require_version(nullptr, major, minor); }

void applet_record_free_contents(AppletRecord* a)
{
  mem_free(a->code);
  a->code = nullptr;
  a->code_length = 0;
  declared_objects_free(a->declared_objects);
  a->declared_objects = nullptr;
  for (AppletLinkedFile* f = a->linked_files; f;) {
    AppletLinkedFile* next = f->next;
    mem_free(f);
    f = next;
  }
  a->linked_files = nullptr;
  for (SourceMapEntry* e = a->source_map; e;) {
    SourceMapEntry* next = e->next;
    mem_free(e);
    e = next;
  }
  a->source_map = nullptr;
}
