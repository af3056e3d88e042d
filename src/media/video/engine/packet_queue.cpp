/*
 * A linked list, first in and first out, under one lock. A put appends a node and sets the wake
 * event; a get unlinks the head, and the node and its packet then belong to the caller. The end
 * mark is kept apart from the nodes, and a flush clears both. Init must come first, since it makes
 * the lock the other calls take.
 */
#include "media/video/engine/packet_queue.h"

#include "base/mem.h"
#include "platform/video_frame_wait.h"
#include "platform/worker.h"

LockHold::LockHold(Lock* lock) : lock_(lock) { obtain_lock(lock_); }
LockHold::~LockHold() { release_lock(lock_); }

ErrorCode packet_queue_init(EnginePacketQueue* q)
{
  // Nodes still linked are dropped here, not freed, so a queue that holds any needs a flush first.
  q->head = q->tail = nullptr;
  q->total = 0;
  q->end = 0;
  q->wake = nullptr;
  if (!q->lock && !(q->lock = create_lock())) return ERR_SEMAPHORE;
  return ERR_NONE;
}

ErrorCode packet_queue_put(EnginePacketQueue* q, void* packet, int32_t size, double time)
{
  auto* n = static_cast<EnginePacketNode*>(mem_alloc(sizeof(EnginePacketNode), 0));
  if (!n) return ERR_MEM;
  *n = EnginePacketNode{nullptr, packet, size, time};
  // The node is allocated before the lock is taken, which keeps the locked part down to the
  // linking.
  LockHold hold(q->lock);
  if (q->tail) q->tail->next = n;
  else q->head = n;
  q->tail = n;
  q->total += size;
  if (q->wake) set_event_handle(q->wake);
  return ERR_NONE;
}

int packet_queue_get(EnginePacketQueue* q, WorkerThread* thread, int timeout_ms, EnginePacketNode** node)
{
  *node = nullptr;
  LockHold hold(q->lock);
  for (;;) {
    // Tested before the head, so a stop request wins over packets still queued.
    if (worker_thread_should_stop(thread)) return -1;
    if (EnginePacketNode* n = q->head) {
      q->head = n->next;
      if (!q->head) q->tail = nullptr;
      q->total -= n->size;
      *node = n;
      return 0;
    }
    // Reached only with an empty list, so everything queued before the end is delivered first.
    if (q->end) return 1;
    if (timeout_ms < 0) {
      if (worker_thread_wait_event(q->wake, q->lock, thread) < 0) return -1;
      continue;
    }
    // The event keeps a signal given meanwhile, so none is lost unlocked.
    release_lock(q->lock);
    // Any other result loops to look at the list again, and the next wait gets the full timeout_ms
    // anew.
    const int woke = video_frame_wait(video_frame_wait_open(), timeout_ms, q->wake, thread);
    obtain_lock(q->lock);
    if (woke == 1) return -1;
    if (woke == 0) return 2;
  }
}

void packet_queue_flush(EnginePacketQueue* q, const VideoDecoder* decoder)
{
  // No lock means never initialised or already destroyed, which lets destroy run in either state.
  if (!q->lock) return;
  EnginePacketNode* n;
  {
    LockHold hold(q->lock);
    // The list is detached under the lock and freed after it, so the decoder's free call never
    // runs with the lock held.
    n = q->head;
    q->head = q->tail = nullptr;
    q->total = 0;
    q->end = 0;
  }
  while (n) {
    EnginePacketNode* next = n->next;
    vdec_free_packet(decoder, n->packet);
    mem_free(n);
    n = next;
  }
}

int32_t packet_queue_bytes(EnginePacketQueue* q)
{
  LockHold hold(q->lock);
  return q->total;
}

bool packet_queue_empty(EnginePacketQueue* q)
{
  LockHold hold(q->lock);
  return !q->head;
}

void packet_queue_set_end(EnginePacketQueue* q)
{
  LockHold hold(q->lock);
  // Sets no event: a consumer already waiting sees the end only once something wakes it, such as
  // packet_queue_signal.
  q->end = 1;
}

void packet_queue_signal(EnginePacketQueue* q)
{
  LockHold hold(q->lock);
  if (q->wake) set_event_handle(q->wake);
}

void packet_queue_destroy(EnginePacketQueue* q, const VideoDecoder* decoder)
{
  packet_queue_flush(q, decoder);
  if (q->lock) destroy_lock(q->lock);
  q->lock = nullptr;
}
