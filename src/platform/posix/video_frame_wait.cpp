/*
 * Waits for a frame event or a thread's stop request and answers 2 for the frame, 1 for the stop,
 * 0 otherwise.
 */
#include "platform/video_frame_wait.h"

#include "platform/worker.h"

int video_engine_audio_ready(void*, void*) { return 0; }

int video_frame_wait_open() { return 1; }

int video_frame_wait(int, int milliseconds, PlatformEvent* frame, WorkerThread* thread)
{
  if (thread && worker_thread_should_stop(thread)) return 1;
  PlatformEvent* events[2] = {frame, thread ? thread->stop_event : nullptr};
  // Without a thread the null second slot is left out of the count.
  switch (event_wait_any(events, thread ? 2 : 1, milliseconds < 0 ? 0 : milliseconds)) {
    case 0: return 2;
    case 1: return 1;
    default: return 0;
  }
}
