/*
 * Moves pixels for a running transition: it captures the old picture, fetches the layer's new one,
 * and copies, clears or fills rectangles as steps advance. In real-time mode a step changes the
 * layer's prepared pictures in its current state, then the changed rectangle goes through the work
 * buffer to the window, copied directly if nothing else affects it and recomposed from the layers
 * otherwise. Rectangles are clipped before pixels are touched. Prepared pictures belong to the
 * layer state, so the functions here borrow them, and a layer's hidden flag or prepared pointers
 * changed for a capture are put back before returning.
 */
#include "fx/transition_helpers.h"

#include <algorithm>

#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/clip_region.h"
#include "fx/effect_table.h"
#include "layers/compositor.h"
#include "layers/filter_chain.h"
#include "layers/layer_render.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/kernels/clip_blit_rect.h"

namespace {

// Shadow, border and filters can change pixels beyond the rectangle a step copied, so for such a
// layer the whole box is redrawn.
bool layer_decorated(const pmLayer* l)
{
  return l->shadow_on || l->border_on || filters_any_enabled(l->filters);
}

// The fade levels of the layer's shadow and border for this step.
void update_fades(const TransitionState* t, pmLayer* l)
{
  if (t->no_border_fade) return;
  // Fading types carry their own level, used for shadow and border alike; the frame-based rule
  // below is then skipped.
  if (fx_type_classes(t->type) & FXC_FADING) {
    l->shadow_fade = l->border_fade = t->fade_level + 1;
    return;
  }
  // A scroll has no steps to count (frame_count 0): no fade.
  int level = t->frame_count > 0 ? static_cast<int>(255.0 * t->frame / t->frame_count) : 0;
  // Frame 3 of 10 gives 76, or 179 in reverse, and the stored fade is one more (77 or 180), so it
  // stays within 1 to 256.
  level = std::clamp(level, 0, 255);
  if (t->reverse) level = 255 - level;
  l->border_fade = level + 1;
}

}  // namespace

// Value -2 with extent 640 and d2 20 gives 32. A zero divisor leaves the negative value in place,
// and the clamp turns it into 1, as it does for 0 and other negative values.
int transition_speed(int value, int extent, int d1, int d2, int d3)
{
  int64_t speed = value;
  if (value == -1 && d1) speed = extent / d1;
  else if (value == -2 && d2) speed = extent / d2;
  else if (value == -3 && d3) speed = extent / d3;
  return static_cast<int>(std::clamp<int64_t>(speed, 1, INT32_MAX));
}

// Extent 100 in steps of 30 gives (100 + 29) / 30 = 4 steps if exact, else 5. The sum is made in
// 64 bits so that a large extent and step cannot overflow before the final limit.
int transition_step_count(int extent, int step, int exact)
{
  if (extent <= 0) return 1;
  if (step < 1) step = 1;
  const int64_t n = (int64_t{extent} + step - 1) / step + (exact ? 0 : 1);
  return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
}

void transition_clip_blit(const BitmapHandle* source, int sx, int sy, BitmapHandle* destination, int dx, int dy,
                          int width, int height, int source_width, int source_height, int destination_width,
                          int destination_height)
{
  int64_t w = width, h = height, x0 = sx, y0 = sy, x1 = dx, y1 = dy;
  // The source side is corrected first, because that shift changes the destination position tested
  // next. With sx -5, dx -20 and width 100, the first line leaves x1 -15 and w 95, the third x0
  // 15, x1 0 and w 80.
  if (x0 < 0) w += x0, x1 -= x0, x0 = 0;
  if (y0 < 0) h += y0, y1 -= y0, y0 = 0;
  if (x1 < 0) w += x1, x0 -= x1, x1 = 0;
  if (y1 < 0) h += y1, y0 -= y1, y1 = 0;
  // A start beyond either bitmap makes the remaining size zero or negative, which the test below
  // catches.
  w = std::min({w, source_width - x0, destination_width - x1});
  h = std::min({h, source_height - y0, destination_height - y1});
  if (w <= 0 || h <= 0 || !source || !destination) return;
  bitmap_blit(source, static_cast<int>(x0), static_cast<int>(y0), destination, static_cast<int>(x1),
              static_cast<int>(y1), static_cast<int>(w), static_cast<int>(h));
}

