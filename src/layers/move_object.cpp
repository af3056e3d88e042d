// The move engine: set-up, the three ways of running, one step and the
// release. Without layers a move rebuilds the union of the object's old and
// new box from a saved background in its own work bitmap and sends that
// rectangle through the central blit; with layers it moves a layer.
#include "layers/move_object.h"

#include <algorithm>
#include <cstring>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/events/event_dispatcher.h"
#include "display/async_draw.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/safe_blit.h"
#include "display/vwait.h"
#include "layers/blit_object.h"
#include "layers/brush_store.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_rect.h"
#include "layers/layer_style.h"
#include "layers/move_object_kinds.h"
#include "layers/output_select.h"
#include "layers/sprite_list.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "platform/clock.h"
#include "text/text_objects.h"

namespace {

// Carries one object from start to end. set_up locks it and resolves its coordinates,
// move_path_setup plans the way, and show_start places it or makes the buffers. After that the
// same move_step is repeated by run_blocking, by the asynchronous drawing through async_step, or
// by a transition through the installed step. A step advances the path, draws, then advances the
// frame, in that order, since drawing needs both the new and the previous position. MoveState
// carries everything between steps, and move_state_free undoes it; g_clock is the one thing all
// moves share.
void real_wait(VmState* vm) { vwait_current_display(vm, 0); }
const MoveClock kRealClock = {current_time_sec_usec, real_wait};
MoveClock g_clock = kRealClock;

int32_t clamp_int(int64_t v) { return clamp_i32(v); }

// The display-state refusals of the move commands.
ErrorCode check_output(const DisplayRecord* d, int kind)
{
  const OutputState& o = d->output;
  const int device = o.device.kind;
  if (device == OBJ_BGPIC) return ERR_SELECTBG;
  // While drawing goes to a selected object the refusal names that selection. The double buffer
  // and anim cases are tested before the brush error, which serves for whatever is left.
  if (output_kind_is_selection(device)) {
    if (device == OBJ_MASK) return ERR_SELECTMASK;
    if (device == OBJ_ALPHACHANNEL) return ERR_SELECTALPHACHANNEL;
    if (o.dbuf_active) return ERR_ENDDOUBLEBUFFER;
    if (o.current_bgpic && o.current_bgpic->proxy_kind == OBJ_ANIM) return ERR_SELECTANIM;
    return ERR_SELECTBRUSH;
  }
  if (d->refresh_held) return ERR_BEGINREFRESH;
  // Sprites are refused even with layers switched off, as long as the picture still has some.
  if (kind == OBJ_SPRITE && (o.layers_on || (o.bgpic && layer_count(o.bgpic) > 0))) return ERR_LAYERSOFF;
  return ERR_NONE;
}

// The kind is tested as well as the pointer: a transition may hand in a layer under OBJ_NOOBJECT,
// and its coordinates then resolve with anchor 0.
double anchor_of(const MoveState* m, bool y)
{
  if (m->kind != OBJ_LAYER || !m->layer) return 0;
  return y ? m->layer->anchor_y : m->layer->anchor_x;
}

// Needs the width and height that acquire filled in, so set_up calls it last. Afterwards the four
// values are plain coordinates that can be compared and subtracted.
void resolve_positions(MoveState* m)
{
  const double ax = anchor_of(m, false), ay = anchor_of(m, true);
  m->x1 = resolve_x_coordinate(m->x1, m->width, 0, ax);
  m->x2 = resolve_x_coordinate(m->x2, m->width, 0, ax);
  m->y1 = resolve_y_coordinate(m->y1, m->height, 0, ay);
  m->y2 = resolve_y_coordinate(m->y2, m->height, 0, ay);
}

// Tests the pointer, not the kind: a brush, anim or text object also moves as a layer once
// find_or_add_layer has given it one.
bool moves_a_layer(const MoveState* m) { return m->layer != nullptr; }

// The first layer from the back that shows the object, else a new one in
// front showing it at the start.
ErrorCode find_or_add_layer(MoveState* m, DisplayRecord* d)
{
  BgPicRecord* p = d->output.bgpic;
  int position = 1;
  for (pmLayer* l = layer_first(p); l; l = layer_next(l), position++) {
    // The kind must match too, because the object reference alone does not tell a brush from an
    // anim with the same number.
    if (static_cast<int>(l->kind) == m->kind && object_ref_equal(l->object, m->object)) {
      m->layer = l;
      m->layer_position = position;
      return ERR_NONE;
    }
  }
  // move_path_setup has already run, so x and y hold the resolved start.
  const int x = clamp_int(m->x), y = clamp_int(m->y);
  pmLayer* added = nullptr;
  if (m->kind == OBJ_BRUSH) {
    if (ErrorCode code = add_bitmap_layer(m->vm, OBJ_BRUSH, m->object, 0, 0, x, y, m->width, m->height, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, -1, 0, &added))
      return code;
    if (ErrorCode code = layer_show_added(m->vm, added)) return code;
  } else if (m->kind == OBJ_ANIM) {
    BlitRequest r;
    r.kind = OBJ_ANIM;
    r.ref = m->object;
    r.x = x;
    r.y = y;
    r.layer_out = &added;
    if (ErrorCode code = blit_object(m->vm, r)) return code;
  } else if (m->kind == OBJ_TEXTOBJECT) {
    void* out = nullptr;
    if (ErrorCode code = textobject_layer_add(m->vm, m->object, x, y, nullptr, nullptr, -1, 0, &out)) return code;
    added = static_cast<pmLayer*>(out);
  }
  // If no record was handed back, the frontmost layer is taken as the new one; the position is the
  // layer count for the same reason.
  m->layer = added ? added : layer_by_index(p, layer_count(p));
  m->layer_position = layer_count(p);
  return ERR_NONE;
}

// The two bitmaps of a move without layers, the saved one holding what
// the display shows without the object.
ErrorCode make_buffers(MoveState* m, const DisplayRecord* d)
{
  // run_blocking calls this again when the picture changes size, so an earlier pair is released
  // first.
  bitmap_free(m->work);
  bitmap_free(m->saved);
  m->work = m->saved = nullptr;
  const BgPicRecord* p = d->output.bgpic;
  m->picture_width = p ? p->cur_width : 0;
  m->picture_height = p ? p->cur_height : 0;
  // Without a picture both sizes are 0; the bitmaps are then made 1 by 1.
  const int w = std::max(1, m->picture_width), h = std::max(1, m->picture_height);
  m->work = bitmap_new(w, h, 0, nullptr);
  m->saved = bitmap_new(w, h, 0, nullptr);
  // If just one bitmap was made it stays in the state, where move_state_free finds it.
  if (!m->work || !m->saved) return ERR_BITMAP;
  if (d->base_buffer) {
    bitmap_blit(d->base_buffer, 0, 0, m->saved, 0, 0, w, h);
    bitmap_blit(d->base_buffer, 0, 0, m->work, 0, 0, w, h);
  }
  // The fresh buffers do not contain the object, so the next step has no old box to erase.
  m->drawn = 0;
  return ERR_NONE;
}

void drop_frame(MoveState* m)
{
  // Borrowed pixels belong to the brush, text object, anim or caller and must not be freed here.
  // For anims the pointers are cleared in either case, which makes frame_pixels fetch the current
  // frame again.
  if (m->owns_frame) {
    bitmap_free(m->bitmap);
    plane_free(m->mask);
    plane_free(m->alpha);
  }
  if (m->kind == OBJ_ANIM) m->bitmap = m->mask = m->alpha = nullptr;
  m->owns_frame = 0;
}

ErrorCode frame_pixels(MoveState* m)
{
  // A bitmap already present is the current frame; it is kept over the steps until advance_frame
  // drops it.
  if (m->kind != OBJ_ANIM || m->bitmap) return ERR_NONE;
  auto* a = static_cast<AnimRecord*>(m->anim);
  if (ErrorCode code = get_anim_frame(a, m->frame, 0, 0, &m->bitmap, &m->mask, &m->alpha)) return code;
  m->owns_frame = a->from_disk ? 1 : 0;
  return ERR_NONE;
}

// One step drawn without layers: the union of the old and the new box
// rebuilt in the work bitmap and sent to the display.
ErrorCode draw_bare(MoveState* m)
{
  if (ErrorCode code = frame_pixels(m)) return code;
  DisplayRecord* d = m->display;
  const LayerRect box{clamp_int(m->x + m->offset_x), clamp_int(m->y + m->offset_y), m->width, m->height};
  const LayerRect old{clamp_int(m->prev_x + m->offset_x), clamp_int(m->prev_y + m->offset_y), m->width, m->height};
  const int w = m->work->width, h = m->work->height;
  // Covers both boxes, so that one blit erases the old image and shows the new one. A 20 pixel
  // wide object going from x 0 to x 10 gives an area from 0 with width 30. On the first step the
  // new box is enough.
  const LayerRect area = rect_clip_to(w, h, m->drawn ? rect_union(old, box) : box);
  m->drawn = 1;
  if (area.empty()) return ERR_NONE;
  // Restoring the background over the whole area removes the object at its old place; this has to
  // come before the object is drawn.
  bitmap_blit_direct(m->saved, area.x, area.y, m->work, area.x, area.y, area.width, area.height);
  const LayerRect shown = rect_clip_to(w, h, box);
  if (!shown.empty() && m->bitmap) {
    // Skips the part of the object cut off at the left or top: with box.x at -5, shown.x is 0 and
    // sx is 5.
    const int sx = shown.x - box.x, sy = shown.y - box.y;
    if (m->mask)
      bitmap_blit_masked(m->bitmap, sx, sy, m->work, shown.x, shown.y, shown.width, shown.height, m->mask);
    else if (m->alpha)
      bitmap_alpha_blit(m->bitmap, sx, sy, m->work, shown.x, shown.y, shown.width, shown.height, m->alpha);
    else
      bitmap_blit_direct(m->bitmap, sx, sy, m->work, shown.x, shown.y, shown.width, shown.height);
  }
  int flags = SBLIT_BACK_BUFFER;
  if (m->flags & MOVE_BGPIC_MODE) flags |= SBLIT_PRESENT;
  const BgPicRecord* p = d ? d->output.bgpic : nullptr;
  return safe_blit(m->vm, m->work, area.x, area.y, nullptr, area.x, area.y, area.width, area.height, w, h, w, h, flags,
                   nullptr, nullptr, p ? p->clip_region : nullptr);
}

ErrorCode draw_step(MoveState* m)
{
  const int x = clamp_int(m->x), y = clamp_int(m->y);
  // Frames count from 0 in the state but from 1 for sprite_show.
  if (m->kind == OBJ_SPRITE) return sprite_show(m->vm, m->object, x, y, m->frame + 1);
  if (moves_a_layer(m)) {
    move_layer(m->vm, m->layer, -1, -1, x, y, 0, 0, nullptr);
    return ERR_NONE;
  }
  return draw_bare(m);
}

void schedule_frame(MoveState* m, const TimeValue& now)
{
  int ms = m->anim_speed;
  // Own delays come from the anim's current frame; other kinds get 60 milliseconds.
  if (ms == MOVE_OWN_DELAYS)
    ms = m->kind == OBJ_ANIM ? anim_frame_delay(static_cast<AnimRecord*>(m->anim), m->frame) : 60;
  m->next_frame = now;
  // Splits milliseconds into seconds and microseconds: 1250 becomes 1 and 250000.
  const TimeValue add{static_cast<uint32_t>(ms / 1000), static_cast<uint32_t>(ms % 1000) * 1000};
  timeval_add(&m->next_frame, &add);
}

ErrorCode advance_frame(MoveState* m)
{
  // Kinds that set no frame count leave it at 0 and end here too.
  if (m->frame_count <= 1) return ERR_NONE;
  TimeValue now{};
  g_clock.now(&now);
  if (timeval_cmp(&now, &m->next_frame) < 0) return ERR_NONE;
  m->frame = (m->frame + 1) % m->frame_count;
  // The next change is timed from now, not from the missed time, so a slow display delays frames
  // and does not skip them.
  schedule_frame(m, now);
  if (m->kind == OBJ_ANIM && moves_a_layer(m)) {
    if (ErrorCode code = set_layer_pos_frame(m->vm, m->layer, USELAYERPOSITION, USELAYERPOSITION, m->frame + 1, 0))
      return code;
    // Setting the frame can leave another record at this position, so the pointer is read again
    // before the next step uses it.
    if (const DisplayRecord* d = m->display; d && d->output.bgpic)
      if (pmLayer* again = layer_by_index(d->output.bgpic, m->layer_position)) m->layer = again;
  }
  // draw_step has already run, so the new frame's pixels first appear with the next step.
  drop_frame(m);
  return ERR_NONE;
}

// ---- The asynchronous drawing's callbacks ----
ErrorCode async_step(void* user, int* finished) { return move_step(static_cast<MoveState*>(user), finished); }

void async_free(void* user, int)
{
  auto* m = static_cast<MoveState*>(user);
  // A blocking move is freed by move_object_run after run_blocking returns; freeing it here as
  // well would release it twice.
  if (!m->blocking) move_state_free(m);
}

int async_event(int code, void* argument, void* user)
{
  auto* m = static_cast<MoveState*>(user);
  // The state holds a bare pointer to the layer, so it must follow when the record is exchanged. A
  // predecessor that has no predecessor itself is the list's head, not a layer.
  if (code == ADEV_LAYER_REPLACED && m->layer && argument == m->layer) {
    // The new record stands just before the old one in the list.
    ListNode* before = m->layer->links.pred;
    if (before && before->pred) m->layer = as_layer(before);
  } else if (code == ADEV_LAYER) {
    *static_cast<void**>(argument) = m->layer;
  }
  return 0;
}

// Stepped form: the record is the caller's.
ErrorCode stepped_step(MoveState* m, int* done) { return move_step(m, done); }
void stepped_free(MoveState* m, int) { move_state_free(m); }

// The blocking loop: events between steps, a wait after each.
ErrorCode run_blocking(MoveState* m)
{
  AsyncDraw* hold = nullptr;
  // Set before registering, because async_free decides by it whether the state is its own to free.
  m->blocking = 1;
  // Held like an asynchronous drawing, so that handlers can neither free
  // the display nor remove the layer the next step uses.
  if (ErrorCode code = async_draw_register(ADF_MOVEOBJECT, async_step, nullptr, async_free, async_event, m, &hold))
    return code;
  m->hold = hold->header.ref;
  ErrorCode result = ERR_NONE;
  for (;;) {
    ErrorCode stop = ERR_NONE;
    // A nonzero result ends the move where it stands, with whatever code the event handling gave.
    if (poll_system_events(m->vm, 2, &stop)) {
      result = stop;
      break;
    }
    const BgPicRecord* p = m->display->output.bgpic;
    // A handler may have changed the picture's size, and the buffers must match it. Layer and
    // sprite moves use no buffers.
    if (!moves_a_layer(m) && m->kind != OBJ_SPRITE && p &&
        (p->cur_width != m->picture_width || p->cur_height != m->picture_height) && !m->display->autoscale &&
        !m->display->output.layers_on) {
      if ((result = make_buffers(m, m->display))) break;
    }
    int done = 0;
    if ((result = move_step(m, &done))) break;
    // Waits after the last step too, before the loop ends.
    g_clock.wait(m->vm);
    if (done) break;
  }
  // Each way out of the loop passes here, so no callback keeps a pointer to the state that the
  // caller frees next.
  async_draw_unregister(m->vm, m->hold, 0);
  return result;
}

ErrorCode set_up(MoveState* m)
{
  DisplayRecord* d = display_current();
  if (!d) return display_current_required(&d);
  m->display = d;
  if (!m->transition) {
    if (ErrorCode code = check_output(d, m->kind)) return code;
  }
  int speed = 0;
  // A bad speed is refused before acquire, when nothing is locked yet.
  if (ErrorCode code = move_resolve_speed(m->speed, &speed)) return code;
  m->speed = speed;
  m->anim_speed = move_resolve_anim_speed(m->anim_speed);
  const MoveKindOps* ops = move_kind_ops(m->kind);
  if (!ops) return ERR_WRONGUSAGE;
  if (ErrorCode code = ops->acquire(m)) return code;
  resolve_positions(m);
  return ERR_NONE;
}

// Step 8: the object shown at the start (or the buffers made).
ErrorCode show_start(MoveState* m)
{
  DisplayRecord* d = m->display;
  const int x = clamp_int(m->x), y = clamp_int(m->y);
  if (m->kind == OBJ_SPRITE) return sprite_show(m->vm, m->object, x, y, 1);
  // A bare picture stays bare even with layers on, and MoveLayer already has its layer from
  // acquire.
  if (m->kind != OBJ_NOOBJECT && m->kind != OBJ_LAYER && d->output.layers_on) {
    if (ErrorCode code = find_or_add_layer(m, d)) return code;
  }
  if (moves_a_layer(m)) {
    move_layer(m->vm, m->layer, -1, -1, x, y, 0, 0, nullptr);
    return ERR_NONE;
  }
  // Nothing is drawn yet: the object first appears with the first step, already one step along.
  return make_buffers(m, d);
}

}  // namespace

