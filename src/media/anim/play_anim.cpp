// The PlayAnim engine: the run, its steps, the saved background and the
// asynchronous drawing's callbacks.
#include "media/anim/play_anim.h"

#include <algorithm>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_wait.h"
#include "display/async_draw.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/flags.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "display/vwait.h"
#include "layers/blit_object.h"
#include "layers/layer_list.h"
#include "layers/object_effects.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/geometry/transform_bounds.h"
#include "platform/clock.h"

namespace {

// The waiting commands' wait: a display adapter's own sleep when it took
// the timed wait over, else core's, which serves events meanwhile.
const PlayAnimClock kRealClock = {current_time_sec_usec, wait_milliseconds};
PlayAnimClock g_clock = kRealClock;
PlayAnimLayerFrame g_layer_frame = nullptr;

bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

int frame_time_of(const PlayAnimState* st)
{
  return st->speed == PLAYANIM_DEFAULTSPEED ? anim_frame_delay(st->anim, st->frame - 1) : st->speed;
}

// A rectangle of a bitmap onto the display's normal output (its visible
// back buffer, then the window), clipped there and by the clip region.
ErrorCode blit_to_display(VmState* s, const BitmapHandle* bitmap, const BitmapHandle* mask,
                          const BitmapHandle* alpha, int x, int y, int width, int height)
{
  const BgPicRecord* p = current_bgpic();
  if (!p) return ERR_NONE;
  return safe_blit(s, bitmap, 0, 0, nullptr, x, y, width, height, width, height, p->width, p->height,
                   SBLIT_BACK_BUFFER, mask, alpha, p->clip_region);
}

// Without layers: the frame as it is, or transformed, composed over the
// saved background when it has a mask or an alpha plane.
ErrorCode draw_frame(PlayAnimState* st)
{
  AnimRecord* a = st->anim;
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  if (ErrorCode code = get_anim_frame(a, st->frame - 1, 0, 1, &bitmap, &mask, &alpha)) return code;
  OwnedPlanes decoded, transformed;
  if (a->from_disk) decoded.take(bitmap, mask, alpha, a->source_width, a->source_height);
  int width = a->source_width, height = a->source_height;
  if (st->transformed) {
    TransformSource source;
    source.bitmap = bitmap, source.mask = mask, source.alpha = alpha;
    source.width = width, source.height = height;
    int x = 0, y = 0;  // the box was placed when the run began
    if (ErrorCode code = draw_transformed(st->vm, source, &x, &y, st->transform, nullptr, &transformed)) return code;
    decoded.release();
    bitmap = transformed.bitmap, mask = transformed.mask, alpha = transformed.alpha;
    width = transformed.width, height = transformed.height;
  }
  if (!mask && !alpha) return blit_to_display(st->vm, bitmap, nullptr, nullptr, st->resolved_x, st->resolved_y, width,
                                              height);
  const int w = st->clip_width, h = st->clip_height;
  bitmap_blit(st->saved, 0, 0, st->work, 0, 0, w, h);
  ErrorCode code = safe_blit(st->vm, bitmap, 0, 0, st->work, -st->offset_x, -st->offset_y, width, height, width,
                             height, w, h, SBLIT_IGNORE_CLIP | SBLIT_NO_SPRITES | SBLIT_KEEP_PLANES, mask, alpha,
                             nullptr);
  if (code) return code;
  return blit_to_display(st->vm, st->work, nullptr, nullptr, st->clip_x, st->clip_y, w, h);
}

// With layers: the anim's layer shows the current frame. A layer that went
// meanwhile ends the run.
ErrorCode show_layer_frame(PlayAnimState* st, int* finished)
{
  pmLayer* l = st->async ? st->layer : layer_by_index(current_bgpic(), st->layer_position);
  if (!l || !g_layer_frame) {
    *finished = 1;
    return ERR_NONE;
  }
  return g_layer_frame(st->vm, l, KEEPPOSITION, KEEPPOSITION, st->frame, 0);
}

// Synchronously the rest of the frame time is waited; asynchronously the
// next frame falls due that much later.
ErrorCode keep_frame_time(PlayAnimState* st, int frame_time)
{
  if (st->async) {
    const TimeValue step{static_cast<uint32_t>(frame_time / 1000), static_cast<uint32_t>(frame_time % 1000) * 1000};
    if (frame_time > 0) timeval_add(&st->time, &step);
    return ERR_NONE;
  }
  if (frame_time <= 0) return ERR_NONE;
  // Drawing counts toward the frame time. A wait may end a fraction of a
  // millisecond early (its timer counts whole ones): the rest is waited too,
  // so a frame never lasts less than its time.
  const int64_t due_us = int64_t{frame_time} * 1000;
  for (;;) {
    TimeValue elapsed{};
    g_clock.now(&elapsed);
    timeval_sub(&elapsed, &st->time);
    const int64_t us = int64_t{elapsed.seconds} * 1000000 + elapsed.microseconds;
    if (us >= due_us) break;
    if (ErrorCode code = g_clock.wait(st->vm, static_cast<int>((due_us - us + 999) / 1000))) return code;
  }
  g_clock.now(&st->time);
  return ERR_NONE;
}

// The area the frames cover without layers: the frame's box at the anchored
// position, or the box the transform turns it into.
ErrorCode place_without_layers(PlayAnimState* st)
{
  const TransformRecord& t = st->transform;
  const int sw = st->anim->source_width, sh = st->anim->source_height;
  int x = shift_by_anchor(st->resolved_x, sw, t.anchorx, -1), y = shift_by_anchor(st->resolved_y, sh, t.anchory, -1);
  int w = sw, h = sh;
  if (!is_identity(t.matrix)) {
    st->transformed = 1;
    transformed_size(&t, sw, sh, &w, &h);
    transform_bounds(x, y, sw, sh, t.anchorx, t.anchory, t.matrix, &x, &y, nullptr, nullptr);
  }
  st->resolved_x = x, st->resolved_y = y;
  st->frame_width = w, st->frame_height = h;
  return play_anim_save_background(st, x, y, w, h);
}

// With layers: frame 1 becomes the anim's layer on the current picture.
ErrorCode place_on_layers(PlayAnimState* st)
{
  if (!g_layer_frame) return ERR_UNIMPLCMD;
  BlitRequest r;
  r.kind = OBJ_ANIM;
  r.ref = st->ref;
  r.frame = 0;
  r.x = st->x;
  r.y = st->y;
  r.option_arg = st->option_arg;
  pmLayer* layer = nullptr;
  r.layer_out = &layer;
  if (ErrorCode code = blit_object(st->vm, r)) return code;
  st->layer = layer;
  st->layer_position = layer ? layer_position(layer) : 0;
  return ERR_NONE;
}

// The size the background was saved at is gone: an unscaled display
// without layers saves it anew for the same area.
bool picture_resized(const PlayAnimState* st)
{
  const BgPicRecord* p = current_bgpic();
  const DisplayRecord* d = display_current();
  if (st->on_layers || !p || (d && display_scaled(d))) return false;
  return p->width != st->picture_width || p->height != st->picture_height;
}

ErrorCode run_synchronously(VmState* s, PlayAnimState* st)
{
  for (int finished = 0; !finished;) {
    ErrorCode stop = ERR_NONE;
    if (poll_system_events(s, 0, &stop)) return stop;
    if (picture_resized(st))
      if (ErrorCode code = play_anim_save_background(st, st->resolved_x, st->resolved_y, st->frame_width,
                                                     st->frame_height))
        return code;
    if (ErrorCode code = play_anim_step(st, &finished)) return code;
    vwait_current_display(s, 0);
  }
  return ERR_NONE;
}

PlayAnimState* as_state(void* user) { return static_cast<PlayAnimState*>(user); }
ErrorCode async_step(void* user, int* finished) { return play_anim_step(as_state(user), finished); }
void async_free(void* user, int) { play_anim_free(as_state(user)); }
int async_event(int code, void* argument, void* user) { return play_anim_event(code, argument, as_state(user)); }

// The layer system links a replacing layer in at the replaced one's
// position, right in front of it.
pmLayer* replacing_layer(const pmLayer* replaced)
{
  const int at = layer_position(replaced);
  return at > 1 ? layer_by_index(current_bgpic(), at - 1) : nullptr;
}

}  // namespace