DisplayRecord* transition_display() { return display_current(); }

// The pointers are borrowed from the layer's current state and become stale once
// transition_release_prepared runs, so fetch them again rather than keep them across steps.
PreparedTriple transition_prepared(const TransitionState* t)
{
  if (!t || !t->layer || !t->layer->current) return {};
  const LayerState* st = t->layer->current;
  return {st->prepared_bitmap, st->prepared_mask, st->prepared_alpha};
}

void transition_layer_blit(const BitmapHandle* source, int sx, int sy, BitmapHandle* destination,
                           BitmapHandle* destination_mask, BitmapHandle* destination_alpha, int dx, int dy, int width,
                           int height, int source_width, int source_height, int destination_width,
                           int destination_height, const BitmapHandle* source_mask, const BitmapHandle* source_alpha,
                           TransitionState* t, int flags)
{
  // A negative source position draws nothing here, unlike in transition_clip_blit, which shifts it
  // to 0.
  if (sx < 0 || sy < 0) return;
  // The positions and the size are passed by address and cut in place, so the planes, the pixels
  // and the presented rectangle below all use the same clipped values.
  if (!clip_blit_rect(nullptr, &sx, &sy, &dx, &dy, &width, &height, source_width, source_height, destination_width,
                      destination_height, 0))
    return;
  const bool progress = t && !(flags & FXB_NO_PROGRESS);
  // Clearing changes planes and leaves the pixels alone. Alpha takes precedence: the mask is
  // touched only when there is no destination alpha.
  if (flags & FXB_CLEAR) {
    const bool opaque = flags & FXB_OPAQUE;
    if (destination_alpha) {
      alpha_fill_rect(destination_alpha, dx, dy, width, height, opaque ? 255 : 0);
      if (progress && t->progress_alpha) alpha_fill_rect(t->progress_alpha, dx, dy, width, height, opaque ? 255 : 0);
    } else if (destination_mask) {
      const int mode = opaque ? MASKVISIBLE : MASKINVISIBLE;
      mask_fill_rect(destination_mask, dx, dy, width, height, mode);
      if (progress && t->progress_mask) mask_fill_rect(t->progress_mask, dx, dy, width, height, mode);
    }
  } else {
    const bool combine = flags & FXB_COMBINE;
    if (source_mask && destination_mask) {
      mask_copy_rect(source_mask, sx, sy, destination_mask, dx, dy, width, height,
                     combine ? MASKVISIBLE : MASKVANILLACOPY, nullptr, 0);
      // The progress plane is filled solid whatever the source mask holds: it records which area
      // the transition has covered, not the shape of the picture.
      if (progress && t->progress_mask) mask_fill_rect(t->progress_mask, dx, dy, width, height, MASKVISIBLE);
    }
    if (source_alpha && destination_alpha) {
      alpha_copy_clipped(source_alpha, sx, sy, destination_alpha, dx, dy, width, height, source_width, source_height,
                         destination_width, destination_height, combine ? ALPHA_COPY_NONZERO : ALPHA_COPY, 0);
      if (progress && t->progress_alpha) alpha_fill_rect(t->progress_alpha, dx, dy, width, height, 255);
    }
    // A source without planes counts as opaque, so the copied rectangle must become visible in the
    // destination mask.
    if (!source_mask && !source_alpha && destination_mask)
      mask_fill_rect(destination_mask, dx, dy, width, height, MASKVISIBLE);
    if (source && destination) {
      // Without FXB_THROUGH_SOURCE the full rectangle of pixels is copied, and hiding the
      // transparent ones is left to the planes written above.
      if ((flags & FXB_THROUGH_SOURCE) && source_mask)
        bitmap_blit_masked(source, sx, sy, destination, dx, dy, width, height, source_mask);
      else if ((flags & FXB_THROUGH_SOURCE) && source_alpha)
        bitmap_alpha_blit(source, sx, sy, destination, dx, dy, width, height, source_alpha);
      else
        bitmap_blit(source, sx, sy, destination, dx, dy, width, height);
    }
  }
  // Adding t->x and t->y turns a position in the picture into one on the display. FXB_CLEAR is
  // removed because its value, 4, means FXP_COMPOSE to the function called.
  if (!(flags & FXB_NO_PRESENT) && t && t->layer)
    transition_present_layer_rect(t, destination, dx, dy, dx + t->x, dy + t->y, width, height, destination_width,
                                  destination_height, destination_mask, destination_alpha, flags & ~FXB_CLEAR);
}

