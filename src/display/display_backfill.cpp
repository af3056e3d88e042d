/*
 * Makes and frees the display that lies behind another one, with its picture and brush. The brush
 * comes first because a texture fill refers to it, then the picture is made and drawn, and last a
 * display record is created around the picture. Each object's reference goes into the owner's
 * record as soon as the object exists. A creation that fails halfway returns its error and leaves
 * those references in place, where display_free_backfill_objects finds them.
 */
#include "display/display_backfill.h"

#include <algorithm>

#include "base/error_text.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_options.h"
#include "display/display_record.h"
#include "display/special_position.h"
#include "pixel/bitmap/bitmap_blit.h"

namespace {

// The handle is a marker for an automatic id, not a pointer to follow. In display_create_with it
// also skips the freeing of an existing display with the same id.
const ObjectRef kAutomatic{0, reinterpret_cast<void*>(1)};

// All bits set means no colour was given; a real colour uses the low 24 bits.
bool unset(uint32_t colour) { return colour == 0xFFFFFFFFu; }
// The top byte is dropped, so 0x12FF8000 becomes 0xFF8000, and an unset colour becomes 0.
uint32_t colour_or_black(uint32_t colour) { return unset(colour) ? 0 : colour & 0xFFFFFF; }

// The fill under the picture: a gradient from color to end_color for a
// gradient backfill (and a picture one with both colours set), the texture
// brush tiled, else the colour (unset: black).
FillStyle backfill_fill(const BackfillOptions& b, ObjectRef brush)
{
  FillStyle f{};
  // The gradient gets its defaults for every fill type, so the fields not set below hold defined
  // values.
  gradient_defaults(&f.gradient, 0);
  // A picture needs both colours for a gradient behind it; with only one of them set it gets the
  // plain colour fill.
  const bool gradient =
      b.type == BACKFILL_GRADIENT || (b.type == BACKFILL_PICTURE && !unset(b.color) && !unset(b.end_color));
  if (b.type == BACKFILL_TEXTURE) {
    f.fill_type = FILLTEXTURE;
    f.texture = brush;
  } else if (gradient) {
    f.fill_type = FILLGRADIENT;
    f.gradient.start_color = colour_or_black(b.color);
    f.gradient.end_color = colour_or_black(b.end_color);
  } else {
    f.fill_type = FILLCOLOR;
    // For a plain colour fill the colour travels in form_flags.
    f.form_flags = colour_or_black(b.color);
  }
  return f;
}

// The brush a texture or picture backfill shows: a copy of the script's
// brush, or the file loaded; a picture scaled to the monitor when asked.
ErrorCode make_brush(VmState* vm, DisplayRecord* d, const BackfillOptions& b, int width, int height)
{
  const DisplayClient& c = display_client();
  // Both entries are required, although a call uses only one of them. The brush id is stored for
  // the error message.
  if (!c.brush_copy || !c.brush_load) {
    set_error_arg_index(b.brush);
    return ERR_FINDBRUSH;
  }
  ObjectRef brush{0, nullptr};
  // A file name takes precedence over a brush id.
  ErrorCode code = b.brush_file[0] ? c.brush_load(vm, b.brush_file, b.load_brush_arg, &brush)
                                   : c.brush_copy(vm, ObjectRef{b.brush, nullptr}, &brush);
  if (code) return code;
  // Stored before the scaling, so a brush whose scaling fails can still be freed through d.
  d->backfill_brush = brush;
  // Only a picture is scaled; a texture keeps its own size because it is tiled.
  if (b.type == BACKFILL_PICTURE && b.scale_picture && c.brush_scale)
    return c.brush_scale(vm, brush, width, height, b.smooth_scale);
  return ERR_NONE;
}

// The picture brush at its position on the backfill's picture, through its
// alpha plane, its mask or plainly, cut to the picture.
ErrorCode draw_picture(VmState* vm, DisplayRecord* d, const BackfillOptions& b, BgPicRecord* p)
{
  ObjectPlanes planes{};
  const DisplayClient& c = display_client();
  // Without this service the backfill simply shows its fill, which is no error.
  if (!c.brush_planes) return ERR_NONE;
  if (ErrorCode code = c.brush_planes(vm, d->backfill_brush, &planes)) return code;
  const int x = resolve_special_position(b.x, planes.width, p->cur_width, 0, 0);
  const int y = resolve_special_position(b.y, planes.height, p->cur_height, 0, 0);
  // A negative position cuts the brush's left or top, a positive one moves the target. For a brush
  // 100 wide on a picture 800 wide, x = -30 gives sx 30, dx 0 and width 70; x = 750 gives sx 0, dx
  // 750 and width 50.
  const int sx = std::max(0, -x), sy = std::max(0, -y);
  const int dx = std::max(0, x), dy = std::max(0, y);
  const int w = std::min(planes.width - sx, p->cur_width - dx), h = std::min(planes.height - sy, p->cur_height - dy);
  // The brush lies wholly outside the picture, so there is nothing to draw and the call succeeds.
  if (w <= 0 || h <= 0) return ERR_NONE;
  // An alpha plane takes precedence over a mask when the brush has both.
  if (planes.alpha)
    bitmap_alpha_blit(planes.bitmap, sx, sy, p->cur_bitmap, dx, dy, w, h, planes.alpha);
  else if (planes.mask)
    bitmap_blit_masked(planes.bitmap, sx, sy, p->cur_bitmap, dx, dy, w, h, planes.mask);
  else
    bitmap_blit(planes.bitmap, sx, sy, p->cur_bitmap, dx, dy, w, h);
  return ERR_NONE;
}

}  // namespace

