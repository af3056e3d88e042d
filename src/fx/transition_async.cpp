/*
 * Advances a transition one frame at a time for an AsyncDraw object and keeps it consistent when
 * its layer changes or a caller jumps to another frame. The callbacks at the end turn the user
 * pointer back into the TransitionState and pass it on. Drawing goes through the effect's own step
 * function, which shares the phase, frame and seeking fields with the seek code. A layer change
 * fetches the pictures again and then seeks, so that the prepared planes match the current frame.
 */
#include "fx/transition_async.h"

#include <cmath>
#include <cstdint>

#include "base/mem.h"
#include "display/async_draw.h"
#include "fx/effect_table.h"
#include "fx/transition_driver.h"
#include "fx/transition_helpers.h"
#include "fx/transition_layers.h"
#include "layers/compositor.h"
#include "layers/layer_render.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

TransitionState* state_of(void* user) { return static_cast<TransitionState*>(user); }

bool shows(const TransitionState* t) { return t->mode == OBJ_LAYER; }

// The prepared planes back to where the effect starts: cleared when
// showing, opaque when hiding.
void reset_prepared(TransitionState* t)
{
  const PreparedTriple p = transition_prepared(t);
  // The blit gets no source picture: the flags alone decide what the planes become, and
  // FXB_NO_PRESENT keeps this intermediate state off the display.
  int flags = FXB_CLEAR | FXB_NO_PRESENT;
  if (t->reverse) flags |= FXB_OPAQUE;
  transition_layer_blit(nullptr, 0, 0, p.bitmap, p.mask, p.alpha, 0, 0, t->width, t->height, t->width, t->height,
                        t->width, t->height, nullptr, nullptr, t, flags);
}

// The prepared planes from the record of what was revealed.
void rebuild_from_progress(TransitionState* t)
{
  const PreparedTriple p = transition_prepared(t);
  if (p.mask && t->progress_mask) {
    mask_copy_rect(t->progress_mask, 0, 0, p.mask, 0, 0, t->width, t->height, MASKVANILLACOPY, nullptr, 0);
    // The AND keeps pixels masked out in the new picture invisible even where the effect has
    // revealed them: revealed 1 with picture mask 0 gives 0.
    if (t->new_mask) mask_copy_rect(t->new_mask, 0, 0, p.mask, 0, 0, t->width, t->height, MASKAND, nullptr, 0);
  }
  if (p.alpha && t->progress_alpha) {
    alpha_copy(t->progress_alpha, 0, 0, p.alpha, 0, 0, t->width, t->height, ALPHA_COPY, 0);
    if (t->new_alpha) alpha_copy(t->new_alpha, 0, 0, p.alpha, 0, 0, t->width, t->height, ALPHA_INTERSECT, 0);
  }
  if (p.bitmap && t->new_picture) bitmap_blit(t->new_picture, 0, 0, p.bitmap, 0, 0, t->width, t->height);
}

// Events 0 and 1: the layer was replaced or changed under the transition.
ErrorCode layer_changed(TransitionState* t, int code, pmLayer* layer)
{
  if (!t->realtime || !t->layer || layer != t->layer) return ERR_NONE;
  const int old_w = t->width, old_h = t->height;
  pmLayer* old_layer = t->layer;
  if (old_layer->current) layer_item_free_filtered(old_layer->current);
  if (code == 0) {
    // The new record is the one before the old in the list.
    ListNode* before = old_layer->links.pred;
    // A node without a predecessor of its own is not taken as a layer; the old record then stays
    // in use.
    if (before && before->pred) t->layer = as_layer(before);
  }
  if (t->owns_new_picture) bitmap_free(t->new_picture);
  if (t->owns_new_mask) plane_free(t->new_mask);
  if (t->owns_new_alpha) plane_free(t->new_alpha);
  // Cleared before the new fetch, so that a failure there leaves no stale pointer for
  // transition_free to free again.
  t->new_picture = t->new_mask = t->new_alpha = nullptr;
  t->owns_new_picture = t->owns_new_mask = t->owns_new_alpha = 0;
  pmLayer* l = t->layer;
  t->x = l->current->drawn_x;
  t->y = l->current->drawn_y;
  if (ErrorCode e = transition_layer_pictures(t, l, &t->new_picture, &t->new_mask, &t->new_alpha, &t->width,
                                              &t->height, &t->owns_new_picture, &t->owns_new_mask,
                                              &t->owns_new_alpha))
    return e;
  int rebuild = 0;
  if (t->width == old_w && t->height == old_h) {
    if (code == 0 && l != old_layer && old_layer->current && l->current) {
      LayerState* from = old_layer->current;
      LayerState* to = l->current;
      // With an unchanged size the prepared planes still fit, so they move to the new record. The
      // old one loses its pointers, which leaves a single holder.
      to->prepared_bitmap = from->prepared_bitmap;
      to->prepared_mask = from->prepared_mask;
      to->prepared_alpha = from->prepared_alpha;
      from->prepared_bitmap = from->prepared_mask = from->prepared_alpha = nullptr;
      l->effect_copy = 1;
    }
  } else {
    // The frame count may differ at the new size, so progress is kept as a fraction: frame 30 of
    // 120 gives 0.25, and with 80 new frames the run resumes at frame 20.
    const double progress = t->frame_count > 0 ? double(t->frame) / t->frame_count : 0;
    if (code == 1) transition_release_prepared(l);
    plane_free(t->progress_mask);
    plane_free(t->progress_alpha);
    t->progress_mask = t->progress_alpha = nullptr;
    if (ErrorCode e = transition_prepare_layer(t)) return e;
    if (t->release) t->release(t, 0);
    mem_free(t->private_data);
    t->private_data = nullptr;
    const int started = t->frame > 0;
    t->phase = FX_PHASE_SETUP;
    t->frame = t->frame_count = 0;
    // The setup step below starts from the requested speed, not from whatever the field holds
    // after the previous setup.
    t->speed = t->speed_given;
    if (ErrorCode e = t->step(t, nullptr)) return e;
    t->phase = FX_PHASE_STEP;
    if (started) {
      int n = static_cast<int>(std::lround(t->frame_count * progress));
      // A run that had started stays started: frame 1 of 200 mapped to 50 frames rounds to 0 and
      // is raised to 1.
      if (n < 1) n = 1;
      if (n > t->frame_count) n = t->frame_count;
      t->frame = n;
    }
    t->reinitialising = 1;
    rebuild = 1;
  }
  ErrorCode e = ERR_NONE;
  // At the same size the progress planes suffice; after a size change they were discarded, so
  // rebuild asks for a replay. Effects that seek by themselves ignore the difference.
  if (t->frame > 0) e = transition_seek(t, t->frame, rebuild);
  t->reinitialising = 0;
  return e;
}

}  // namespace

