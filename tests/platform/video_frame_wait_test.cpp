// The video engine's frame wait: the frame event, the thread's stop, or the
// time running out.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/thread.h"
#include "platform/video_frame_wait.h"
#include "platform/worker.h"

namespace {

struct Waiter {
  PlatformEvent* frame;
  std::atomic<int> result{-1};
};

void wait_body(WorkerThread* w)
{
  auto* waiter = static_cast<Waiter*>(w->data);
  worker_thread_make_stop_event(w);
  worker_thread_signal_ready(w);
  waiter->result = video_frame_wait(video_frame_wait_open(), 60000, waiter->frame, w);
  worker_thread_exit(w, 0);
}

TEST(VideoFrameWait, TheFrameTheStopOrTheTime)
{
  EXPECT_EQ(video_frame_wait_open(), 1);
  EXPECT_EQ(video_engine_audio_ready(nullptr, nullptr), 0);
  Waiter waiter{event_create()};
  ASSERT_NE(waiter.frame, nullptr);
  event_signal(waiter.frame);
  EXPECT_EQ(video_frame_wait(1, 60000, waiter.frame, nullptr), 2);
  EXPECT_EQ(video_frame_wait(1, 20, waiter.frame, nullptr), 0);
  WorkerThread* w = worker_thread_start("frame-wait", wait_body, &waiter);
  ASSERT_NE(w, nullptr);
  worker_thread_stop(w);  // the wait ends long before its minute
  EXPECT_EQ(waiter.result.load(), 1);
  event_destroy(waiter.frame);
}

}  // namespace
