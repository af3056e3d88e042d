// Up-and-down: eight strips of the new picture wiped in pairs over four
// passes, one strip downward and one upward, in bands of s + 2 rows.
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"

namespace {

struct UpDownData {
  int32_t position;
  int32_t pass;
};

constexpr int kDownStrip[4] = {0, 3, 4, 7};
constexpr int kUpStrip[4] = {1, 2, 5, 6};

}  // namespace

ErrorCode fx_upndown_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(UpDownData))) return code;
    t->speed = fx_clamped_speed(t, w > h ? w : h, 60, 30, 120, 1, 30);
    t->frame_count = transition_step_count(4 * h, t->speed, 0);
    return ERR_NONE;
  }
  UpDownData* d = fx_private<UpDownData>(t);
  if (t->frame == 0) *d = UpDownData{};
  fx_step_begin(t);
  const int s = t->speed, l = w / 8 + 1;
  const int pass = d->position < h ? 0 : d->position / h, g = d->position < h ? d->position : d->position % h;
  ErrorCode code = ERR_NONE;
  // A low area can step over pass 4 (h 10 at s 30: 3, then 6); it ends all the same.
  if (pass >= 4) {
    code = fx_draw_inside(t, 0, 0, w, h);
    fx_step_end(t);
    if (done) *done = 1;
    return code;
  }
  const int m = kDownStrip[pass], o = kUpStrip[pass];
  if (pass != d->pass) {
    d->pass = pass;
    code = fx_draw_inside(t, l * m, 0, l, s + 2);
    if (!code) code = fx_draw_inside(t, l * o, h - s - 1, l, s + 2);
  }
  const int y0 = h - s - g - 1 > 0 ? h - s - g - 1 : 0;
  if (!code) code = fx_draw_inside(t, l * m, g, l, s + 2);
  if (!code) code = fx_draw_inside(t, l * o, y0, l, s + 2);
  d->position += s;
  fx_step_end(t);
  return code;
}