void move_set_clock(const MoveClock* clock) { g_clock = clock ? *clock : kRealClock; }

int move_object_run(MoveState* m)
{
  ErrorCode code = set_up(m);
  // With equal ends there is no direction to plan. A command then succeeds without drawing, and an
  // asynchronous one pushes no handle.
  if (!code && m->x1 == m->x2 && m->y1 == m->y2) {
    if (!m->transition) {
      move_state_free(m);
      return 0;
    }
    // A transition still expects steps, so the start is put 10 pixels up and left: 100, 50 becomes
    // 90, 40.
    m->x1 -= 10;
    m->y1 -= 10;
  }
  if (!code) {
    move_path_setup(m, m->display->output.bgpic ? m->display->output.bgpic->cur_height : 0);
    code = show_start(m);
  }
  if (!code) {
    TimeValue now{};
    g_clock.now(&now);
    schedule_frame(m, now);
  }
  if (code) {
    move_state_free(m);
    return code;
  }
  if (m->transition) {
    m->step = stepped_step;
    m->free = stepped_free;
    return 0;
  }
  if (m->async) {
    AsyncDraw* a = nullptr;
    if ((code = async_draw_register(ADF_MOVEOBJECT, async_step, nullptr, async_free, async_event, m, &a))) {
      move_state_free(m);
      return code;
    }
    // From here the asynchronous drawing owns the state and async_free releases it.
    return push_object_ref(m->vm, a->header.ref);
  }
  code = run_blocking(m);
  move_state_free(m);
  return code;
}

ErrorCode move_step(MoveState* m, int* finished)
{
  if (m->finished) {
    *finished = 1;
    return ERR_NONE;
  }
  // The move draws on its own display, whatever a handler made current.
  DisplayRecord* current = display_current();
  // The previous display is made current again below before an error is returned.
  const bool switched = m->display && current != m->display;
  if (switched) display_set_current(m->display);
  const int done = move_path_advance(m);
  ErrorCode code = draw_step(m);
  if (!code) code = advance_frame(m);
  if (switched) display_set_current(current);
  if (code) return code;
  m->finished = done;
  *finished = done;
  return ERR_NONE;
}

void move_state_free(MoveState* m)
{
  if (!m) return;
  // Also runs after a failed acquire, so each release has to cope with nothing being held.
  if (const MoveKindOps* ops = move_kind_ops(m->kind); ops && ops->release) ops->release(m);
  drop_frame(m);
  bitmap_free(m->work);
  bitmap_free(m->saved);
  // Cleared because a transition's record outlives this call.
  m->work = m->saved = nullptr;
  if (!m->transition) mem_free(m);
}
