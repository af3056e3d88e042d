// Worker threads: the start-up handshake (ready, failed, silent body), the
// sticky stop request, waits that end on their event or on the stop, and the
// re-entrant lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/worker.h"

namespace {

struct Job {
  enum Setup { READY, FAILS, SAYS_NOTHING } setup;
  std::atomic<int> rounds{0};
  std::atomic<int> stop_checks_after_stop{0};
  std::atomic<bool> ended{false};
};

void job_body(WorkerThread* w)
{
  worker_thread_make_stop_event(w);
  auto* job = static_cast<Job*>(w->data);
  if (job->setup == Job::FAILS) {
    worker_thread_exit(w, 1);
    job->ended.store(true);
    return;
  }
  if (job->setup == Job::SAYS_NOTHING) {
    job->ended.store(true);
    return;
  }
  worker_thread_signal_ready(w);
  while (!worker_thread_should_stop(w)) {
    job->rounds.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A second and third look still see the stop: it is not consumed.
  job->stop_checks_after_stop.store(worker_thread_should_stop(w) + worker_thread_should_stop(w));
  job->ended.store(true);
  worker_thread_exit(w, 0);
}

TEST(WorkerThread, StartHandshake)
{
  struct Case {
    const char* name;
    Job::Setup setup;
    bool started;
  };
  const Case cases[] = {
      {"ready", Job::READY, true},
      {"setup fails: joined, no thread", Job::FAILS, false},
      {"body returns without a word", Job::SAYS_NOTHING, false},
  };
  for (const Case& c : cases) {
    Job job;
    job.setup = c.setup;
    WorkerThread* w = worker_thread_start("test job", job_body, &job);
    EXPECT_EQ(w != nullptr, c.started) << c.name;
    if (!w) {
      EXPECT_TRUE(job.ended.load()) << c.name << ": the starter joined the thread";
      continue;
    }
    EXPECT_EQ(w->data, &job);
    while (job.rounds.load() < 3) std::this_thread::yield();
    EXPECT_FALSE(job.ended.load());
    worker_thread_stop(w);
    EXPECT_TRUE(job.ended.load()) << c.name;
    EXPECT_EQ(job.stop_checks_after_stop.load(), 2) << c.name;
  }
}

struct Waiter {
  PlatformEvent* event;
  Lock* lock;
  std::atomic<int> woken{0};
  std::atomic<int> result{1};
  std::atomic<bool> held_lock_after{false};
};

void wait_body(WorkerThread* w)
{
  auto* s = static_cast<Waiter*>(w->data);
  worker_thread_make_stop_event(w);
  worker_thread_signal_ready(w);
  obtain_lock(s->lock);
  int r;
  while ((r = worker_thread_wait_event(s->event, s->lock, w)) == 0) s->woken.fetch_add(1);
  s->result.store(r);
  // The lock is held again when the wait returns.
  s->held_lock_after.store(true);
  release_lock(s->lock);
  // Sticky: one more wait returns at once.
  s->result.store(s->result.load() + worker_thread_wait_event(s->event, nullptr, w));
  worker_thread_exit(w, 0);
}

TEST(WorkerThread, WaitsEndOnTheEventOrTheStop)
{
  Waiter s;
  s.event = create_auto_event();
  s.lock = create_lock();
  ASSERT_NE(s.event, nullptr);
  ASSERT_NE(s.lock, nullptr);
  WorkerThread* w = worker_thread_start("waiter", wait_body, &s);
  ASSERT_NE(w, nullptr);
  set_event_handle(s.event);
  while (s.woken.load() < 1) std::this_thread::yield();
  // The waiter released the lock while it waits: this thread can take it.
  obtain_lock(s.lock);
  release_lock(s.lock);
  worker_thread_stop(w);
  EXPECT_EQ(s.woken.load(), 1);
  EXPECT_EQ(s.result.load(), -2);
  EXPECT_TRUE(s.held_lock_after.load());
  destroy_lock(s.lock);
  close_event_handle(s.event);
}

TEST(Lock, IsReentrantOnItsOwner)
{
  Lock* lock = create_lock();
  ASSERT_NE(lock, nullptr);
  obtain_lock(lock);
  obtain_lock(lock);
  std::atomic<bool> got{false};
  std::thread other([&] {
    obtain_lock(lock);
    got.store(true);
    release_lock(lock);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release_lock(lock);
  EXPECT_FALSE(got.load());  // still held once
  release_lock(lock);
  other.join();
  EXPECT_TRUE(got.load());
  destroy_lock(lock);
}

}  // namespace
