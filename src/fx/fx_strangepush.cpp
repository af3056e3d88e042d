// Strange pushes: the new picture comes in from both sides at once, its odd
// rows from one edge and its even rows from the other, interlaced through two
// planes that each pass only one kind of row.
#include <algorithm>
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/move_effects.h"
#include "fx/pixel_effect_frame.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

enum : int { HSTRANGEPUSH = 99, VSTRANGEPUSH = 100 };

struct StrangePushData {
  int32_t position;
  BitmapHandle* work;  // without real time: the old picture with the step drawn over it
  BitmapHandle* mask_a;
  BitmapHandle* mask_b;
  BitmapHandle* alpha_a;
  BitmapHandle* alpha_b;
};

void free_planes(StrangePushData* d)
{
  plane_free(d->mask_a);
  plane_free(d->mask_b);
  plane_free(d->alpha_a);
  plane_free(d->alpha_b);
  d->mask_a = d->mask_b = d->alpha_a = d->alpha_b = nullptr;
}

int extent_of(const TransitionState* t) { return t->type == HSTRANGEPUSH ? t->width : t->height; }

// Rows first, first + 2, ... of a plane made invisible.
void clear_rows(BitmapHandle* plane, bool alpha, int first, int w, int h)
{
  for (int y = first; y < h; y += 2) {
    if (alpha) alpha_fill_rect(plane, 0, y, w, 1, 0);
    else mask_fill_rect(plane, 0, y, w, 1, MASKINVISIBLE);
  }
}

// One copy of the new picture through a plane.
void copy_through(TransitionState* t, StrangePushData* d, const BitmapHandle* plane, int sx, int sy, int dx, int dy,
                  int width, int height)
{
  if (width <= 0 || height <= 0) return;
  const BitmapHandle* mask = t->new_alpha ? nullptr : plane;
  const BitmapHandle* alpha = t->new_alpha ? plane : nullptr;
  if (t->realtime) {
    const PreparedTriple p = transition_prepared(t);
    // The layer's alpha carries the transparency: its pixels are copied
    // where the plane passes, not blended into what the last step left.
    transition_layer_blit(alpha ? nullptr : t->new_picture, sx, sy, p.bitmap, p.mask, p.alpha, dx, dy, width, height,
                          t->width, t->height, t->width, t->height, mask, alpha, t,
                          FXB_COMBINE | FXB_THROUGH_SOURCE | FXB_NO_PRESENT);
    if (alpha && p.bitmap)
      bitmap_alpha_blit_sw(t->new_picture, sx, sy, p.bitmap, dx, dy, width, height, alpha, nullptr, 1);
  } else if (mask) {
    bitmap_blit_masked(t->new_picture, sx, sy, d->work, dx, dy, width, height, mask);
  } else {
    bitmap_alpha_blit(t->new_picture, sx, sy, d->work, dx, dy, width, height, alpha);
  }
}

}  // namespace

ErrorCode fx_strangepush_planes(TransitionState* t)
{
  auto* d = fx_private<StrangePushData>(t);
  free_planes(d);
  const int w = t->width, h = t->height;
  if (t->new_alpha) {
    d->alpha_a = alpha_plane_new(w, h, 1, nullptr, 0);
    d->alpha_b = alpha_plane_new(w, h, 1, nullptr, 0);
    if (!d->alpha_a || !d->alpha_b) return ERR_ALLOCALPHA;
    for (BitmapHandle* plane : {d->alpha_a, d->alpha_b})
      alpha_copy(t->new_alpha, 0, 0, plane, 0, 0, w, h, ALPHA_COPY, 0);
  } else {
    d->mask_a = mask_new(t->new_picture, w, h, 1, nullptr, 0);
    d->mask_b = mask_new(t->new_picture, w, h, 1, nullptr, 0);
    if (!d->mask_a || !d->mask_b) return ERR_ALLOCMASK;
    for (BitmapHandle* plane : {d->mask_a, d->mask_b}) {
      if (t->new_mask) mask_copy_rect(t->new_mask, 0, 0, plane, 0, 0, w, h, MASKVANILLACOPY, nullptr, 0);
      else mask_fill_rect(plane, 0, 0, w, h, MASKVISIBLE);
    }
  }
  const bool alpha = t->new_alpha != nullptr;
  clear_rows(alpha ? d->alpha_a : d->mask_a, alpha, 0, w, h);
  clear_rows(alpha ? d->alpha_b : d->mask_b, alpha, 1, w, h);
  return ERR_NONE;
}