// The source is read only on the fast path; otherwise the compositor redraws the area from the
// layers. The prepared pictures must therefore be up to date before this is called.
void transition_present_layer_rect(TransitionState* t, const BitmapHandle* source, int sx, int sy, int x, int y,
                                   int width, int height, int source_width, int source_height,
                                   const BitmapHandle* source_mask, const BitmapHandle* source_alpha, int flags)
{
  pmLayer* l = t->layer;
  DisplayRecord* d = transition_display();
  if (!l || !l->current || !d || !d->work_buffer) return;
  BgPicRecord* p = d->output.bgpic;
  if (!p) return;
  VmState* s = t->vm;
  const bool decorated = layer_decorated(l);
  if (decorated) {
    const LayerRect box = layer_bounds(s, l, l->current);
    x = box.x, y = box.y, width = box.width, height = box.height, sx = sy = 0;
    // Cached shadows and filtered copies stem from the pixels before this step; freeing them keeps
    // the recomposition from showing stale ones.
    if (l->shadow_on) layer_free_shadows(l);
    update_fades(t, l);
    if (filters_any_enabled(l->filters)) layer_free_filtered(l);
  }
  const ClipRegion* clip = l->current->clip_region;
  const ClipBox box = clip ? ClipBox{clip->x, clip->y, clip->width, clip->height} : ClipBox{};
  int dx = x, dy = y;
  // A decorated layer's box may be larger than the source bitmap, which is not read in that case,
  // so the source limits are lifted to INT32_MAX.
  if (!clip_blit_rect(clip ? &box : nullptr, &sx, &sy, &dx, &dy, &width, &height, decorated ? INT32_MAX : source_width,
                      decorated ? INT32_MAX : source_height, p->cur_width, p->cur_height, clip != nullptr))
    return;
  // A direct copy is right only if the result equals the source pixels: a clip region, a mask,
  // alpha, transparency, decoration or an obstructing layer each need the compositor.
  const bool fast = !(flags & FXP_COMPOSE) && !clip && !source_mask && !source_alpha && !l->transparency &&
                    !decorated && source && layer_is_unobstructed(p, l);
  if (fast) {
    bitmap_blit(source, sx, sy, d->work_buffer, dx, dy, width, height);
  } else {
    layers_compose_rect(s, d, p, d->work_buffer, dx, dy, width, height, 0);
  }
  if (t->scaled && !(flags & FXP_SCALED_TOO)) return;  // the step presents the whole buffer
  display_present_rect(d->work_buffer, dx, dy, d, dx, dy, width, height, DREFRESH_SCALE);
}

