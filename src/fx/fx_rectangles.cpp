// Growing rectangles (38-46): the new picture grows from the centre, a side
// or a corner, each step drawing the ring between the previous rectangle
// and the current one. Shrinking rectangles (88-96): the new picture closes
// in from a side or corner on a shrinking rectangle of the old picture.
#include <algorithm>

#include "fx/band_draw.h"
#include "fx/band_effects.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"

namespace {

// Draws one step of a rectangle transition per call, keeping its progress in RectData between
// calls. Both step functions share rect_setup, which runs when done is null and settles the speed,
// and rect_size, which turns the counter k into a rectangle with the picture's proportions. Each
// step places the current rectangle by direction, works out the previous one from k and the speed,
// and draws only the strips between them. The growing effect counts k up, the shrinking one counts
// it down.
enum Direction { CENTER, NORTH, NORTHEAST, EAST, SOUTHEAST, SOUTH, SOUTHWEST, WEST, NORTHWEST };

// k is the rectangle's length along the picture's larger side. pl and pt hold the left and top of
// the last rectangle and are used by the shrinking effect only.
struct RectData {
  int32_t k, pl, pt;
};

struct Size {
  int64_t w, h;
};

// v along the larger side, int(v r + 1) along the smaller one.
Size rect_size(const TransitionState* t, int64_t v)
{
  const int big = std::max(t->width, t->height), small = std::min(t->width, t->height);
  // The + 1 keeps the smaller side at one or more: in a 100 x 50 picture v = 20 gives 20 x 11, and
  // v = 0 gives 0 x 1.
  const int64_t other = static_cast<int64_t>(static_cast<double>(v) * (static_cast<double>(small) / big) + 1);
  return t->width >= t->height ? Size{v, other} : Size{other, v};
}

ErrorCode rect_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(RectData))) return code;
  const int big = std::max(t->width, t->height);
  int s = transition_speed(t->speed, big, 70, 30, 200);
  // A step over a quarter of the larger side drops to 1, not to the quarter: with big = 100, 26
  // becomes 1. The lower bound matters too, as k would never advance with a step of 0.
  if (s < 1 || s > big / 4) s = 1;
  t->speed = s;
  t->frame_count = transition_step_count(big - s, s, 0);
  return ERR_NONE;
}

}  // namespace

ErrorCode fx_rect_step(TransitionState* t, int* done)
{
  if (!done) return rect_setup(t);
  RectData* d = fx_private<RectData>(t);
  const int s = t->speed, big = std::max(t->width, t->height);
  const int64_t W = t->width, H = t->height;
  fx_step_begin(t);
  // Restarting k at frame 0 lets the effect be replayed without another setup.
  if (t->frame == 0) d->k = s;
  Size cur{W, H};
  if (d->k < big) {
    cur = rect_size(t, d->k);
  } else {
    *done = 1;
    // Stepping back makes the last ring start one rectangle earlier. With big = 100 and s = 10, k
    // goes from 100 to 90 and prev is the size for 80, so the ring drawn for 90 is covered again
    // out to the full picture.
    d->k -= s;
  }
  const Size prev = rect_size(t, int64_t{d->k} - s);
  d->k += s;
  int64_t rw = std::max<int64_t>(cur.w, 1), rh = std::max<int64_t>(cur.h, 1), L = 0, T = 0;
  // Here a direction names the side or corner the rectangle is anchored to: NORTH keeps T at 0 and
  // centres L.
  const int dir = t->type - 38;
  const bool centred_x = dir == CENTER || dir == NORTH || dir == SOUTH;
  const bool centred_y = dir == CENTER || dir == EAST || dir == WEST;
  if (centred_x) L = (W - rw) / 2;
  else if (dir == NORTHEAST || dir == EAST || dir == SOUTHEAST) L = W - rw;
  if (centred_y) T = (H - rh) / 2;
  else if (dir == SOUTHEAST || dir == SOUTH || dir == SOUTHWEST) T = H - rh;
  // Widening by one evens the margins after the halving above: W = 100 and rw = 51 give L = 24,
  // and rw = 52 leaves 24 on the right as well.
  if (centred_x && (W - rw) % 2) rw++;
  if (centred_y && (H - rh) % 2) rh++;
  // The odd pixel of a difference goes to the right or bottom half, so the two halves always add
  // up to the whole ring.
  const int64_t pw = prev.w, ph = prev.h, dw = rw - pw, dh = rh - ph, dw1 = dw / 2, dw2 = dw - dw1, dh1 = dh / 2,
                dh2 = dh - dh1;
  BandDraw draw{t};
  switch (dir) {
    case CENTER:
      draw.rect(L, T, dw1, rh);
      draw.rect(L + dw1, T + ph + dh1, rw - dw1, dh2);
      draw.rect(L + dw1, T, rw - dw1, dh1);
      draw.rect(L + dw1 + pw, T + dh1, dw2, ph);
      break;
    case NORTH:
      draw.rect(L, T, dw1, rh);
      draw.rect(L + dw1 + pw, T, dw2, rh);
      draw.rect(L + dw1, T + ph, pw, dh);
      break;
    case NORTHEAST:
      draw.rect(L, T, dw, rh);
      draw.rect(L + dw, T + ph, pw, dh);
      break;
    case EAST:
      draw.rect(L, T, rw, dh1);
      draw.rect(L, T + ph + dh1, rw, dh2);
      draw.rect(L, T + dh1, dw, ph);
      break;
    case SOUTHEAST:
      draw.rect(L, T, dw, rh);
      draw.rect(L + dw, T, pw, dh);
      break;
    case SOUTH:
      draw.rect(L, T, dw1, rh);
      draw.rect(L + dw1 + pw, T, dw2, rh);
      draw.rect(L + dw1, T, pw, dh);
      break;
    case SOUTHWEST:
      draw.rect(L, T, rw, dh);
      draw.rect(L + pw, T + dh, dw, ph);
      break;
    case WEST:
      draw.rect(L, T, rw, dh1);
      draw.rect(L, T + ph + dh1, rw, dh2);
      draw.rect(L + pw, T + dh1, dw, ph);
      break;
    default:
      draw.rect(L, T + ph, rw, dh);
      draw.rect(L + pw, T, dw, ph);
      break;
  }
  fx_step_end(t);
  return draw.code;
}