void fx_strangepush_free(TransitionState* t, int)
{
  auto* d = fx_private<StrangePushData>(t);
  if (!d) return;
  free_planes(d);
  bitmap_free(d->work);
  d->work = nullptr;
}

ErrorCode fx_strangepush_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height, e = extent_of(t);
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(StrangePushData))) return code;
    auto* d = fx_private<StrangePushData>(t);
    // Even, so that both halves of a step move alike; a step beyond the
    // extent ends at once as the extent itself would.
    int s = std::min(transition_speed(t->speed, e, 60, 30, 120), e);
    s = std::max(1, s);
    s += s & 1;
    t->speed = s;
    if (!t->realtime) {
      if (ErrorCode code = fx_work_bitmap_new(t, &d->work)) return code;
      if (t->old_picture) bitmap_blit(t->old_picture, 0, 0, d->work, 0, 0, w, h);
    }
    if (ErrorCode code = fx_strangepush_planes(t)) return code;
    d->position = t->reverse ? e - s : s;
    t->frame_count = transition_step_count(e - s, s, 0);
    return ERR_NONE;
  }
  auto* d = fx_private<StrangePushData>(t);
  const int s = t->speed;
  fx_step_begin(t);
  if (t->phase == FX_PHASE_SEEK) {
    if (ErrorCode code = fx_strangepush_planes(t)) return code;
    const int64_t moved = std::min<int64_t>(int64_t{t->frame} * s, e);
    d->position = static_cast<int32_t>(t->reverse ? e - moved : moved);
  }
  int g = d->position;
  bool last = false;
  if (!t->reverse && g >= e) g = e, last = true;
  if (t->reverse && g <= 0) g = 0, last = true;
  if (t->realtime) {
    const PreparedTriple p = transition_prepared(t);
    if (p.mask) mask_fill_rect(p.mask, 0, 0, w, h, MASKINVISIBLE);
    if (p.alpha) alpha_fill_rect(p.alpha, 0, 0, w, h, 0);
  } else if ((t->new_mask || t->new_alpha || t->phase == FX_PHASE_SEEK) && t->old_picture) {
    // Opaque steps cover what the last one drew; a seek may go back.
    bitmap_blit(t->old_picture, 0, 0, d->work, 0, 0, w, h);
  }
  const BitmapHandle* a = t->new_alpha ? d->alpha_a : d->mask_a;
  const BitmapHandle* b = t->new_alpha ? d->alpha_b : d->mask_b;
  if (t->type == HSTRANGEPUSH) {
    copy_through(t, d, a, w - g, 0, 0, 0, g, h);
    copy_through(t, d, b, 0, 0, w - g, 0, g, h);
  } else {
    copy_through(t, d, a, 0, h - g, 0, 0, w, g);
    copy_through(t, d, b, 0, 0, 0, h - g, w, g);
  }
  ErrorCode code = ERR_NONE;
  if (!t->realtime) code = fx_draw_picture(t, d->work, nullptr, nullptr, 0, 0, 0, 0, w, h);
  const int64_t next = int64_t{d->position} + (t->reverse ? -s : s);
  d->position = static_cast<int32_t>(std::clamp<int64_t>(next, -1, INT32_MAX - 1));
  fx_finish_step(t);
  if (done) *done = last;
  return code;
}