void transition_fill_rect(TransitionState* t, int x, int y, int width, int height, uint32_t colour, int flags)
{
  DisplayRecord* d = transition_display();
  // In real-time mode x and y count from the picture's corner; the display offset is added only
  // for presenting. Without a prepared bitmap nothing is drawn.
  if (t->realtime) {
    const PreparedTriple prepared = transition_prepared(t);
    if (!prepared.bitmap) return;
    // The top byte is set to make the pixel opaque: 0x102030 is written as 0xFF102030.
    bitmap_fill_rect(prepared.bitmap, x, y, width, height, 0xFF000000u | colour);
    if (!(flags & FXB_NO_PRESENT))
      transition_present_layer_rect(t, prepared.bitmap, x, y, x + t->x, y + t->y, width, height, t->width, t->height,
                                    prepared.mask, prepared.alpha, 0);
    return;
  }
  // The first surface that applies takes the fill: the work buffer of a scaled display, the back
  // buffer, the target bitmap, and last the window itself.
  if (d && t->scaled && !t->adapter_path && d->work_buffer)
    bitmap_fill_rect(d->work_buffer, x, y, width, height, 0xFF000000u | colour);
  else if (d && t->draw_visible && d->base_buffer)
    bitmap_fill_rect(d->base_buffer, x, y, width, height, 0xFF000000u | colour);
  else if (t->target)
    bitmap_fill_rect(t->target, x, y, width, height, 0xFF000000u | colour);
  else if (d) {
    // The back buffer keeps what the window shows (safe_blit's back-buffer
    // copies beside it would otherwise be refreshed over the fill).
    if (d->base_buffer) bitmap_fill_rect(d->base_buffer, x, y, width, height, 0xFF000000u | colour);
    display_rect_fill(d, x, y, width, height, colour, 0);
  }
}

ErrorCode transition_capture_display(TransitionState* t, BitmapHandle* destination, int x, int y, int width,
                                     int height)
{
  DisplayRecord* d = transition_display();
  // With no display picture this succeeds and leaves the destination as it was, so ERR_NONE does
  // not prove that something was captured.
  if (!d || !d->output.bgpic || !destination) return ERR_NONE;
  BgPicRecord* p = d->output.bgpic;
  // The scratch has the size of the whole display picture because composing works in display
  // coordinates; only the wanted part is copied out.
  BitmapHandle* scratch = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  // Without the scratch nothing would be captured and an unset picture shown.
  if (!scratch) return ERR_BITMAP;
  // With x -20, width 100 and a display 640 wide, columns 0 to 79 are captured and land at column
  // 20 of the destination. The right and bottom edges are summed in 64 bits against overflow.
  const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + width, p->cur_width);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + height, p->cur_height);
  if (x1 > x0 && y1 > y0) {
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    layers_compose_rect(t->vm, d, p, scratch, static_cast<int>(x0), static_cast<int>(y0), w, h, 0);
    bitmap_blit(scratch, static_cast<int>(x0), static_cast<int>(y0), destination, x < 0 ? -x : 0, y < 0 ? -y : 0, w,
                h);
  }
  bitmap_free(scratch);
  return ERR_NONE;
}

// The caller owns the bitmap in *out, which is NULL after an error. When visible is 0 the new
// bitmap is returned without a capture.
ErrorCode transition_new_old_picture(TransitionState* t, int x, int y, int width, int height, int show_layer,
                                     pmLayer* layer, int visible, BitmapHandle** out)
{
  *out = bitmap_new(width, height, 0, nullptr);
  if (!*out) return ERR_BITMAP;
  if (!visible) return ERR_NONE;
  const int32_t hidden = layer ? layer->hidden : 0;
  if (layer) layer->hidden = !show_layer;
  ErrorCode code = transition_capture_display(t, *out, x, y, width, height);
  // The flag is put back before the error test, so a failed capture cannot leave the layer hidden
  // or shown by mistake.
  if (layer) layer->hidden = hidden;
  if (code) {
    bitmap_free(*out);
    *out = nullptr;
  }
  return code;
}