int32_t play_anim_frame_time(int speed)
{
  switch (speed) {
    case PLAYANIM_NORMALSPEED: speed = 3; break;
    case PLAYANIM_FASTSPEED: speed = 0; break;
    case PLAYANIM_SLOWSPEED: speed = 8; break;
    case PLAYANIM_DEFAULTSPEED: return PLAYANIM_DEFAULTSPEED;
    default: break;
  }
  if (speed < 0) speed = 0;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{speed} * 20, INT32_MAX));
}

void play_anim_set_clock(const PlayAnimClock* clock) { g_clock = clock ? *clock : kRealClock; }

void play_anim_set_layer_frame(PlayAnimLayerFrame set_frame) { g_layer_frame = set_frame; }

PlayAnimState* play_anim_state_new(VmState* s, AnimRecord* anim)
{
  auto* st = static_cast<PlayAnimState*>(mem_alloc(sizeof(PlayAnimState), 1));
  if (!st) return nullptr;
  st->vm = s;
  st->anim = anim;
  st->ref = anim->header.ref;
  st->use_count = &anim->use_count;
  anim->use_count++;
  return st;
}

void play_anim_free(PlayAnimState* st)
{
  if (!st) return;
  if (st->use_count) --*st->use_count;
  bitmap_free(st->work);
  bitmap_free(st->saved);
  mem_free(st);
}

