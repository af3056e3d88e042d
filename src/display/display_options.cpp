/*
 * Turns option tables from scripts into display settings, in two stages. Attributes such as size,
 * position, style, scale and title are read into a DisplayOptions: display_options_of fills it
 * from an existing display, display_read_attributes overwrites what the table names, and
 * display_options_apply copies it to the record, so a refused option leaves the record untouched.
 * The screen mode and its backfill go straight into the mode member of the record instead. The
 * readers share one convention: an absent field keeps the value its target already has, which is
 * why the defaults or the snapshot must be in place first.
 */
#include "display/display_options.h"

#include <cmath>
#include <cstring>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/runtime/run_records.h"
#include "base/text_encoding.h"
#include "display/display_adapter_ops.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/display_title.h"
#include "display/menus.h"
#include "display/special_position.h"

namespace {

// A row of a table searched both ways, by lookup from name to value and by name_of from value to
// name. Values must not be negative, because lookup returns -1 for an unknown name and its callers
// test for a result below zero.
struct Named {
  const char* name;
  int value;
};
constexpr Named kModes[] = {
    {"windowed", DISPMODE_WINDOWED}, {"fullscreen", DISPMODE_FULLSCREEN},
    {"fullscreenscale", DISPMODE_FULLSCREENSCALE}, {"ask", DISPMODE_ASK},
    {"fakefullscreen", DISPMODE_FAKEFULLSCREEN}, {"moderequester", DISPMODE_MODEREQUESTER},
};
constexpr Named kBackfills[] = {
    {"color", BACKFILL_COLOR}, {"gradient", BACKFILL_GRADIENT}, {"texture", BACKFILL_TEXTURE},
    {"picture", BACKFILL_PICTURE},
};

// The style bits an option switch sets or clears ("hidden" and "layers" are
// CreateDisplay's own, "scalemode" sets the scale bits).
struct StyleOption {
  const char* name;
  uint32_t bit;
};
// read_style_switches walks this table, so a plain on/off option needs only a row here. A bit that
// must exclude another, as the two scale bits do, needs code of its own like read_scale_mode.
constexpr StyleOption kStyleOptions[] = {
    {"borderless", DSTYLE_BORDERLESS},
    {"sizeable", DSTYLE_SIZEABLE},
    {"fixed", DSTYLE_FIXED},
    {"nomodeswitch", DSTYLE_NOMODESWITCH},
    {"hidepointer", DSTYLE_HIDEPOINTER},
    {"nohide", DSTYLE_NOHIDE},
    {"smoothscale", DSTYLE_SMOOTHSCALE},
    {"active", DSTYLE_ACTIVE},
    {"usequartz", DSTYLE_USEQUARTZ},
    {"noclose", DSTYLE_NOCLOSE},
    {"keepproportions", DSTYLE_KEEPPROPORTIONS},
    {"fitscale", DSTYLE_FITSCALE},
    {"noliveresize", DSTYLE_NOLIVERESIZE},
    {"keepscreenon", DSTYLE_KEEPSCREENON},
    {"hidefromtaskbar", DSTYLE_HIDEFROMTASKBAR},
    {"hideoptionsmenu", DSTYLE_HIDEOPTIONSMENU},
    {"nohardwarescale", DSTYLE_NOHARDWARESCALE},
    {"alwaysontop", DSTYLE_ALWAYSONTOP},
    {"disableblanker", DSTYLE_DISABLEBLANKER},
    {"rememberposition", DSTYLE_REMEMBERPOSITION},
    {"maximized", DSTYLE_MAXIMIZED},
    {"traprmb", DSTYLE_TRAPRMB},
    {"noscaleengine", DSTYLE_NOSCALEENGINE},
    {"nativeunits", DSTYLE_NATIVEUNITS},
};

int lookup(const Named* table, size_t count, const char* name)
{
  for (size_t i = 0; i < count; i++)
    if (text_compare_nocase(table[i].name, name) == 0) return table[i].value;
  return -1;
}

const char* name_of(const Named* table, size_t count, int value)
{
  for (size_t i = 0; i < count; i++)
    if (table[i].value == value) return table[i].name;
  // display_mode_options_read compares against this exact text to tell whether a number is a known
  // mode, so both places must change together.
  return "(not found)";
}

// A field present and not nil, pushed on the top (the caller pops it). As
// with the option getters, the index is used after the name is pushed: a
// table on the top is -2.
bool push_field(VmState* vm, int index, const char* field)
{
  vm_push_string(vm, field);
  vm_get_table(vm, index);
  if (vm_type(vm, -1) == VMAPI_TNIL) {
    // Setting the top to -2 drops one value, here the nil, so a caller that gets false has nothing
    // to pop.
    vm_set_top(vm, -2);
    return false;
  }
  return true;
}

// A drag or size region list: tables {type, x, y, width, height} from 0.
ErrorCode read_regions(VmState* vm, int index, const char* field, DisplayRegion* out, DisplayRegion* scaled,
                       int32_t* count, int32_t* given)
{
  if (!push_field(vm, index, field)) return ERR_NONE;
  if (vm_type(vm, -1) != VMAPI_TTABLE) arg_raise_text(vm, ERR_TABEXPECTED, field);
  int n = 0;
  ErrorCode code = ERR_NONE;
  // The list ends at the first entry that is not a table, so a gap hides whatever follows it:
  // entries 0, 1 and 3 give two regions.
  for (;; n++) {
    vm_raw_get_index(vm, -1, n);
    if (vm_type(vm, -1) != VMAPI_TTABLE) {
      vm_set_top(vm, -2);
      break;
    }
    // Tested after the end-of-list check, so a list of exactly DISPLAY_REGION_MAX entries still
    // passes.
    if (n >= DISPLAY_REGION_MAX) {  // a 65th entry is refused rather than dropped
      vm_set_top(vm, -2);
      code = ERR_WRONGUSAGE;
      break;
    }
    DisplayRegion r{DISPLAY_REGION_BOX, 0, 0, 0, 0};
    int px = 0, py = 0, pw = 0, ph = 0;
    // The entry is at -1, but the getters use the index after pushing the field name, hence -2.
    opt_get_int(vm, -2, "type", &r.type, nullptr);
    opt_get_int(vm, -2, "x", &r.x, &px);
    opt_get_int(vm, -2, "y", &r.y, &py);
    opt_get_int(vm, -2, "width", &r.width, &pw);
    opt_get_int(vm, -2, "height", &r.height, &ph);
    vm_set_top(vm, -2);
    // All four coordinates are required; only the type may be left out, and then it stays
    // DISPLAY_REGION_BOX.
    if (!px || !py || !pw || !ph) {
      code = ERR_MISSINGPARAMTR;
      break;
    }
    if (r.type != DISPLAY_REGION_BOX || r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0) {
      code = ERR_WRONGUSAGE;
      break;
    }
    // Both arrays start out with the same unscaled values.
    out[n] = r;
    scaled[n] = r;
  }
  // Every way out of the loop has already popped the entry, so this removes the list itself.
  vm_set_top(vm, -2);
  // After an error the count and the given flag keep their old values, although some regions may
  // already be overwritten. An empty table is no error: it sets the count to 0 and marks the list
  // as given.
  if (code) return code;
  *count = n;
  *given = 1;
  return ERR_NONE;
}

// A scale size: a number, or a percentage of the display's size kept as a
// fraction until the size is known; #NATIVE the monitor's size.
struct ScaleValue {
  bool present = false, native = false, fraction = false;
  double value = 0;
};

// Only classifies the value. The percentage cannot be worked out yet, because
// display_read_attributes reads the scale fields before width and height; resolve_scale finishes
// the job.
ErrorCode read_scale(VmState* vm, int index, const char* field, ScaleValue* out)
{
  double v = 0;
  int percent = 0, present = 0;
  opt_get_number_or_percent(vm, index, field, 0, 1, &v, &percent, &present);
  if (!present) return ERR_NONE;
  out->present = true;
  // Tested before the sign and the pixel case, so that the NATIVE constant is not taken for a
  // percentage or a pixel count.
  if (!percent && number_to_i32(v) == special_position::NATIVE) {
    out->native = true;
  } else if (percent) {
    out->fraction = true;
    out->value = v;
  } else if (v < 0) {  // a negative number is a percentage too
    // -50 becomes the fraction 0.5, which resolve_scale turns into 320 for a display 640 wide.
    out->fraction = true;
    out->value = -v / 100;
  } else {
    out->value = v;
  }
  if (!out->native && out->value == 0) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

// Resolves a scale size against the display's size or the monitor's; a
// result below one pixel is refused.
ErrorCode resolve_scale(const ScaleValue& v, int size, int monitor_size, int32_t* out)
{
  // Without the option the stored scale size stays as it is.
  if (!v.present) return ERR_NONE;
  // Fractions of a pixel are cut off, not rounded: a third of 100 gives 33, and a plain 0.5 gives
  // 0, which the next test refuses.
  double r = v.native ? monitor_size : v.fraction ? std::trunc(size * v.value) : std::trunc(v.value);
  // Written as a negated comparison so that NaN is refused too. The upper bound keeps the cast to
  // int32_t defined.
  if (!(r >= 1) || r > 2147483647.0) return ERR_WRONGUSAGE;
  *out = static_cast<int32_t>(r);
  return ERR_NONE;
}

// A bit changes only when its option is present, so options left out keep the style from the
// snapshot.
void read_style_switches(VmState* vm, int index, uint32_t* style)
{
  for (const StyleOption& o : kStyleOptions) {
    int v = 0, present = 0;
    opt_get_int(vm, index, o.name, &v, &present);
    if (present) *style = v ? *style | o.bit : *style & ~o.bit;
  }
}

// Autoscale and layer scale exclude each other: modes 1 and 2 set one bit and clear the other.
// Only bits change here; display_read_attributes derives the autoscale and layerscale fields from
// them at its end.
ErrorCode read_scale_mode(VmState* vm, int index, DisplayOptions* o)
{
  int mode = 0, present = 0;
  opt_get_int(vm, index, "scalemode", &mode, &present);
  if (!present) return ERR_NONE;
  switch (mode) {
    case 0:
      o->style &= ~(DSTYLE_AUTOSCALE | DSTYLE_LAYERSCALE);
      // A scalewidth or scaleheight in the same table still takes effect, because resolve_scale
      // stores it after this reset.
      o->scale_width = o->scale_height = 0;
      o->letterbox_left = o->letterbox_top = o->letterbox_right = o->letterbox_bottom = 0;
      return ERR_NONE;
    case 1: o->style = (o->style & ~DSTYLE_LAYERSCALE) | DSTYLE_AUTOSCALE; return ERR_NONE;
    case 2: o->style = (o->style & ~DSTYLE_AUTOSCALE) | DSTYLE_LAYERSCALE; return ERR_NONE;
    default: return ERR_WRONGUSAGE;
  }
}

ErrorCode read_menu(VmState* vm, int index, DisplayOptions* o)
{
  ObjectRef ref{0, nullptr};
  int present = 0;
  opt_get_object_ref(vm, index, "menu", &ref, &present);
  if (!present) return ERR_NONE;
  if (display_adapter_active()) return ERR_DISPLAYADAPTERSUPPORT;
  // An id of -1 without a handle detaches the menu instead of looking one up.
  if (!ref.handle && ref.id == -1) {
    o->menu = nullptr;
    return ERR_NONE;
  }
  return menu_find(ref, &o->menu);
}

bool shown_by_other(const BgPicRecord* p, const DisplayRecord* d, int creating)
{
  // When an existing display is changed, the current display may already show the picture. At
  // creation there is no such exemption, so a picture shown by the current display is refused as
  // well.
  const DisplayRecord* exempt = creating ? nullptr : display_current();
  for (DisplayRecord* o = display_first(); o; o = display_next(o))
    if (o != d && o != exempt && o->output.bgpic == p) return true;
  return false;
}

ErrorCode read_bgpic(VmState* vm, int index, const DisplayRecord* d, int creating, DisplayOptions* o)
{
  ObjectRef ref{0, nullptr};
  int present = 0;
  opt_get_object_ref(vm, index, "bgpic", &ref, &present);
  if (!present) return ERR_NONE;
  const DisplayClient& c = display_client();
  BgPicRecord* p = nullptr;
  // Without a picture finder in the client no reference can be resolved, so the error is the one
  // for an unknown object, chosen by the kind of reference.
  if (!c.bgpic_find) {
    set_error_arg_index(ref.id);
    return ref.handle ? ERR_FINDARRAY : ERR_FINDBGPIC;
  }
  if (ErrorCode code = c.bgpic_find(vm, ref, &p)) return code;
  if (shown_by_other(p, d, creating)) return ERR_MULTIBGPIC;
  // The picture brings its own size and fill. Explicit width and height options still win, since
  // read_size runs later; the fill options do not, since read_fill is skipped once a picture is
  // set.
  o->bgpic = p;
  o->width = p->width;
  o->height = p->height;
  o->fill = p->fill;
  return ERR_NONE;
}

ErrorCode read_size(VmState* vm, int index, int monitor, const char* field, int32_t* out, bool width)
{
  int v = 0, present = 0;
  opt_get_int(vm, index, field, &v, &present);
  if (!present) return ERR_NONE;
  // NATIVE must be replaced before the range test below, which applies to the monitor's size as
  // well.
  if (v == special_position::NATIVE) {
    MonitorRect m{};
    if (ErrorCode code = display_monitor_rect_at(monitor, &m)) return code;
    v = width ? m.width : m.height;
  }
  if (v <= 0) return ERR_WRONGUSAGE;
  *out = v;
  return ERR_NONE;
}

ErrorCode read_fill(VmState* vm, int index, FillStyle* f)
{
  // Starting from the present type lets a table that gives only a colour or a texture offset
  // change that detail and keep the kind of fill.
  int type = f->fill_type, present = 0;
  opt_get_int(vm, index, "fillstyle", &type, &present);
  if (present && (type < FILLCOLOR || type > FILLTEXTURE)) return ERR_WRONGUSAGE;
  f->fill_type = type;
  opt_get_color(vm, index, "color", &f->form_flags, nullptr);
  // The extra fields are read only for the type in force: texture options given with a gradient or
  // plain colour are ignored, and a gradient keeps its old settings when the client has no reader
  // for them.
  if (type == FILLGRADIENT && display_client().read_gradient_options) {
    if (ErrorCode code = display_client().read_gradient_options(vm, index, &f->gradient)) return code;
  } else if (type == FILLTEXTURE) {
    opt_get_object_ref(vm, index, "texturebrush", &f->texture, nullptr);
    opt_get_int(vm, index, "texturex", &f->tail.backfill.texture_x, nullptr);
    opt_get_int(vm, index, "texturey", &f->tail.backfill.texture_y, nullptr);
  }
  return ERR_NONE;
}

}  // namespace

void backfill_defaults(BackfillOptions* b)
{
  // Clearing by bytes requires BackfillOptions to stay plain data; a member with a constructor
  // would be destroyed by this.
  std::memset(b, 0, sizeof *b);
  b->color = b->end_color = 0xFFFFFFFFu;
  b->x = b->y = special_position::CENTER;
  b->load_brush_arg = -1;
}

void display_mode_defaults(DisplayModeOptions* m)
{
  std::memset(m, 0, sizeof *m);
  m->mode = DISPMODE_WINDOWED;
  // Has to follow the memset, which clears the nested backfill as well.
  backfill_defaults(&m->backfill);
}

const char* display_mode_name(int mode) { return name_of(kModes, std::size(kModes), mode); }
const char* backfill_type_name(int type) { return name_of(kBackfills, std::size(kBackfills), type); }

// The snapshot that display_read_attributes edits. A field added to DisplayOptions must be copied
// here and in display_options_apply, otherwise changing an unrelated option would reset it. The
// arrays need the same size in both structures, as the copies use the size of the destination.
void display_options_of(const DisplayRecord* d, DisplayOptions* o)
{
  o->style = d->style;
  std::memcpy(o->title, d->title, sizeof o->title);
  o->x = d->ev.window_x;
  o->y = d->ev.window_y;
  o->x_relative = d->x_relative;
  o->y_relative = d->y_relative;
  o->width = d->ev.width;
  o->height = d->ev.height;
  o->autoscale = d->autoscale;
  o->layerscale = d->layerscale;
  o->smooth_scale = d->smooth_scale;
  o->scale_width = d->scale_width;
  o->scale_height = d->scale_height;
  o->letterbox_left = d->letterbox_left;
  o->letterbox_top = d->letterbox_top;
  o->letterbox_right = d->letterbox_right;
  o->letterbox_bottom = d->letterbox_bottom;
  o->fullscreen_scaled = d->fullscreen_scaled;
  std::memcpy(o->drag_regions, d->drag_regions, sizeof o->drag_regions);
  std::memcpy(o->drag_regions_scaled, d->drag_regions_scaled, sizeof o->drag_regions_scaled);
  std::memcpy(o->size_regions, d->size_regions, sizeof o->size_regions);
  std::memcpy(o->size_regions_scaled, d->size_regions_scaled, sizeof o->size_regions_scaled);
  o->drag_count = d->drag_count;
  o->size_count = d->size_count;
  o->drag_given = d->drag_given;
  o->size_given = d->size_given;
  o->fill = d->fill;
  // Null means that no new picture was asked for, not that the display has none; read_bgpic sets
  // it only when the option is present.
  o->bgpic = nullptr;
  o->menu = d->menu;
  o->monitor = d->monitor;
  o->orientation = d->ev.orientation;
  // The given flags describe the table about to be read, so they start cleared.
  o->x_given = o->y_given = o->scale_width_given = o->scale_height_given = o->monitor_given = 0;
}

// Width, height and bgpic are not copied: the caller has to act on those itself, from the same
// options.
void display_options_apply(const DisplayOptions& o, DisplayRecord* d)
{
  d->style = o.style;
  std::memcpy(d->title, o.title, sizeof d->title);
  d->ev.window_x = o.x;
  d->ev.window_y = o.y;
  d->x_relative = o.x_relative;
  d->y_relative = o.y_relative;
  d->autoscale = o.autoscale;
  d->layerscale = o.layerscale;
  d->smooth_scale = o.smooth_scale;
  d->scale_width = o.scale_width;
  d->scale_height = o.scale_height;
  d->letterbox_left = o.letterbox_left;
  d->letterbox_top = o.letterbox_top;
  d->letterbox_right = o.letterbox_right;
  d->letterbox_bottom = o.letterbox_bottom;
  d->fullscreen_scaled = o.fullscreen_scaled;
  std::memcpy(d->drag_regions, o.drag_regions, sizeof d->drag_regions);
  std::memcpy(d->drag_regions_scaled, o.drag_regions_scaled, sizeof d->drag_regions_scaled);
  std::memcpy(d->size_regions, o.size_regions, sizeof d->size_regions);
  std::memcpy(d->size_regions_scaled, o.size_regions_scaled, sizeof d->size_regions_scaled);
  d->drag_count = o.drag_count;
  d->size_count = o.size_count;
  d->drag_given = o.drag_given;
  d->size_given = o.size_given;
  d->fill = o.fill;
  d->menu = o.menu;
  d->monitor = o.monitor;
  d->ev.orientation = o.orientation;
}

// Scripts count monitors from 1, the records from 0: monitor 2 is stored as 1. Only the lower
// bound is tested here; display_read_attributes compares the index with the number of monitors.
ErrorCode display_read_monitor(VmState* vm, int index, int* monitor, int* present)
{
  int value = 0;
  *present = 0;
  opt_get_int(vm, index, "monitor", &value, present);
  if (!*present) return ERR_NONE;
  if (value > 1 && !runtime_require_version(vm, 6, 0)) return ERR_OLDAPPLET;
  if (value <= 0) return ERR_MONITORRANGE;
  *monitor = value - 1;
  return ERR_NONE;
}

// The order of the reads matters: the monitor comes before the sizes that may be NATIVE, the
// picture before the width and height that override it, and the sizes before the scale percentages
// taken from them. On an error the options may be half filled and must not be applied.
ErrorCode display_read_attributes(VmState* vm, int index, const DisplayRecord* d, int creating, DisplayOptions* o)
{
  ErrorCode code;
  if ((code = read_regions(vm, index, "dragregion", o->drag_regions, o->drag_regions_scaled, &o->drag_count,
                           &o->drag_given)))
    return code;
  if ((code = read_regions(vm, index, "sizeregion", o->size_regions, o->size_regions_scaled, &o->size_count,
                           &o->size_given)))
    return code;
  read_style_switches(vm, index, &o->style);
  opt_get_int(vm, index, "x", &o->x, &o->x_given);
  opt_get_int(vm, index, "y", &o->y, &o->y_given);
  ScaleValue scale_w, scale_h;
  if ((code = read_scale(vm, index, "scalewidth", &scale_w))) return code;
  if ((code = read_scale(vm, index, "scaleheight", &scale_h))) return code;
  if ((code = read_scale_mode(vm, index, o))) return code;
  opt_get_int(vm, index, "orientation", &o->orientation, nullptr);
  if ((code = read_menu(vm, index, o))) return code;
  if ((code = display_read_monitor(vm, index, &o->monitor, &o->monitor_given))) return code;
  // Moving an existing display to another monitor without a position centres it there, since its
  // old coordinates belonged to the old monitor. Each axis is handled alone: with only x given,
  // just y is centred.
  if (o->monitor_given && !creating) {
    if (!o->x_given) o->x = special_position::CENTER, o->x_relative = 1;
    if (!o->y_given) o->y = special_position::CENTER, o->y_relative = 1;
  }
  if ((code = read_bgpic(vm, index, d, creating, o))) return code;
  if ((code = read_size(vm, index, o->monitor, "width", &o->width, true))) return code;
  if ((code = read_size(vm, index, o->monitor, "height", &o->height, false))) return code;
  // Fill options count at creation or when the display owns its picture, and not when a picture
  // given in this table has already supplied the fill.
  if (!o->bgpic && (creating || d->owns_bgpic)) {
    if ((code = read_fill(vm, index, &o->fill))) return code;
  }

  // The second group: what follows from the first.
  if (push_field(vm, index, "title")) {
    size_t length = 0;
    const char* text = arg_check_string_field(vm, -1, &length, "title");
    // Invalid UTF-8 would make every opening of the window fail.
    if (text_mode() == TEXTMODE_UTF8 && !utf8_validate(text, length, nullptr)) return ERR_TEXTCONVERT;
    display_title_copy(o->title, text, length);
    vm_set_top(vm, -2);
  }
  if (scale_w.present || scale_h.present) {
    MonitorRect m{};
    // The monitor is queried only when a side is NATIVE; otherwise the zeroed rectangle is passed
    // on but not used.
    if ((scale_w.native || scale_h.native) && (code = display_monitor_rect_at(o->monitor, &m))) return code;
    if ((code = resolve_scale(scale_w, o->width, m.width, &o->scale_width))) return code;
    if ((code = resolve_scale(scale_h, o->height, m.height, &o->scale_height))) return code;
    o->scale_width_given = scale_w.present;
    o->scale_height_given = scale_h.present;
  }
  o->fullscreen_scaled = 0;
  // The style switches and scalemode changed only bits, so the separate fields are brought into
  // line with them here.
  o->autoscale = (o->style & DSTYLE_AUTOSCALE) != 0;
  o->smooth_scale = (o->style & DSTYLE_SMOOTHSCALE) != 0;
  o->layerscale = (o->style & DSTYLE_LAYERSCALE) != 0;
  // Also tests an index taken over from the snapshot, so a display whose monitor is no longer
  // there is refused even without a monitor option. With two monitors the highest index is 1.
  if (o->monitor >= monitor_count(nullptr)) return ERR_MONITORRANGE;
  return ERR_NONE;
}

// Writes into the mode of d as it goes, so an error in a later field leaves the earlier ones
// changed. Fields left out keep their values, except the backfill, which starts again from its
// defaults.
ErrorCode display_mode_options_read(VmState* vm, int index, DisplayRecord* d)
{
  DisplayModeOptions& m = d->mode;
  if (push_field(vm, index, "mode")) {
    int mode = -1;
    if (vm_type(vm, -1) == VMAPI_TSTRING) {
      mode = lookup(kModes, std::size(kModes), vm_to_string(vm, -1));
    } else if (vm_type(vm, -1) == VMAPI_TNUMBER) {
      int n = number_to_i32(vm_to_number(vm, -1));
      // A number counts only when the mode table contains it; any other number, and a value that
      // is neither string nor number, leaves -1.
      if (std::strcmp(display_mode_name(n), "(not found)") != 0) mode = n;
    }
    // Popped before the error test, so that a refused mode leaves the stack balanced too.
    vm_set_top(vm, -2);
    if (mode < 0) return ERR_WRONGUSAGE;
    m.mode = mode;
  }
  // The first pass reads the width, the second the height.
  for (int pass = 0; pass < 2; pass++) {
    const char* field = pass ? "scrheight" : "scrwidth";
    int v = 0, present = 0;
    opt_get_int(vm, index, field, &v, &present);
    if (!present) continue;
    if (v == special_position::NATIVE) {
      MonitorRect r{};
      // The monitor is worked out from d, so a new monitor held only in a DisplayOptions has no
      // effect here.
      if (ErrorCode code = display_monitor_rect(d, &r)) return code;
      v = pass ? r.height : r.width;
    }
    (pass ? m.scr_height : m.scr_width) = v;
  }
  opt_get_int(vm, index, "scrdepth", &m.scr_depth, nullptr);
  opt_get_int(vm, index, "desktop", &m.desktop, nullptr);
  return display_backfill_options_read(vm, index, &m.backfill);
}

ErrorCode display_backfill_options_read(VmState* vm, int index, BackfillOptions* backfill)
{
  // Done before looking for the table, so a call without one yields the defaults and no setting of
  // an earlier backfill survives.
  backfill_defaults(backfill);
  if (!push_field(vm, index, "backfill")) return ERR_NONE;
  if (vm_type(vm, -1) != VMAPI_TTABLE) arg_raise_text(vm, ERR_TABEXPECTED, "backfill");
  BackfillOptions& b = *backfill;
  ErrorCode code = ERR_NONE;
  char name[64];
  int present = 0;
  opt_get_string(vm, -2, "type", name, sizeof name, &present);
  if (present) {
    b.type = lookup(kBackfills, std::size(kBackfills), name);
    if (b.type < 0) {
      // The -1 from lookup must not stay in the record as a type. The remaining fields are then
      // skipped, but the table is still popped below.
      b.type = BACKFILL_NONE;
      code = ERR_WRONGUSAGE;
    }
  }
  if (!code) {
    opt_get_color(vm, -2, "color", &b.color, nullptr);
    // Shares its target with "color" and is read after it, so startcolor wins when both are given.
    opt_get_color(vm, -2, "startcolor", &b.color, nullptr);
    opt_get_color(vm, -2, "endcolor", &b.end_color, nullptr);
    opt_get_int(vm, -2, "x", &b.x, nullptr);
    opt_get_int(vm, -2, "y", &b.y, nullptr);
    opt_get_int(vm, -2, "brush", &b.brush, nullptr);
    opt_get_int(vm, -2, "scalepicture", &b.scale_picture, nullptr);
    opt_get_int(vm, -2, "hidetitlebar", &b.hide_title_bar, nullptr);
    opt_get_int(vm, -2, "smoothscale", &b.smooth_scale, nullptr);
    opt_get_string(vm, -2, "brushfile", b.brush_file, sizeof b.brush_file, nullptr);
  }
  vm_set_top(vm, -2);
  return code;
}
