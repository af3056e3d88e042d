// The Ctrl+C watch in one process: SIGINT reaches the notify function on the
// watcher thread, CtrlCQuit off makes it do nothing, and stopping the watch
// gives SIGINT its old action back. (A second SIGINT ending the process is checked through
// the player in tests/core/events.)
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/signals.h"

namespace {

std::atomic<int> g_notified{0};
void notify() { g_notified.fetch_add(1); }

bool wait_for_notify(int count)
{
  for (int i = 0; i < 500; i++) {
    if (g_notified.load() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void (*current_action())(int)
{
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  return now.sa_handler;
}

class InterruptWatch : public ::testing::Test {
 protected:
  void SetUp() override
  {
    signal(SIGINT, SIG_DFL);
    g_notified = 0;
    interrupt_watch_enable(1);
  }
  void TearDown() override
  {
    interrupt_watch_stop();
    interrupt_watch_enable(1);
    signal(SIGINT, SIG_DFL);
  }
};

TEST_F(InterruptWatch, SigintOnlyRecordsTheRequestAndNotifiesOnTheWatcher)
{
  ASSERT_EQ(interrupt_watch_start(notify), 1);
  EXPECT_NE(current_action(), SIG_DFL);
  EXPECT_EQ(interrupt_pending(), 0);
  raise(SIGINT);  // the process survives: the handler only records it
  ASSERT_TRUE(wait_for_notify(1));
  EXPECT_EQ(interrupt_pending(), 1);
  EXPECT_EQ(g_notified.load(), 1);
}

TEST_F(InterruptWatch, OnlyStoppingGivesSigintItsOldAction)
{
  struct Case {
    const char* what;
    void (*step)();
    bool handled;  // the watch's handler is in place afterwards
  };
  const Case cases[] = {
      {"started", [] { interrupt_watch_start(notify); }, true},
      {"CtrlCQuit off", [] { interrupt_watch_enable(0); }, true},
      {"CtrlCQuit on again", [] { interrupt_watch_enable(1); }, true},
      {"stopped", [] { interrupt_watch_stop(); }, false},
      {"off while stopped, then started", [] {
         interrupt_watch_enable(0);
         interrupt_watch_start(notify);
       }, true},
      {"stopped again", [] { interrupt_watch_stop(); }, false},
  };
  for (const Case& c : cases) {
    c.step();
    EXPECT_EQ(current_action() != SIG_DFL, c.handled) << c.what;
  }
}

TEST_F(InterruptWatch, WithCtrlCQuitOffSigintDoesNothing)
{
  ASSERT_EQ(interrupt_watch_start(notify), 1);
  interrupt_watch_enable(0);
  for (int i = 0; i < 3; i++) raise(SIGINT);  // not even the second one ends the process
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_notified.load(), 0);
  EXPECT_EQ(interrupt_pending(), 0);
  interrupt_watch_enable(1);
  raise(SIGINT);
  ASSERT_TRUE(wait_for_notify(1));
}

TEST_F(InterruptWatch, AnIgnoredSigintStaysIgnored)
{
  // As for a player started in the background by a shell.
  signal(SIGINT, SIG_IGN);
  ASSERT_EQ(interrupt_watch_start(notify), 1);
  EXPECT_EQ(current_action(), SIG_IGN);
  raise(SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_notified.load(), 0);
  EXPECT_EQ(interrupt_pending(), 0);
  interrupt_watch_stop();
  EXPECT_EQ(current_action(), SIG_IGN);
}

TEST_F(InterruptWatch, RestartingForgetsTheEarlierRequest)
{
  ASSERT_EQ(interrupt_watch_start(notify), 1);
  raise(SIGINT);
  ASSERT_TRUE(wait_for_notify(1));
  interrupt_watch_stop();
  EXPECT_EQ(interrupt_pending(), 0);
  ASSERT_EQ(interrupt_watch_start(notify), 1);
  raise(SIGINT);  // a first request again, not a second one that ends the process
  ASSERT_TRUE(wait_for_notify(2));
}

}  // namespace