ErrorCode play_anim_save_background(PlayAnimState* st, int x, int y, int width, int height)
{
  const BgPicRecord* p = current_bgpic();
  const DisplayRecord* d = display_current();
  const BitmapHandle* back = d && &d->output == output_current() ? d->base_buffer : nullptr;
  // The picture's size bounds the area; the buffer's too, should it lag behind.
  int64_t right = p ? p->width : 0, bottom = p ? p->height : 0;
  if (back) right = std::min<int64_t>(right, back->width), bottom = std::min<int64_t>(bottom, back->height);
  right = std::min(right, int64_t{x} + width);
  bottom = std::min(bottom, int64_t{y} + height);
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  if (width < 1 || height < 1 || right <= left || bottom <= top) return ERR_WRONGUSAGE;
  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  BitmapHandle* work = bitmap_new(w, h, 0, nullptr);
  BitmapHandle* saved = bitmap_new(w, h, 0, nullptr);
  if (!work || !saved) {
    bitmap_free(work);
    bitmap_free(saved);
    return ERR_BITMAP;
  }
  if (back) bitmap_blit(back, static_cast<int>(left), static_cast<int>(top), saved, 0, 0, w, h);
  bitmap_free(st->work);
  bitmap_free(st->saved);
  st->work = work, st->saved = saved;
  st->clip_x = static_cast<int>(left), st->clip_y = static_cast<int>(top);
  st->clip_width = w, st->clip_height = h;
  st->offset_x = static_cast<int>(left - x), st->offset_y = static_cast<int>(top - y);
  st->picture_width = p->width, st->picture_height = p->height;
  return ERR_NONE;
}

ErrorCode play_anim_step(PlayAnimState* st, int* finished)
{
  *finished = 0;
  if (st->frame > st->anim->frame_count) {
    *finished = 1;
    return ERR_NONE;
  }
  if (st->async) {
    TimeValue now{};
    g_clock.now(&now);
    if (timeval_cmp(&st->time, &now) >= 0) return ERR_NONE;
    st->time = now;
  }
  ErrorCode code = st->on_layers ? show_layer_frame(st, finished) : draw_frame(st);
  if (code || *finished) return code;
  if ((code = keep_frame_time(st, frame_time_of(st))) != ERR_NONE) return code;
  if (++st->frame > st->anim->frame_count) {
    if (st->loop == st->times) {
      *finished = 1;
    } else {
      st->frame = 1;
      if (st->loop < INT32_MAX) st->loop++;
    }
  }
  return ERR_NONE;
}

int play_anim_event(int code, void* argument, PlayAnimState* st)
{
  if (code == ADEV_LAYER_REPLACED && st->layer && argument == st->layer)
    st->layer = replacing_layer(st->layer);
  else if (code == ADEV_LAYER && argument)
    *static_cast<void**>(argument) = st->layer;
  return 0;
}

int play_anim(VmState* s, PlayAnimState* state)
{
  PlayAnimStatePtr st(state);
  st->speed = play_anim_frame_time(st->speed);
  const TransformRecord& t = st->transform;
  st->resolved_x = resolve_x_coordinate(st->x, st->anim->source_width, 0, t.anchorx);
  st->resolved_y = resolve_y_coordinate(st->y, st->anim->source_height, 0, t.anchory);
  st->frame = st->loop = 1;
  st->on_layers = output_current()->layers_on;
  if (ErrorCode code = st->on_layers ? place_on_layers(st.get()) : place_without_layers(st.get())) return code;
  g_clock.now(&st->time);
  if (!st->async) return run_synchronously(s, st.get());
  AsyncDraw* drawing = nullptr;
  if (ErrorCode code = async_draw_register(ADF_ANIM, async_step, nullptr, async_free, async_event, st.get(), &drawing))
    return code;
  st.release();
  return push_object_ref(s, drawing->header.ref);
}