ErrorCode backfill_picture_create(VmState* vm, DisplayRecord* d, const BackfillOptions& b, int* y)
{
  MonitorRect m{};
  if (ErrorCode code = display_monitor_rect(d, &m)) return code;
  *y = b.hide_title_bar ? 0 : std::min(display_title_bar_height(), m.height - 1);
  // With a monitor 1080 high and a title bar of 30, *y is 30 and the height 1050. The cap of *y at
  // one less than the monitor's height keeps at least one row.
  const int width = m.width, height = m.height - *y;
  ErrorCode code;
  if (b.type == BACKFILL_TEXTURE || b.type == BACKFILL_PICTURE) {
    if ((code = make_brush(vm, d, b, width, height))) return code;
  }
  const DisplayClient& c = display_client();
  if (!c.bgpic_create) return ERR_BITMAP;
  const FillStyle fill = backfill_fill(b, d->backfill_brush);
  BgPicRecord* p = nullptr;
  if ((code = c.bgpic_create(vm, kAutomatic, width, height, &fill, 0, &p))) return code;
  // Stored before the drawing, so the picture can be freed through d if draw_picture fails.
  d->backfill_bgpic = p->header.ref;
  return b.type == BACKFILL_PICTURE ? draw_picture(vm, d, b, p) : ERR_NONE;
}

ErrorCode backfill_display_create(VmState* vm, DisplayRecord* d, const BackfillOptions& b)
{
  int y = 0;
  if (ErrorCode code = backfill_picture_create(vm, d, b, &y)) return code;
  BgPicRecord* p = nullptr;
  if (ErrorCode code = display_client().bgpic_find(vm, d->backfill_bgpic, &p)) return code;
  DisplayOptions o;
  // The options start from a new record's defaults, and only what a backfill needs is changed.
  if (ErrorCode code = display_default_options(&o)) return code;
  o.y = y;
  o.style |= DSTYLE_BORDERLESS | DSTYLE_FIXED | DSTYLE_HIDEPOINTER;
  // With a picture given, the new display does not make or own one. Its release therefore leaves
  // this picture to display_free_backfill_objects.
  o.bgpic = p;
  o.width = p->width;
  o.height = p->height;
  o.fill = p->fill;
  o.monitor = d->monitor;
  DisplayRecord* backfill = nullptr;
  if (ErrorCode code = display_create_with(vm, kAutomatic, o, 1, &backfill)) return code;
  // The options do not carry the mode, so it is copied from d once the record exists.
  backfill->full_screen = d->full_screen;
  backfill->ev.mode = d->full_screen ? DISPMODE_FULLSCREEN : DISPMODE_WINDOWED;
  backfill->carries_mode = d->full_screen;
  backfill->fake_fullscreen = d->fake_fullscreen;
  // The backfill points back at its owner directly, while the owner holds only a reference that is
  // looked up at each use.
  backfill->backfill_owner = d;
  d->backfill_display = backfill->header.ref;
  return ERR_NONE;
}

DisplayRecord* display_backfill_of(const DisplayRecord* d)
{
  DisplayRecord* b = nullptr;
  // Going through display_find means a reference to a display that no longer exists yields NULL
  // instead of a stale pointer.
  if (!d->backfill_display.handle || display_find(d->backfill_display, &b) != ERR_NONE) return nullptr;
  return b;
}

ErrorCode display_free_backfill_objects(VmState* vm, DisplayRecord* d)
{
  // The references are copied and cleared before anything is freed, so a call that comes back here
  // while the backfill closes finds nothing left to free.
  const ObjectRef display = d->backfill_display, picture = d->backfill_bgpic, brush = d->backfill_brush;
  d->backfill_display = d->backfill_bgpic = d->backfill_brush = ObjectRef{0, nullptr};
  const DisplayClient& c = display_client();
  ErrorCode code = ERR_NONE;
  // The display goes before the picture and brush it shows. Report 0 makes one that is already
  // gone count as success.
  if (display.handle) code = display_free_when_idle(vm, display, 0);
  BgPicRecord* p = nullptr;
  if (picture.handle && c.bgpic_find && c.bgpic_free && c.bgpic_find(vm, picture, &p) == ERR_NONE)
    c.bgpic_free(vm, p);
  if (brush.handle && c.brush_free) c.brush_free(vm, brush);
  return code;
}
