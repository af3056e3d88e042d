// Stretches and zooms: the whole new picture, scaled anew each step (not
// smooth), grows from an edge, the centre line, a corner or the centre of
// the area; reversed (a layer hiding) it shrinks away. Where the scaled
// picture is transparent the old picture shows, never the previous step's.
#include <algorithm>
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/stretch_effects.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"

namespace {

enum : int {
  STRETCHLEFT = 55, STRETCHRIGHT, STRETCHTOP, STRETCHBOTTOM, HSTRETCHCENTER, VSTRETCHCENTER,
  ZOOMCENTER, ZOOMNORTH, ZOOMNORTHEAST, ZOOMEAST, ZOOMSOUTHEAST, ZOOMSOUTH, ZOOMSOUTHWEST, ZOOMWEST, ZOOMNORTHWEST,
};

struct StretchData {
  int32_t position;
  FxRect previous;  // the last step's picture, on the display
};

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int extent(const TransitionState* t)
{
  switch (t->type) {
    case STRETCHLEFT:
    case STRETCHRIGHT:
    case VSTRETCHCENTER: return t->width;
    case STRETCHTOP:
    case STRETCHBOTTOM:
    case HSTRETCHCENTER: return t->height;
    default: return std::max(t->width, t->height);
  }
}

// The edge runs down to 0 (the right and bottom stretches grow that way;
// reversed, the others shrink that way).
bool falling(const TransitionState* t)
{
  return (t->type == STRETCHRIGHT || t->type == STRETCHBOTTOM) != (t->reverse != 0);
}

// The scaled picture's rectangle in the area for edge g (within 0..extent).
FxRect placed(const TransitionState* t, int g)
{
  const int w = t->width, h = t->height;
  switch (t->type) {
    case STRETCHLEFT: return {0, 0, g, h};
    case VSTRETCHCENTER: return {(w - g) / 2, 0, g, h};
    case STRETCHRIGHT: return {g, 0, w - g, h};
    case STRETCHTOP: return {0, 0, w, g};
    case HSTRETCHCENTER: return {0, (h - g) / 2, w, g};
    case STRETCHBOTTOM: return {0, g, w, h - g};
    default: break;
  }
  const int m = std::max(w, h);
  int l = 0, c = 0;
  if (g >= m) {
    l = w, c = h;
  } else if (g > 0) {
    const int k = std::max(static_cast<int>(double(std::min(w, h)) / m * g), 1);
    l = w < h ? k : g;
    c = w < h ? g : k;
  }
  const int mx = (w - l) / 2, my = (h - c) / 2, rx = w - l, by = h - c;
  switch (t->type) {
    case ZOOMCENTER: return {mx, my, l, c};
    case ZOOMNORTH: return {mx, 0, l, c};
    case ZOOMNORTHEAST: return {rx, 0, l, c};
    case ZOOMEAST: return {rx, my, l, c};
    case ZOOMSOUTHEAST: return {rx, by, l, c};
    case ZOOMSOUTH: return {mx, by, l, c};
    case ZOOMSOUTHWEST: return {0, by, l, c};
    case ZOOMWEST: return {0, my, l, c};
    default: return {0, 0, l, c};
  }
}

// The new picture scaled to r: into the layer with its scaled planes, or
// over the old picture's same rectangle onto the display.
ErrorCode draw_scaled(TransitionState* t, const FxRect& r)
{
  const int w = t->width, h = t->height;
  FxScaled scaled;
  if (ErrorCode code = fx_scale(t->new_picture, t->new_mask, t->new_alpha, 0, 0, w, h, r.width, r.height, &scaled))
    return code;
  if (t->realtime) {
    const PreparedTriple p = transition_prepared(t);
    transition_layer_blit(scaled.bitmap, 0, 0, p.bitmap, p.mask, p.alpha, r.x, r.y, r.width, r.height, r.width,
                          r.height, w, h, scaled.mask, scaled.alpha, t, fx_fill_flags(t));
    return ERR_NONE;
  }
  if (!scaled.mask && !scaled.alpha)
    return fx_draw_picture(t, scaled.bitmap, nullptr, nullptr, 0, 0, r.x, r.y, r.width, r.height);
  BitmapHandle* work = bitmap_new(r.width, r.height, 0, nullptr);
  if (!work) return ERR_BITMAP;
  transition_clip_blit(t->old_picture, r.x, r.y, work, 0, 0, r.width, r.height, w, h, r.width, r.height);
  if (scaled.alpha)
    bitmap_alpha_blit(scaled.bitmap, 0, 0, work, 0, 0, r.width, r.height, scaled.alpha);
  else
    bitmap_blit_masked(scaled.bitmap, 0, 0, work, 0, 0, r.width, r.height, scaled.mask);
  const ErrorCode code = fx_draw_picture(t, work, nullptr, nullptr, 0, 0, r.x, r.y, r.width, r.height);
  bitmap_free(work);
  return code;
}

// A real-time layer loses what the new rectangle no longer covers: a
// shrinking run's strips of the previous one, or everything before a seek.
void clear_uncovered(TransitionState* t, const StretchData* d, const FxRect& r)
{
  const int w = t->width, h = t->height;
  const PreparedTriple p = transition_prepared(t);
  auto clear = [&](const FxRect& c, int flags) {
    if (c.width > 0 && c.height > 0)
      transition_layer_blit(t->new_picture, 0, 0, p.bitmap, p.mask, p.alpha, c.x, c.y, c.width, c.height, w, h, w, h,
                            nullptr, nullptr, t, FXB_CLEAR | flags);
  };
  if (t->phase == FX_PHASE_SEEK) {
    clear({0, 0, w, h}, FXB_NO_PRESENT);
    return;
  }
  if (!t->reverse) return;
  const FxRect before = {d->previous.x - t->x, d->previous.y - t->y, d->previous.width, d->previous.height};
  FxRect strips[4];
  fx_frame_strips(before, r, strips);
  for (const FxRect& s : strips) clear(s, fx_fill_flags(t));
}

}  // namespace

