// A queue of decoder packets between the engine's decoder thread and one
// consumer (the video server or the audio feed). A node without a packet is
// a flush marker: the consumer forgets its decoder state there.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "media/video/engine/video_decoder.h"

struct Lock;
struct PlatformEvent;
struct WorkerThread;

// Holds a platform lock for a scope.
class LockHold {
 public:
  explicit LockHold(Lock* lock);
  ~LockHold();
  LockHold(const LockHold&) = delete;
  LockHold& operator=(const LockHold&) = delete;

 private:
  Lock* lock_;
};

struct EnginePacketNode {
  EnginePacketNode* next;
  void* packet;  // NULL: a flush marker
  int32_t size;
  double time;
};

struct EnginePacketQueue {
  EnginePacketNode* head = nullptr;
  EnginePacketNode* tail = nullptr;
  int32_t total = 0;  // bytes
  Lock* lock = nullptr;
  PlatformEvent* wake = nullptr;  // the consumer's, made at its start
  int32_t end = 0;
};

// Clears the queue and the event reference; the lock is made once
// (ERR_SEMAPHORE).
ErrorCode packet_queue_init(EnginePacketQueue* q);
// ERR_MEM when no node can be made (the packet is then the caller's).
ErrorCode packet_queue_put(EnginePacketQueue* q, void* packet, int32_t size, double time);
// Waits (lock released) until a node is there, the queue ended (1 with
// *node NULL), the thread is asked to stop (-1) or, with a timeout_ms of 0
// or more, that time ran out (2). 0 with the node taken.
int packet_queue_get(EnginePacketQueue* q, WorkerThread* thread, int timeout_ms, EnginePacketNode** node);
void packet_queue_flush(EnginePacketQueue* q, const VideoDecoder* decoder);
int32_t packet_queue_bytes(EnginePacketQueue* q);
bool packet_queue_empty(EnginePacketQueue* q);
void packet_queue_set_end(EnginePacketQueue* q);
void packet_queue_signal(EnginePacketQueue* q);
void packet_queue_destroy(EnginePacketQueue* q, const VideoDecoder* decoder);