ErrorCode fx_rectback_step(TransitionState* t, int* done)
{
  if (!done) {
    if (ErrorCode code = rect_setup(t)) return code;
    // Must follow rect_setup, which replaces t->speed with the step actually used.
    fx_private<RectData>(t)->k = std::max(t->width, t->height) - t->speed;
    return ERR_NONE;
  }
  RectData* d = fx_private<RectData>(t);
  const int s = t->speed;
  const int64_t W = t->width, H = t->height;
  fx_step_begin(t);
  if (t->frame == 0) d->k = std::max(t->width, t->height) - s, d->pl = d->pt = 0;
  Size cur{0, 0};
  // Below 1 the old picture's rectangle is empty, so the strips cover all that was left of it.
  if (d->k < 1) *done = 1;
  else cur = rect_size(t, d->k);
  const Size prev = rect_size(t, int64_t{d->k} + s);
  const int64_t rw = cur.w, rh = cur.h, pw = prev.w, ph = prev.h, pl = d->pl, pt = d->pt;
  // The direction names where the new picture comes from, so the old rectangle retreats to the
  // opposite side: NORTH puts T at H - rh, whereas the growing effect puts it at 0.
  const int dir = t->type - 88;
  int64_t L = 0, T = 0;
  if (dir == CENTER || dir == NORTH || dir == SOUTH) L = (W - rw) / 2;
  else if (dir == SOUTHWEST || dir == WEST || dir == NORTHWEST) L = W - rw;
  if (dir == CENTER || dir == EAST || dir == WEST) T = (H - rh) / 2;
  else if (dir == NORTH || dir == NORTHEAST || dir == NORTHWEST) T = H - rh;
  BandDraw draw{t};
  switch (dir) {
    case CENTER:
      // The + 1 makes up for the rounding in T. In a 100 x 50 picture going from k = 90 to 80, pt
      // = 2 and T = 4, but the bottom edge moves from 48 to 45, three lines rather than two. The
      // top strip then overlaps the remaining rectangle by one line.
      draw.rect(pl, pt, pw, T - pt + 1);
      draw.rect(pl, T, L - pl + 1, rh);
      draw.rect(pl, T + rh, pw, T - pt + 1);
      draw.rect(L + rw, T, L - pl + 1, rh);
      break;
    case NORTH:
      draw.rect(pl, pt, pw, ph - rh);
      draw.rect(pl, T, L - pl + 1, rh);
      draw.rect(L + rw, T, L - pl + 1, rh);
      break;
    case NORTHEAST:
      draw.rect(pl, pt, pw, T - pt + 1);
      draw.rect(pl + rw, T, pw - rw, rh);
      break;
    case EAST:
      draw.rect(pl, pt, pw, T - pt + 1);
      draw.rect(pl + rw, T, pw - rw, rh);
      draw.rect(pl, T + rh, pw, T - pt + 1);
      break;
    case SOUTHEAST:
      draw.rect(L, rh, pw, ph - rh);
      draw.rect(L + rw, 0, pw - rw, ph);
      break;
    case SOUTH:
      draw.rect(pl, pt, L - pl + 1, ph);
      draw.rect(L, pt + rh, rw, ph - rh);
      draw.rect(L + rw, pt, L - pl + 1, ph);
      break;
    case SOUTHWEST:
      draw.rect(pl, pt, L - pl + 1, ph);
      draw.rect(L, pt + rh, rw, ph - rh);
      break;
    case WEST:
      draw.rect(pl, pt, pw, T - pt + 1);
      draw.rect(pl, T, L - pl + 1, rh);
      draw.rect(pl, T + rh, pw, T - pt + 1);
      break;
    default:
      draw.rect(pl, pt, pw, ph - rh);
      draw.rect(pl, pt, pw - rw, ph);
      break;
  }
  // The next step measures its strips from this origin, while the size is worked out again from k
  // + s.
  d->pl = static_cast<int32_t>(L);
  d->pt = static_cast<int32_t>(T);
  d->k -= s;
  fx_step_end(t);
  return draw.code;
}
