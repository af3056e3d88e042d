/*
 * Draws unturned rectangles as plain fills or one-pixel frames, with no picture between when the
 * output allows it. box_draw_direct computes the shadow, border and shape boxes in 64 bits, cuts
 * them to the visible area and makes its declining checks before the first pixel, because a caller
 * told 0 draws the same box again by another way. It then takes one of two paths: box_onto_display
 * for the display's window and buffers, or fills into the selected bitmap, mask and alpha plane
 * gathered in Targets. Frames on either path, and those from box_fill_or_frame, end in
 * box_frame_edges.
 */
#include "layers/shape_box.h"

#include <algorithm>

#include "display/clip_region.h"
#include "display/display_dispatch.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/flags.h"
#include "display/output_state.h"
#include "display/records.h"
#include "layers/brush_store.h"
#include "layers/dirty_rects.h"
#include "layers/display_roads.h"
#include "layers/output_select.h"
#include "layers/shape_raster.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/bitmap_state.h"
#include "pixel/effects/effect_ops.h"

namespace {

// Held in 64 bits so that sums such as x + w cannot overflow for int input. The sizes may go
// negative after clipping, which empty() treats like zero.
struct Rect {
  int64_t x, y, w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};

// r cut to the visible area; which sides were cut, when asked.
Rect clip_rect(Rect r, const Rect& to, BoxSides* cut = nullptr)
{
  // With r at x -5 and 10 wide, cut to 0..100, x0 is 0 and x1 is 5: 5 pixels stay and only the
  // left side counts as cut. Boxes that do not meet give x1 below x0, hence a negative width.
  const int64_t x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
  const int64_t x1 = std::min(r.x + r.w, to.x + to.w), y1 = std::min(r.y + r.h, to.y + to.h);
  if (cut) *cut = BoxSides{x0 > r.x, x1 < r.x + r.w, y0 > r.y, y1 < r.y + r.h};
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The output's targets and how they take a box.
struct Targets {
  // Its presence also decides where alpha_value takes its number from.
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
  bool video;  // an adapter video bitmap: it takes the transparency itself
  int mask_mode;
  // Read only when there is no bitmap; a negative value stands for 255.
  int intensity;
  // Beside a bitmap a transparency of 64 gives 191. Without one the transparency is ignored and
  // the intensity counts.
  int alpha_value(int transparency) const { return bitmap ? 255 - transparency : intensity < 0 ? 255 : intensity; }
  // A transparent colour is tinted in where no alpha plane carries it.
  int tint_level(int transparency) const { return transparency && !alpha && !video ? 255 - transparency : -1; }
};

// Each target present gets the same rectangle. The empty test comes first because clipped boxes
// arrive here with zero or negative sizes.
void fill_box(const Targets& t, const Rect& r, uint32_t rgb, int transparency)
{
  if (r.empty()) return;
  const int x = int(r.x), y = int(r.y), w = int(r.w), h = int(r.h);
  if (t.bitmap) {
    // Level 0 is a real tint (transparency 255), so "no tint" has to be -1 and the test below is
    // >= 0.
    const int tint = t.tint_level(transparency);
    if (tint >= 0)
      bitmap_tint(t.bitmap, x, y, w, h, rgb, tint);
    else
      bitmap_fill_rect(t.bitmap, x, y, w, h, argb_of_transparency(rgb, t.video ? transparency : 0));
  }
  if (t.mask) mask_fill_rect(t.mask, x, y, w, h, t.mask_mode);
  if (t.alpha) alpha_fill_rect(t.alpha, x, y, w, h, uint8_t(t.alpha_value(transparency)));
}

// The planes' half of a box whose colour pixels are drawn by other means: an edge, a gradient or a
// texture.
void fill_planes(BitmapHandle* mask, BitmapHandle* alpha, const Rect& r, int mask_mode, int alpha_value)
{
  if (r.empty()) return;
  if (mask) mask_fill_rect(mask, int(r.x), int(r.y), int(r.w), int(r.h), mask_mode);
  if (alpha) alpha_fill_rect(alpha, int(r.x), int(r.y), int(r.w), int(r.h), uint8_t(alpha_value));
}

Rect union_of(const Rect& a, const Rect& b)
{
  // An empty side must not take part: joining the starting 0,0,0,0 with a box at 10,10 would
  // otherwise stretch the result back to the origin.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int64_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return Rect{x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// Step 3 of the direct box: the shape box (cut to the visible area, the
// sides in cut left out of a frame) onto the display's roads. Only the
// adapter takes a transparent colour whole; elsewhere the back buffers are
// tinted with it.
void box_onto_display(const DisplayRoads& r, const ShapeRecord* sh, const Rect& box, BoxSides cut)
{
  DisplayRecord* d = r.display;
  if (!d) return;
  const int t = int(sh->color >> 24);
  const uint32_t rgb = sh->color & 0xFFFFFF, opaque = argb_of_transparency(rgb, 0);
  // The transparency stays in the window's colour for roads that take it or are in hardware; on
  // other roads the window gets the opaque colour.
  const uint32_t window_colour = argb_of_transparency(rgb, r.takes_transparency || r.hardware ? t : 0);
  // A transparency of 64 becomes tint level 191; -1 means that the buffers are filled opaquely.
  const int tint = t && !r.takes_transparency ? 255 - t : -1;
  const int x = int(box.x), y = int(box.y), w = int(box.w), h = int(box.h);
  // A road not in use becomes a null buffer, which the loops and tests below pass over.
  BitmapHandle* base = r.base ? d->base_buffer : nullptr;
  BitmapHandle* work = r.work ? d->work_buffer : nullptr;
  switch (sh->fill_type) {
    case FILLNONE:
      if (r.window) box_frame_edges(nullptr, nullptr, nullptr, x, y, w, h, cut, window_colour, -1, 0, 0, d);
      for (BitmapHandle* b : {base, work})
        if (b) box_frame_edges(b, nullptr, nullptr, x, y, w, h, cut, opaque, tint, 0, 0);
      break;
    case FILLCOLOR:
      if (r.window) display_rect_fill(d, x, y, w, h, window_colour, 0);
      if (tint >= 0) {
        if (base) bitmap_tint(base, x, y, w, h, rgb, tint);
        // The work buffer gets the tinted pixels by copy, so the tint is worked out once and both
        // buffers agree over the box.
        if (base && work) bitmap_blit(base, x, y, work, x, y, w, h);
      } else {
        for (BitmapHandle* b : {base, work})
          if (b) bitmap_fill_rect(b, x, y, w, h, opaque);
      }
      break;
    case FILLGRADIENT:
      // The window shows the gradient from the base buffer.
      if (!base) return;
      bitmap_draw_gradient(base, x, y, w, h, &sh->style->gradient);
      if (work) {
        bitmap_blit(base, x, y, work, x, y, w, h);
      } else {
        // With no work buffer the base buffer is presented here, and the return keeps the common
        // present at the end from running as well.
        display_present_rect(base, x, y, d, x, y, w, h, DREFRESH_SCALE);
        return;
      }
      break;
    default:
      return;
  }
  display_roads_present(r, x, y, w, h);
}

}  // namespace

void box_frame_edges(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int x, int y, int w, int h,
                     BoxSides skip, uint32_t argb, int tint_level, int mask_mode, int alpha_value,
                     DisplayRecord* window)
{
  if (w <= 0 || h <= 0) return;
  Rect edges[4];
  int n = 0;
  // Top and bottom, or left and right, would be the same pixels here, so the box is drawn whole
  // and skip is not consulted.
  if (w == 1 || h == 1) {
    edges[n++] = Rect{x, y, w, h};
  } else {
    // Each edge stops one short of the next corner it would share, unless
    // that neighbour is left out.
    const int64_t X = x, Y = y, W = w, H = h;
    // A 10 x 5 box at 0,0 with nothing skipped gives top 0,0,9,1, right 9,0,1,4, bottom 1,4,9,1
    // and left 0,1,1,4. That is 26 pixels, exactly the outline, with each corner in one edge.
    if (!skip.top) edges[n++] = Rect{X, Y, W - (skip.right ? 0 : 1), 1};
    if (!skip.right) edges[n++] = Rect{X + W - 1, Y, 1, H - (skip.bottom ? 0 : 1)};
    if (!skip.bottom) edges[n++] = Rect{X + (skip.left ? 0 : 1), Y + H - 1, W - (skip.left ? 0 : 1), 1};
    if (!skip.left) edges[n++] = Rect{X, Y + (skip.top ? 0 : 1), 1, H - (skip.top ? 0 : 1)};
  }
  for (int i = 0; i < n; i++) {
    const Rect& e = edges[i];
    if (e.empty()) continue;
    // The window is used only when there is no bitmap; given both, the bitmap wins.
    if (bitmap) {
      if (tint_level >= 0)
        bitmap_tint(bitmap, int(e.x), int(e.y), int(e.w), int(e.h), argb & 0xFFFFFF, tint_level);
      else
        bitmap_fill_rect(bitmap, int(e.x), int(e.y), int(e.w), int(e.h), argb);
    } else if (window) {
      display_rect_fill(window, int(e.x), int(e.y), int(e.w), int(e.h), argb, 0);
    }
    fill_planes(mask, alpha, e, mask_mode, alpha_value);
  }
}

void box_fill_or_frame(BitmapHandle* bitmap, int x, int y, int w, int h, BitmapHandle* mask, BitmapHandle* alpha,
                       uint32_t colour, int transparency, int filled)
{
  // The transparency goes into the alpha plane alone: 64 is stored there as 191, while the bitmap
  // keeps the opaque colour.
  const int level = 255 - transparency;
  if (!filled) {
    // An empty BoxSides leaves no side out, and level -1 asks for a fill instead of a tint.
    box_frame_edges(bitmap, mask, alpha, x, y, w, h, BoxSides{}, argb_of_transparency(colour, 0), -1, MASKVISIBLE,
                    level);
    return;
  }
  const Rect r{x, y, w, h};
  if (r.empty()) return;
  if (bitmap) bitmap_fill_rect(bitmap, x, y, w, h, argb_of_transparency(colour, 0));
  fill_planes(mask, alpha, r, MASKVISIBLE, level);
}

ErrorCode box_draw_direct(VmState* vm, const ShapeRecord* sh, int x, int y, int left, int top, int box_w, int box_h,
                          int right, int bottom, int shadow_size, int border_size, uint32_t shadow_colour,
                          uint32_t border_colour)
{
  OutputState* o = output_current();
  const BgPicRecord* p = o->current_bgpic;
  DisplayRoads roads;
  const bool display = display_roads(&roads);
  if (!p || (!display && !output_kind_is_selection(o->device.kind))) return ERR_NONE;
  const ClipRegion* clip = p->clip_region;
  const Rect visible = clip ? Rect{clip->x, clip->y, clip->width, clip->height} : Rect{0, 0, p->width, p->height};
  const Rect none{0, 0, 0, 0};
  // The opposite margins place the shadow. With left 0 and right 5 it lies 5 right of the box;
  // with left 5 and right 0 the box moves 5 right and the shadow stays at x.
  const Rect shadow =
      sh->has_shadow ? clip_rect(Rect{int64_t{x} + right, int64_t{y} + bottom, box_w, box_h}, visible) : none;
  const Rect border =
      sh->has_border ? clip_rect(Rect{int64_t{x} + left, int64_t{y} + top, box_w, box_h}, visible) : none;
  // Only the shape's cut sides are recorded, since shadow and border are always solid fills that
  // may simply end at the visible edge.
  BoxSides cut{};
  const Rect shape = clip_rect(
      Rect{int64_t{x} + left + border_size, int64_t{y} + top + border_size, sh->width, sh->height}, visible, &cut);

  // Nothing to show on the display counts as done, which keeps the caller from building a picture
  // for it.
  if (display && shape.empty()) return ERR_USERABORT;

  const int fill = sh->fill_type;
  const bool gradient = fill == FILLGRADIENT, texture = fill == FILLTEXTURE;
  // The gradient call is told only the rectangle to fill, not what was cut from it, so a cut box
  // could not keep its colours in place.
  if (gradient && (cut.left || cut.right || cut.top || cut.bottom)) return ERR_NONE;
  // The texture call is given the cut box's top left corner but not how much was lost there. A cut
  // on the right or bottom leaves that corner where it was.
  if (texture && (cut.left || cut.top)) return ERR_NONE;
  if (!shape.empty() && picture_sprite_overlaps(p, int(shape.x), int(shape.y), int(shape.w), int(shape.h)))
    return ERR_NONE;
  if ((gradient || texture) && (o->dbuf_hardware || (display_adapter_flags() & ADAPTER_INVERTED_ALPHA)))
    return ERR_NONE;
  if (display) {
    box_onto_display(roads, sh, shape, cut);
    add_display_dirty_rect(int(shape.x), int(shape.y), int(shape.w), int(shape.h));
    return ERR_USERABORT;
  }
  if (texture) {
    // A missing texture fails before anything is drawn.
    BrushRecord* brush = nullptr;
    if (const ErrorCode code = brush_find(vm, sh->style->texture, &brush, 0)) return code;
  }

  const OutputDevice& d = o->device;
  Targets t{d.target_bitmap, d.target_mask, d.target_alpha, d.target_is_video != 0, MASKVANILLACOPY, -1};
  if (!t.bitmap) t.mask_mode = bitmap_mask_mode(), t.intensity = bitmap_alpha_intensity();
  const int transparency = int(sh->color >> 24);
  const uint32_t rgb = sh->color & 0xFFFFFF;
  Rect drawn{0, 0, 0, 0};
  // The order matters: shadow, border and shape overlap, and the later one covers the earlier. The
  // border is a full box, so a shape 10 wide in a border box 14 wide leaves a ring of 2.
  if (sh->has_shadow && shadow_size) {
    fill_box(t, shadow, shadow_colour, int(shadow_colour >> 24));
    drawn = union_of(drawn, shadow);
  }
  if (sh->has_border && border_size) {
    fill_box(t, border, border_colour, int(border_colour >> 24));
    drawn = union_of(drawn, border);
  }
  if (!shape.empty()) {
    const int sx = int(shape.x), sy = int(shape.y), sw = int(shape.w), shh = int(shape.h);
    if (fill == FILLNONE) {
      box_frame_edges(t.bitmap, t.mask, t.alpha, sx, sy, sw, shh, cut,
                      argb_of_transparency(rgb, t.video ? transparency : 0), t.tint_level(transparency), t.mask_mode,
                      t.alpha_value(transparency));
    } else if (fill == FILLCOLOR) {
      fill_box(t, shape, rgb, transparency);
    } else {
      if (t.bitmap && gradient) bitmap_draw_gradient(t.bitmap, sx, sy, sw, shh, &sh->style->gradient);
      if (t.bitmap && texture) {
        const ErrorCode code = fill_rect_with_texture(vm, t.bitmap, sx, sy, sw, shh, sh->style, sh->transform);
        if (code) return code;
      }
      // Gradient and texture bring their own colours, but mask and alpha plane are filled as for a
      // plain colour, using the record's transparency.
      fill_planes(t.mask, t.alpha, shape, t.mask_mode, t.alpha_value(transparency));
    }
    drawn = union_of(drawn, shape);
  }
  // One rectangle around everything drawn is reported; if all boxes were clipped away, none is.
  if (!drawn.empty()) add_display_dirty_rect(int(drawn.x), int(drawn.y), int(drawn.w), int(drawn.h));
  return ERR_USERABORT;
}