ErrorCode transition_async_step(TransitionState* t, int* done)
{
  const bool scroll = fx_type_classes(t->type) & FXC_SCROLL;
  if (t->emulate_bgpic && !fx_is_whole_display(t->type) && !scroll) {
    if (transition_refresh_pictures(t, 2)) {
      // The frames drawn so far used the outdated picture, so they are replayed up to the same
      // frame before the next step is added.
      if (ErrorCode code = transition_seek(t, t->frame, 1)) return code;
      if (t->layer) draw_layer(t->vm, t->layer, 0);
    }
  } else if (t->realtime && t->layer && t->layer->current) {
    t->x = t->layer->current->drawn_x;
    t->y = t->layer->current->drawn_y;
  }
  return t->step(t, done);
}

ErrorCode transition_seek(TransitionState* t, int n, int rebuild)
{
  if (fx_type_classes(t->type) & FXC_SEEKS_ITSELF) {
    int done = 0;
    t->phase = FX_PHASE_SEEK;
    t->frame = n;
    ErrorCode code = t->step(t, &done);
    t->phase = FX_PHASE_STEP;
    return code;
  }
  if (n != t->frame || rebuild) {
    reset_prepared(t);
    t->phase = FX_PHASE_STEP;
    t->seeking = 1;
    t->frame = 0;
    ErrorCode code = ERR_NONE;
    // Each pass draws one frame on top of the previous ones, so all n are needed. With n = 0 the
    // planes just keep their reset state.
    for (int k = 0; k < n && !code; k++) {
      int done = 0;
      code = t->step(t, &done);
    }
    t->frame = n;
    t->seeking = 0;
    return code;
  }
  rebuild_from_progress(t);
  return ERR_NONE;
}

int transition_async_event(int code, void* argument, TransitionState* t)
{
  switch (code) {
    case ADEV_LAYER_REPLACED:
    case ADEV_LAYER_CHANGED: return layer_changed(t, code, static_cast<pmLayer*>(argument));
    case ADEV_FRAME_COUNT: return t->frame_count;
    case ADEV_CURRENT_FRAME: return t->frame;
    case ADEV_SEEK: return transition_seek(t, *static_cast<int*>(argument), 0);
    case ADEV_REDRAW:
      if (t->layer) draw_layer(t->vm, t->layer, 0);
      return 0;
    case ADEV_LAYER: *static_cast<void**>(argument) = t->layer; return 0;
    case ADEV_PICTURE:
      if (t->emulate_bgpic) *static_cast<void**>(argument) = t->emulation_bgpic;
      return 0;
    case ADEV_BGPIC_STEP:
      // Here the pointer value itself is the number; it is not dereferenced, unlike the argument
      // of ADEV_SEEK.
      t->seeking = static_cast<int>(reinterpret_cast<intptr_t>(argument));
      return 0;
    default: return 0;
  }
}

ErrorCode transition_async_draw_step(void* user, int* finished)
{
  TransitionState* t = state_of(user);
  ErrorCode code = transition_async_step(t, finished);
  if (!code) transition_call_frame_hook(t);
  return code;
}

void transition_async_finish(void* user, int completed) { transition_finish(state_of(user), completed); }

void transition_async_free(void* user, int finished) { transition_free(state_of(user), finished); }

int transition_async_event_callback(int code, void* argument, void* user)
{
  return transition_async_event(code, argument, state_of(user));
}
