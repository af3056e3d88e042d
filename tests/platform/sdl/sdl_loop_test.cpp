// The loop's SDL side on SDL's dummy video driver: the wait of a pass (SDL's
// while a window exists, ended early by an inbox post; the inbox's without
// one), the pump into the window procedure, SDL's quit event as the quit
// hook, and video that starts only when asked.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/inbox.h"
#include "platform/loop.h"
#include "platform/sdl/sdl_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::vector<Uint32> g_seen;
void procedure(const SDL_Event* e) { g_seen.push_back(e->type); }
std::atomic<int> g_quits{0};
void on_quit() { g_quits.fetch_add(1); }

class SdlLoop : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_init(), ERR_NONE) << platform_last_error();
    g_seen.clear();
    sdl_set_window_procedure(procedure);
    platform_set_quit_hook(on_quit);
  }
  void TearDown() override
  {
    if (window_) {
      SDL_DestroyWindow(window_);
      sdl_window_count_add(-1);
    }
    sdl_set_window_procedure(nullptr);
    platform_set_quit_hook(nullptr);
    platform_shutdown();
  }
  void open_window()
  {
    ASSERT_EQ(platform_subsystem_start(PLATFORM_VIDEO), 1) << platform_last_error();
    window_ = SDL_CreateWindow("loop test", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    sdl_window_count_add(1);
    platform_pump_window_events();  // what creating the window queued
    g_seen.clear();
  }
  // One pass's wait and take, as the main loop makes them.
  static InboxTake pass()
  {
    platform_loop_wait();
    InboxTake t;
    inbox_take(&t);
    platform_pump_window_events();
    return t;
  }

  SDL_Window* window_ = nullptr;
};

TEST_F(SdlLoop, NoVideoUntilAWindowAsksForIt)
{
  EXPECT_FALSE(platform_subsystem_running(PLATFORM_VIDEO));
  EXPECT_EQ(platform_pointer_check(), 0);  // no window: no pointer reading
  inbox_post(INBOX_WAKE);
  pass();
  EXPECT_FALSE(platform_subsystem_running(PLATFORM_VIDEO));
  open_window();
  EXPECT_TRUE(platform_subsystem_running(PLATFORM_VIDEO));
}

TEST_F(SdlLoop, APostEndsTheWindowWaitWellBefore20Ms)
{
  open_window();
  // Without a post the wait runs its 20 ms.
  auto start = Clock::now();
  InboxTake t = pass();
  EXPECT_EQ(t.slots, 0u);
  EXPECT_GE(ms_since(start), 15.0);
  std::vector<double> latencies;
  for (int i = 0; i < 9; i++) {
    Clock::time_point sent;
    std::thread poster([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      sent = Clock::now();
      inbox_post(INBOX_WAKE);
    });
    InboxTake got;
    do got = pass(); while (!(got.slots & (1u << INBOX_WAKE)));
    Clock::time_point seen = Clock::now();
    poster.join();
    latencies.push_back(std::chrono::duration<double, std::milli>(seen - sent).count());
  }
  std::sort(latencies.begin(), latencies.end());
  EXPECT_LT(latencies[latencies.size() / 2], 8.0) << "median of the wake-up's latency";
  EXPECT_TRUE(g_seen.empty()) << "the loop's wake-ups never reach the window procedure";
}

TEST_F(SdlLoop, APostBeforeTheWaitIsNotMissed)
{
  open_window();
  inbox_post(INBOX_REQUEST);
  auto start = Clock::now();
  InboxTake t = pass();
  EXPECT_EQ(t.slots, 1u << INBOX_REQUEST);
  EXPECT_LT(ms_since(start), 15.0);
}

TEST_F(SdlLoop, WithoutAWindowTheInboxWaits)
{
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    inbox_post(INBOX_SCRIPT_END);
  });
  auto start = Clock::now();
  InboxTake t = pass();  // no 20 ms time-out without a window
  poster.join();
  EXPECT_EQ(t.slots, 1u << INBOX_SCRIPT_END);
  EXPECT_GE(ms_since(start), 30.0);
}

TEST_F(SdlLoop, ThePumpFeedsTheWindowProcedureAndTurnsQuitIntoTheHook)
{
  open_window();
  Uint32 mine = SDL_RegisterEvents(1);  // not the loop's own wake-up type
  ASSERT_NE(mine, sdl_wake_event_type());
  SDL_Event e{};
  e.type = mine;
  SDL_PushEvent(&e);
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  g_quits.store(0);
  EXPECT_EQ(platform_pump_window_events(), 2);
  EXPECT_EQ(g_seen, std::vector<Uint32>{mine});
  EXPECT_EQ(g_quits.load(), 1);
  EXPECT_EQ(platform_pump_window_events(), 0);
}

}  // namespace
