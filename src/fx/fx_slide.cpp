// Slides: the old picture slides out over a background in one colour, then
// the new one slides in from the other side. Offset o runs over 2 E (E the
// extent along the move); o <= E moves the old picture, beyond it the new.
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"

namespace {

enum : int { SLIDELEFT = 101, SLIDERIGHT, SLIDETOP, SLIDEBOTTOM };

struct SlideData {
  int32_t offset;
  int32_t previous_x, previous_y;  // of the moving picture
};

}  // namespace

ErrorCode fx_slide_step(TransitionState* t, int* done)
{
  const bool across = t->type == SLIDELEFT || t->type == SLIDERIGHT;
  const int w = t->width, h = t->height, e = across ? w : h;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(SlideData))) return code;
    if (t->parameter == FX_RANDOMPARAMETER) t->parameter = 0;
    t->speed = fx_clamped_speed(t, e, 60, 30, 120, 1, 30);
    t->frame_count = transition_step_count(2 * e - t->speed, t->speed, 0);
    fx_private<SlideData>(t)->offset = t->speed;
    return ERR_NONE;
  }
  SlideData* d = fx_private<SlideData>(t);
  const int s = t->speed;
  const auto colour = static_cast<uint32_t>(t->parameter);
  fx_step_begin(t);
  if (t->phase == FX_PHASE_SEEK) {
    transition_fill_rect(t, 0, 0, w, h, colour, FXB_NO_PRESENT);
    d->offset = static_cast<int32_t>(int64_t{t->frame} * s < 2 * e ? t->frame * s : 2 * e);
  }
  int o = d->offset;
  const bool last = o >= 2 * e;
  if (last) {
    o = d->offset = 2 * e;
    if (done) *done = 1;
  }
  if (t->emulate_bgpic) transition_refresh_pictures(t, (e >= o ? 1 : 0) | 2);
  ErrorCode code = ERR_NONE;
  if (last) {
    code = fx_copy_picture(t, t->new_picture, 0, 0, 0, 0, w, h);
  } else {
    int px = 0, py = 0;
    const bool first_half = o <= e;
    if (first_half) {
      switch (t->type) {
        case SLIDELEFT: px = o; break;
        case SLIDERIGHT: px = -o; break;
        case SLIDETOP: py = o; break;
        default: py = -o; break;
      }
      if (t->phase == FX_PHASE_STEP) {
        switch (t->type) {
          case SLIDELEFT: transition_fill_rect(t, d->previous_x, d->previous_y, s, h, colour, fx_fill_flags(t)); break;
          case SLIDERIGHT: transition_fill_rect(t, w - o, 0, s, h, colour, fx_fill_flags(t)); break;
          case SLIDETOP: transition_fill_rect(t, d->previous_x, d->previous_y, w, s, colour, fx_fill_flags(t)); break;
          default: transition_fill_rect(t, 0, h - o, w, s, colour, fx_fill_flags(t)); break;
        }
      }
      // The visible part of the old picture: none once it has left.
      if (e - o > 0) code = fx_copy_picture(t, t->old_picture, 0, 0, px, py, w, h);
    } else {
      switch (t->type) {
        case SLIDELEFT: px = 2 * w - o; break;
        case SLIDERIGHT: px = o - 2 * w; break;
        case SLIDETOP: py = 2 * h - o; break;
        default: py = o - 2 * h; break;
      }
      code = fx_copy_picture(t, t->new_picture, 0, 0, px, py, w, h);
    }
    d->previous_x = px;
    d->previous_y = py;
    d->offset = o + s;
  }
  if (t->phase == FX_PHASE_STEP) fx_step_end(t);
  return code;
}
