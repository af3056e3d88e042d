// Cards: the boundary between the pictures runs down the area in two
// halves while both pictures slide along it, each copied in full-width
// bands without mask. Position p runs over the height.
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"

namespace {

enum : int { CARDTOP = 111, CARDBOTTOM = 112 };

struct CardData {
  int32_t position;
};

// Rows [from, from + rows) of picture to row to.
ErrorCode copy_rows(TransitionState* t, const BitmapHandle* picture, int from, int rows, int to)
{
  return fx_copy_picture(t, picture, 0, from, 0, to, t->width, rows);
}

}  // namespace

ErrorCode fx_card_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(CardData))) return code;
    t->speed = fx_clamped_speed(t, w > h ? w : h, 60, 30, 120, 1, 30);
    t->frame_count = transition_step_count(h - t->speed, t->speed, 0);
    // Step k shows position k s, as a seek to k does.
    fx_private<CardData>(t)->position = t->speed;
    return ERR_NONE;
  }
  CardData* d = fx_private<CardData>(t);
  const int s = t->speed;
  fx_step_begin(t);
  if (t->phase == FX_PHASE_SEEK) d->position = static_cast<int32_t>(int64_t{t->frame} * s < h ? t->frame * s : h);
  int p = d->position;
  if (p >= h) {
    p = h;
    if (done) *done = 1;
  }
  if (t->emulate_bgpic) transition_refresh_pictures(t, 3);
  const bool first = p < h / 2;
  const int g = first ? p : h - p;
  ErrorCode code = ERR_NONE;
  const BitmapHandle *fresh = t->new_picture, *old = t->old_picture;
  if (t->type == CARDTOP) {
    if (first) {
      code = copy_rows(t, fresh, g, g, 0);
      if (!code) code = copy_rows(t, old, 0, h - g, g);
    } else {
      code = copy_rows(t, fresh, g, p, 0);
      if (!code) code = copy_rows(t, old, 2 * p - h, h - p, p);
    }
  } else if (first) {
    code = copy_rows(t, old, g, h - g, 0);
    if (!code) code = copy_rows(t, fresh, h - 2 * g, g, h - g);
  } else {
    code = copy_rows(t, old, g, g, 0);
    if (!code) code = copy_rows(t, fresh, 0, h - g, g);
  }
  d->position = p + s;
  if (t->phase == FX_PHASE_STEP) fx_step_end(t);
  return code;
}
