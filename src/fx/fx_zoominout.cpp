// Zoom in and zoom out over the whole area, p running over 2 M (M the
// larger side). ZOOMIN shrinks the old picture about the centre onto a
// colour, then grows the new one from there; ZOOMOUT magnifies the old
// picture's centre until it is a point, then shrinks the new one's centre
// until it shows whole. Each step scales its picture anew (not smooth).
#include <algorithm>
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/stretch_effects.h"
#include "fx/transition_helpers.h"

namespace {

constexpr int ZOOMIN = 118;

struct ZoomInOutData {
  FxRect previous;  // ZOOMIN: the last step's picture in the area
  int32_t position;
};

}  // namespace

ErrorCode fx_zoominout_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height;
  const int64_t m = std::max(w, h);
  const bool in = t->type == ZOOMIN;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(ZoomInOutData))) return code;
    t->speed = transition_speed(t->speed, static_cast<int>(m), 60, 30, 120);
    auto* d = fx_private<ZoomInOutData>(t);
    d->position = t->speed;
    d->previous = {0, 0, w, h};
    t->frame_count = transition_step_count(static_cast<int>(std::max<int64_t>(2 * m - t->speed, INT32_MIN)),
                                           t->speed, 0);
    if (in && t->parameter == FX_RANDOMPARAMETER) t->parameter = 0;
    return ERR_NONE;
  }
  auto* d = fx_private<ZoomInOutData>(t);
  const bool seek = t->phase == FX_PHASE_SEEK;
  const uint32_t colour = static_cast<uint32_t>(t->parameter) & 0xFFFFFFu;
  fx_step_begin(t);
  int64_t p = seek ? int64_t{t->frame} * t->speed : d->position;
  if (seek && in) fx_fill_area(t, {0, 0, w, h}, colour);
  const bool last = p >= 2 * m;
  int gw = w, fh = h;
  if (last) {
    p = 2 * m;
  } else {
    // The smaller side follows the larger one's aspect, one pixel over.
    const int e = static_cast<int>(p <= m ? m - p : p - m);
    if (w < h) {
      fh = std::max(e, 1);
      gw = std::max(static_cast<int>(double(w) / h * fh + 1), 1);
    } else {
      gw = std::max(e, 1);
      fh = std::max(static_cast<int>(double(h) / w * gw + 1), 1);
    }
  }
  if (t->emulate_bgpic) transition_refresh_pictures(t, (m >= p ? 1 : 0) | 2);
  const int ty = (h - fh) / 2, tx = (w - gw) / 2;
  const BitmapHandle* source = p > m ? t->new_picture : t->old_picture;
  FxScaled scaled;
  ErrorCode code = ERR_NONE;
  if (in) {
    code = fx_scale(source, nullptr, nullptr, 0, 0, w, h, gw, fh, &scaled);
    if (!code) code = fx_copy_picture(t, scaled.bitmap, 0, 0, tx, ty, gw, fh);
    // The colour where the last picture reached beyond this one: while the
    // old picture shrinks, and on the first step of the new one, which may
    // start smaller than the old one ended.
    const FxRect now = {tx, ty, gw, fh};
    if (!seek) {
      FxRect strips[4];
      fx_frame_strips(d->previous, now, strips);
      for (const FxRect& s : strips) fx_fill_area(t, s, colour);
    }
    d->previous = now;
  } else {
    code = fx_scale(source, nullptr, nullptr, tx, ty, gw, fh, w, h, &scaled);
    if (!code) code = fx_copy_picture(t, scaled.bitmap, 0, 0, 0, 0, w, h);
  }
  if (code) return code;
  d->position = static_cast<int32_t>(std::min<int64_t>(p + t->speed, INT32_MAX));
  if (last && done) *done = 1;
  if (!seek) fx_step_end(t);
  return ERR_NONE;
}
