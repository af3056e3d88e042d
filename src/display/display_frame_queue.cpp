/*
 * Holds, for each display, a linked list of video frames waiting to be drawn, and draws it on
 * request. display_queue_frame links an entry in under the display's frame_queue_lock and then
 * wakes the script side; the flush detaches the whole list under that lock and draws with the lock
 * released, so drawing does not hold up the threads that queue. An entry owns its bitmap until the
 * entry is freed or the playback record takes the bitmap over. Removing and retargeting work on
 * the waiting list alone and do not reach entries a flush has already detached.
 */
#include "display/display_frame_queue.h"

#include <mutex>

#include "core/events/event_hooks.h"
#include "core/events/line_hook.h"
#include "base/mem.h"
#include "display/display_client.h"
#include "display/display_adapter_ops.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/flags.h"
#include "display/display_record.h"
#include "pixel/kernels/clip_blit_rect.h"

namespace {

void entry_free(FrameQueueEntry* e)
{
  bitmap_free(e->frame);
  mem_free(e);
}

void entries_free(FrameQueueEntry* e)
{
  while (e) {
    FrameQueueEntry* next = e->next;
    entry_free(e);
    e = next;
  }
}

// The part of the display a directly drawn frame may cover: the display less
// its bars, or the whole window where the window layer stretches the picture.
void picture_area(const DisplayRecord* d, int* w, int* h)
{
  *w = d->ev.width;
  *h = d->ev.height;
  if (d->autoscale && d->scale_width && d->scale_height) return;
  *w -= d->letterbox_left + d->letterbox_right;
  *h -= d->letterbox_top + d->letterbox_bottom;
}

ErrorCode blit_clipped(DisplayRecord* d, const BitmapHandle* frame, const FrameQueueEntry& e)
{
  int area_w = 0, area_h = 0;
  picture_area(d, &area_w, &area_h);
  int sx = 0, sy = 0, x = e.x, y = e.y, w = e.width, h = e.height;
  const int fw = frame ? frame->width : 0, fh = frame ? frame->height : 0;
  // The 0x20 in 0x1020 is also DBLIT_NO_VIDEO_MASK, so hooks get this frame without a mask of the
  // videos; 0x1000 asks for the display's own scaling.
  if (clip_blit_rect(nullptr, &sx, &sy, &x, &y, &w, &h, fw, fh, area_w, area_h, 0))
    display_blit(frame, sx, sy, d, x, y, w, h, 0, 0, 0x1020, nullptr, nullptr);
  return ERR_NONE;
}

// Under a display adapter the video's playback record keeps the frame for
// its sprite-list entry; an autoscaled display with a scale size shows it by
// composing the rectangle again.
ErrorCode draw_frame(VmState* vm, DisplayRecord* d, FrameQueueEntry& e)
{
  const DisplayClient& c = display_client();
  if (e.layer)
    return c.layer_show_frame ? c.layer_show_frame(vm, d, e.layer, e.frame, e.x, e.y, e.width, e.height) : ERR_NONE;
  if (display_adapter_active() && c.video_adapter_frame) {
    BitmapHandle* frame = e.frame;
    BitmapHandle* unused = c.video_adapter_frame(e.playback, frame, e.x, e.y, e.width, e.height);
    // Getting the same frame back means the record did not take it: the entry keeps it and the
    // last line draws it. Any other result is a bitmap the record gave up, which is freed here.
    if (unused != frame) {
      bitmap_free(unused);
      e.frame = nullptr;  // the record's now
      if (d->autoscale && d->scale_width && d->scale_height && c.compose_rect) {
        ErrorCode code = c.compose_rect(vm, d, e.x, e.y, e.width, e.height, 32);
        if (!code && d->work_buffer)
          display_present_rect(d->work_buffer, e.x, e.y, d, e.x, e.y, e.width, e.height, DREFRESH_SCALE);
        return code;
      }
      return blit_clipped(d, frame, e);
    }
  }
  return blit_clipped(d, e.frame, e);
}

}  // namespace

