// The crossfade (the old picture mixed into the new by a growing level, or
// a real-time layer's alpha plane scaled up), and fade and blend (the old or
// the new picture tinted towards a colour, then the new picture coming back
// out of it).
#include <algorithm>
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/pixel_effect_frame.h"
#include "fx/pixel_effects.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/effects/effect_ops.h"
#include "platform/random.h"

namespace {

constexpr int kCrossfade = 115, kFade = 116;

struct Crossfade {
  int level;
  BitmapHandle* work;
  BitmapHandle* base_alpha;
};

struct Fade {
  int next;  // c of the next step
  uint32_t colour;
  BitmapHandle* tinted;  // B
  BitmapHandle* composed;  // A
  BitmapHandle* base_alpha;
};

// Below 1 (the presets too) a level step of 10.
int fade_speed(int speed, int most) { return speed < 1 ? 10 : speed > most ? most : speed; }

ErrorCode crossfade_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(Crossfade))) return code;
  auto* c = fx_private<Crossfade>(t);
  t->speed = fade_speed(t->speed, 120);
  t->frame_count = transition_step_count(255, t->speed, 1);
  if (!t->realtime) return fx_work_bitmap_new(t, &c->work);
  const PreparedTriple prepared = transition_prepared(t);
  bitmap_blit(t->new_picture, 0, 0, prepared.bitmap, 0, 0, t->width, t->height);
  c->base_alpha = fx_opaque_alpha_new(t);
  return c->base_alpha ? ERR_NONE : ERR_ALLOCALPHA;
}

ErrorCode crossfade_step(TransitionState* t, int* done)
{
  auto* c = fx_private<Crossfade>(t);
  fx_step_begin(t);
  c->level = fx_advance(t, c->level, t->speed);
  const bool last = c->level >= 255;
  if (last) c->level = 255;
  t->fade_level = t->reverse ? 255 - c->level : c->level;
  ErrorCode code = ERR_NONE;
  if (t->realtime) {
    alpha_copy_scaled(c->base_alpha, transition_prepared(t).alpha, t->height, t->fade_level);
  } else {
    bitmap_blit(t->new_picture, 0, 0, c->work, 0, 0, t->width, t->height);
    if (!last && t->old_picture)
      code = bitmap_mix(c->work, t->old_picture, nullptr, 0, 0, 0, 0, t->width, t->height, 255 - c->level, nullptr,
                        0, 0);
    if (!code) code = fx_draw_picture(t, c->work, nullptr, nullptr, 0, 0, 0, 0, t->width, t->height);
  }
  fx_finish_step(t);
  if (done) *done = last;
  return code;
}

ErrorCode fade_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(Fade))) return code;
  auto* f = fx_private<Fade>(t);
  t->speed = fade_speed(t->speed, 255);
  t->frame_count = transition_step_count(511 - t->speed, t->speed, 0);
  f->next = t->speed;
  f->colour = t->parameter == FX_RANDOMPARAMETER ? static_cast<uint32_t>(platform_random()) % 0x1000000u
                                                 : static_cast<uint32_t>(t->parameter) & 0xFFFFFFu;
  if (!t->realtime) {
    if (ErrorCode code = fx_work_bitmap_new(t, &f->tinted)) return code;
    return fx_work_bitmap_new(t, &f->composed);
  }
  f->base_alpha = fx_opaque_alpha_new(t);
  if (!f->base_alpha) return ERR_ALLOCALPHA;
  const PreparedTriple prepared = transition_prepared(t);
  if (t->type == kFade && !t->reverse)
    bitmap_fill_rect(prepared.bitmap, 0, 0, t->width, t->height, 0xFF000000u | f->colour);
  else
    alpha_copy_scaled(f->base_alpha, prepared.alpha, t->height, 255);
  return ERR_NONE;
}

// The tint level of c: up to 255 c itself, then back down to 0.
int tint_level(int c) { return c <= 255 ? c : c <= 510 ? 255 - c % 256 : 0; }

ErrorCode fade_step(TransitionState* t, int* done)
{
  auto* f = fx_private<Fade>(t);
  fx_step_begin(t);
  const int c = t->phase == FX_PHASE_SEEK ? fx_advance(t, 0, t->speed) : f->next;
  f->next = static_cast<int>(std::min<int64_t>(int64_t{c} + t->speed, INT32_MAX - 1));
  const bool last = c > 510;
  const int d = tint_level(c);
  const bool old_tinted = t->type == kFade && c < 256;
  ErrorCode code = ERR_NONE;
  if (t->realtime) {
    const PreparedTriple prepared = transition_prepared(t);
    if ((old_tinted && !t->reverse) || (c > 256 && t->reverse)) {
      // The colour (or the tinted picture when hiding) fades in or out.
      if (t->phase == FX_PHASE_SEEK) {
        // What the steps before left in the layer: the colour, or the new
        // picture as the last step up to c = 256 tinted it.
        if (old_tinted) {
          bitmap_fill_rect(prepared.bitmap, 0, 0, t->width, t->height, 0xFF000000u | f->colour);
        } else {
          bitmap_blit(t->new_picture, 0, 0, prepared.bitmap, 0, 0, t->width, t->height);
          code = bitmap_tint(prepared.bitmap, 0, 0, t->width, t->height, f->colour, tint_level(256 / t->speed * t->speed));
        }
      }
      alpha_copy_scaled(f->base_alpha, prepared.alpha, t->height, d);
      t->fade_level = d;
    } else {
      bitmap_blit(t->new_picture, 0, 0, prepared.bitmap, 0, 0, t->width, t->height);
      if (d > 0) code = bitmap_tint(prepared.bitmap, 0, 0, t->width, t->height, f->colour, d);
      // Opaque again: the colour's fade may have stopped short of 255.
      alpha_copy_scaled(f->base_alpha, prepared.alpha, t->height, 255);
      t->fade_level = 255;
    }
  } else {
    bitmap_blit(old_tinted ? t->old_picture : t->new_picture, 0, 0, f->tinted, 0, 0, t->width, t->height);
    if (d > 0) code = bitmap_tint(f->tinted, 0, 0, t->width, t->height, f->colour, d);
    if (!code)
      code = fx_roll_compose(t, f->tinted, 0, 0, t->x, t->y, t->width, t->height, 0, t->old_picture, t->new_mask,
                             f->composed, t->new_alpha);
    t->fade_level = d;
  }
  fx_finish_step(t);
  if (done) *done = last;
  return code;
}

}  // namespace

ErrorCode fade_family_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) return t->type == kCrossfade ? crossfade_setup(t) : fade_setup(t);
  return t->type == kCrossfade ? crossfade_step(t, done) : fade_step(t, done);
}

void fade_family_release(TransitionState* t, int)
{
  if (!t->private_data) return;
  if (t->type == kCrossfade) {
    auto* c = fx_private<Crossfade>(t);
    bitmap_free(c->work);
    plane_free(c->base_alpha);
    return;
  }
  auto* f = fx_private<Fade>(t);
  bitmap_free(f->tinted);
  bitmap_free(f->composed);
  plane_free(f->base_alpha);
}