ErrorCode transition_layer_pictures(TransitionState* t, pmLayer* layer, BitmapHandle** bitmap, BitmapHandle** mask,
                                    BitmapHandle** alpha, int* width, int* height, int* owns_bitmap, int* owns_mask,
                                    int* owns_alpha)
{
  *bitmap = *mask = *alpha = nullptr;
  *owns_bitmap = *owns_mask = *owns_alpha = 0;
  LayerState* st = layer->current;
  LayerPixels px;
  // A layer's own filters are run over the prepared pictures later.
  const int use_filtered = !filters_any_enabled(layer->filters);
  // The layer's own pictures: a running transition's prepared ones (taken
  // first by the layer system) are set aside while they are asked for.
  BitmapHandle* prepared[] = {st->prepared_bitmap, st->prepared_mask, st->prepared_alpha};
  st->prepared_bitmap = st->prepared_mask = st->prepared_alpha = nullptr;
  const ErrorCode asked = layer_source_bitmaps(t->vm, layer, st, use_filtered, 1, -1, &px);
  // Put back before the error test: an early return would otherwise lose the only pointers to the
  // prepared pictures.
  st->prepared_bitmap = prepared[0], st->prepared_mask = prepared[1], st->prepared_alpha = prepared[2];
  if (asked) return asked;
  if (!px.bitmap) return ERR_BITMAP;
  *width = st->drawn_width;
  *height = st->drawn_height;
  const int kind = static_cast<int>(layer->kind);
  // A filtered picture is read from its corner, without the state's source offset.
  const int ox = px.filtered ? 0 : state_source_x(kind, st), oy = px.filtered ? 0 : state_source_y(kind, st);
  // A part 100 by 80 at offset 50, 40 of a 400 by 300 source needs a cropped copy; a brush is
  // passed on whole.
  const bool cut = is_bitmap_layer_kind(kind) && kind != OBJ_BRUSH &&
                   (ox || oy || px.width != *width || px.height != *height);
  // These pictures still belong to the layer: the owns flags stay 0 and the caller must not free
  // them. The size reported is that of the source, not the drawn size.
  if (!cut) {
    *bitmap = const_cast<BitmapHandle*>(px.bitmap);
    *mask = const_cast<BitmapHandle*>(px.mask);
    *alpha = const_cast<BitmapHandle*>(px.alpha);
    *width = px.width;
    *height = px.height;
    return ERR_NONE;
  }
  if (ErrorCode code = bitmap_copy_convert(px.bitmap, px.mask, px.alpha, ox, oy, *width, *height, 0, nullptr, nullptr,
                                           bitmap, mask, alpha))
    return code;
  *owns_bitmap = 1;
  *owns_mask = *mask != nullptr;
  *owns_alpha = *alpha != nullptr;
  return ERR_NONE;
}

int transition_refresh_pictures(TransitionState* t, int flags)
{
  DisplayRecord* d = transition_display();
  int done = 0;
  if (!d) return 0;
  BgPicRecord* p = d->output.bgpic;
  if ((flags & 1) && p && p->layers_changed && t->old_picture) {
    const int32_t hidden = t->layer ? t->layer->hidden : 0;
    // The layer is hidden for the capture, since the old picture must show what lies there without
    // it.
    if (t->layer) t->layer->hidden = 1;
    transition_capture_display(t, t->old_picture, t->x, t->y, t->width, t->height);
    if (t->layer) t->layer->hidden = hidden;
    // Resetting the mark makes later calls skip the capture until the layers change again.
    p->layers_changed = 0;
    done |= 1;
  }
  BgPicRecord* e = t->emulation_bgpic;
  if ((flags & 2) && e && e->layers_changed && t->new_picture) {
    layers_compose_rect(t->vm, nullptr, e, t->new_picture, 0, 0, t->width, t->height, COMPOSE_CURRENT);
    e->layers_changed = 0;
    done |= 2;
  }
  return done;
}

// The mask is tested first, so a source alpha is ignored when both are given.
void transition_fill_opaque(BitmapHandle* alpha, const BitmapHandle* mask, const BitmapHandle* source_alpha, int width,
                            int height)
{
  if (!alpha) return;
  if (mask)
    mask_to_alpha(mask, 0, 0, alpha, 0, 0, width, height, 255);
  else if (source_alpha)
    alpha_copy(source_alpha, 0, 0, alpha, 0, 0, width, height, ALPHA_COPY, 0);
  else
    alpha_fill_rect(alpha, 0, 0, width, height, 255);
}