ErrorCode display_queue_frame(DisplayRecord* d, void* playback, BitmapHandle* frame, int x, int y, int width,
                              int height, void* layer, SpriteListEntry* sprite)
{
  auto* e = static_cast<FrameQueueEntry*>(mem_alloc(sizeof(FrameQueueEntry), 1));
  // The frame belongs to this function from the call on, so failures free it too; a missing
  // display or lock also reports ERR_MEM.
  if (!e || !d || !d->frame_queue_lock) {
    bitmap_free(frame);
    mem_free(e);
    return ERR_MEM;
  }
  *e = FrameQueueEntry{nullptr, playback, frame, x, y, width, height, layer, sprite};
  FrameQueueEntry* older = nullptr;
  {
    std::lock_guard<std::mutex> hold(*d->frame_queue_lock);
    // at ends on the link to the replaced entry or on the final NULL link, so one store serves
    // both cases: with A, B, C waiting, a new frame matching B gives A, new, C, and one matching
    // none goes after C.
    FrameQueueEntry** at = &d->frame_queue;
    for (; *at; at = &(*at)->next) {
      if ((*at)->playback == playback && (*at)->layer == layer) {
        // The newer frame takes the older one's place in the order.
        older = *at;
        e->next = older->next;
        break;
      }
    }
    *at = e;
  }
  if (older) entry_free(older);
  // A running script drains the queue at its next line, a waiting one
  // once its wait wakes.
  line_hook_mark_pending();
  event_loop_wake();
  return ERR_NONE;
}

ErrorCode display_flush_frame_queue(VmState* vm, DisplayRecord* d)
{
  if (!d->frame_queue_lock) return ERR_NONE;
  FrameQueueEntry* taken;
  {
    std::lock_guard<std::mutex> hold(*d->frame_queue_lock);
    taken = d->frame_queue;
    // Frames queued from here on start a new list and wait for the next flush.
    d->frame_queue = nullptr;
  }
  ErrorCode code = ERR_NONE;
  for (FrameQueueEntry* e = taken; e && !code; e = taken) {
    // taken moves on before the drawing, so after a failure it heads just the undrawn rest, freed
    // below.
    taken = e->next;
    code = draw_frame(vm, d, *e);
    entry_free(e);
  }
  entries_free(taken);
  return code;
}

ErrorCode displays_flush_frame_queues(VmState* vm)
{
  for (DisplayRecord* d = display_first(); d; d = display_next(d)) {
    if (ErrorCode code = display_flush_frame_queue(vm, d)) return code;
  }
  return ERR_NONE;
}

void display_frame_queue_remove(DisplayRecord* d, void* playback)
{
  if (!d || !d->frame_queue_lock) return;
  FrameQueueEntry* removed = nullptr;
  {
    std::lock_guard<std::mutex> hold(*d->frame_queue_lock);
    for (FrameQueueEntry** at = &d->frame_queue; *at;) {
      FrameQueueEntry* e = *at;
      if (e->playback != playback) {
        at = &e->next;
        continue;
      }
      *at = e->next;
      // The next field is reused to chain the removed entries, so it may change only after the
      // list has been linked past e.
      e->next = removed;
      removed = e;
    }
  }
  entries_free(removed);
}

void display_frame_queue_retarget(DisplayRecord* d, const void* old_layer, void* new_layer)
{
  // NULL as the layer marks frames drawn directly on the display; without this test they would all
  // be moved to new_layer.
  if (!d || !d->frame_queue_lock || !old_layer) return;
  std::lock_guard<std::mutex> hold(*d->frame_queue_lock);
  for (FrameQueueEntry* e = d->frame_queue; e; e = e->next)
    if (e->layer == old_layer) e->layer = new_layer;
}

void display_frame_queue_free(DisplayRecord* d)
{
  FrameQueueEntry* taken = nullptr;
  if (d->frame_queue_lock) {
    std::lock_guard<std::mutex> hold(*d->frame_queue_lock);
    taken = d->frame_queue;
  } else {
    taken = d->frame_queue;
  }
  d->frame_queue = nullptr;
  entries_free(taken);
}