int fx_stretch_position(const TransitionState* t, int n)
{
  const int64_t a = int64_t{n} * t->speed;
  return clamp32(falling(t) ? extent(t) - a : a);
}

int fx_stretch_end(const TransitionState* t) { return falling(t) ? 0 : extent(t); }

ErrorCode fx_stretch_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(StretchData))) return code;
    const int e = extent(t);
    t->speed = transition_speed(t->speed, e, 30, 10, 80);
    auto* d = fx_private<StretchData>(t);
    d->position = fx_stretch_position(t, 1);
    d->previous = {t->x, t->y, t->width, t->height};
    t->frame_count = transition_step_count(e - t->speed, t->speed, 0);
    return ERR_NONE;
  }
  auto* d = fx_private<StretchData>(t);
  const bool seek = t->phase == FX_PHASE_SEEK;
  fx_step_begin(t);
  int g = seek ? fx_stretch_position(t, t->frame) : d->position;
  const int end = fx_stretch_end(t);
  const bool last = falling(t) ? g <= end : g >= end;
  if (last) g = end;
  const FxRect r = placed(t, g);
  if (t->realtime) clear_uncovered(t, d, r);
  // The last reversed step has nothing left to scale.
  const bool shown = r.width > 0 && r.height > 0;
  if (shown)
    if (ErrorCode code = draw_scaled(t, r)) return code;
  d->previous = {t->x + r.x, t->y + r.y, r.width, r.height};
  d->position = clamp32(int64_t{g} + (falling(t) ? -int64_t{t->speed} : t->speed));
  if (last && done) *done = 1;
  if (seek) return ERR_NONE;
  if (shown || (t->realtime && t->reverse && t->present_layer_box))
    fx_step_end(t);
  else
    t->frame++;
  return ERR_NONE;
}
