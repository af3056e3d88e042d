/*
 * Carries the drawing of a transition step between fx_step_begin and fx_step_end, and chooses for
 * each rectangle between two routes. In real time a rectangle goes into the layer's prepared
 * pictures; otherwise it goes through safe_blit to the target, cut by the clip region of the
 * current background picture. Presentation is mostly left to fx_step_end, which is why the layer
 * blits carry a no-present flag in the modes it serves. The state's private_data holds what an
 * effect keeps from one step to the next.
 */
#include "fx/fx_effect.h"

#include "base/mem.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "fx/transition_helpers.h"
#include "layers/layer_record.h"
#include "pixel/bitmap/bitmap_blit.h"

namespace {

const ClipRegion* clip_in_force()
{
  const BgPicRecord* p = current_bgpic();
  return p ? p->clip_region : nullptr;
}

}  // namespace

void fx_step_begin(TransitionState* t)
{
  if (!t->layer) return;
  t->layer->hidden = 0;
  t->layer->pending = 0;
}

void fx_step_end(TransitionState* t)
{
  // At most one of the three presentations runs. The layer's box comes first but needs a prepared
  // bitmap; without one the choice falls through to the scaled buffer or the visible rectangle.
  if (!t->seeking) {
    DisplayRecord* d = transition_display();
    const PreparedTriple prepared = transition_prepared(t);
    if ((t->present_layer_box || (t->draw_visible && t->realtime)) && prepared.bitmap) {
      transition_present_layer_rect(t, prepared.bitmap, 0, 0, t->x, t->y, t->width, t->height, t->width, t->height,
                                    prepared.mask, prepared.alpha, FXP_SCALED_TOO);
    } else if (t->scaled && d && d->work_buffer) {
      display_present_rect(d->work_buffer, 0, 0, d, 0, 0, d->work_buffer->width, d->work_buffer->height,
                           DREFRESH_SCALE);
    } else if (t->draw_visible && d) {
      display_refresh_rect(t->vm, t->x, t->y, d, t->x, t->y, t->width, t->height);
    }
  }
  // The count advances while seeking too, and effects set their start positions when it is 0, so a
  // step must end here exactly once.
  t->frame++;
}

ErrorCode fx_draw_rect(TransitionState* t, int sx, int sy, int w, int h)
{
  if (t->realtime) {
    const PreparedTriple prepared = transition_prepared(t);
    int flags = t->reverse ? FXB_CLEAR : 0;
    // Seeking shows nothing, and in the other two modes fx_step_end presents the box once for all
    // rectangles of the step.
    if (t->seeking || t->present_layer_box || t->draw_visible) flags |= FXB_NO_PRESENT;
    transition_layer_blit(t->new_picture, sx, sy, prepared.bitmap, prepared.mask, prepared.alpha, sx, sy, w, h,
                          t->width, t->height, t->width, t->height, t->new_mask, t->new_alpha, t, flags);
    return ERR_NONE;
  }
  return fx_draw_picture(t, t->new_picture, t->new_mask, t->new_alpha, sx, sy, sx, sy, w, h);
}

ErrorCode fx_draw_picture(TransitionState* t, const BitmapHandle* picture, const BitmapHandle* mask,
                          const BitmapHandle* alpha, int sx, int sy, int dx, int dy, int w, int h)
{
  const int64_t x = int64_t{t->x} + dx, y = int64_t{t->y} + dy;
  // The sums are made in 64 bits so that a far position is dropped quietly, as a missing picture
  // is, instead of wrapping round.
  if (!picture || x > INT32_MAX || y > INT32_MAX) return ERR_NONE;
  // The new picture may be a larger store than the rectangle it shows.
  const bool fresh = picture == t->new_picture;
  return safe_blit(t->vm, picture, sx, sy, t->target, static_cast<int>(x), static_cast<int>(y), w, h,
                   fresh ? t->width : picture->width, fresh ? t->height : picture->height, t->display_width,
                   t->display_height, t->blit_flags, mask, alpha, clip_in_force());
}

ErrorCode fx_private_new(TransitionState* t, size_t bytes)
{
  // A repeated setup replaces the old block, so pointers from fx_private must be fetched again
  // afterwards. Only the block itself is freed, not what its members point to.
  mem_free(t->private_data);
  t->private_data = mem_alloc(bytes, 1);
  return t->private_data ? ERR_NONE : ERR_MEM;
}

ErrorCode fx_roll_compose(TransitionState* t, const BitmapHandle* picture, int sx, int sy, int dx, int dy, int width,
                          int height, int layer_flags, const BitmapHandle* old_picture, const BitmapHandle* mask,
                          BitmapHandle* work, const BitmapHandle* alpha)
{
  if (t->realtime) {
    const PreparedTriple prepared = transition_prepared(t);
    int flags = layer_flags;
    if (t->seeking || t->draw_visible) flags |= FXB_NO_PRESENT;
    // dx and dy are display positions here, unlike in fx_draw_picture, so the area's origin is
    // taken off to get layer coordinates.
    transition_layer_blit(picture, sx, sy, prepared.bitmap, prepared.mask, prepared.alpha, dx - t->x, dy - t->y, width,
                          height, t->width, t->height, t->width, t->height, mask, alpha, t, flags);
    return ERR_NONE;
  }
  if (!work) return ERR_NONE;
  // The old picture has to be laid down first because a mask or alpha lets it show through. When
  // both are given, the mask is used and the alpha ignored.
  if (old_picture) bitmap_blit(old_picture, sx, sy, work, 0, 0, width, height);
  if (mask)
    bitmap_blit_masked(picture, sx, sy, work, 0, 0, width, height, mask);
  else if (alpha)
    bitmap_alpha_blit(picture, sx, sy, work, 0, 0, width, height, alpha);
  else
    bitmap_blit(picture, sx, sy, work, 0, 0, width, height);
  // No mask or alpha is passed, since work already holds the finished blend.
  return safe_blit(t->vm, work, 0, 0, t->target, dx, dy, width, height, work->width, work->height, t->display_width,
                   t->display_height, t->blit_flags, nullptr, nullptr, clip_in_force());
}
