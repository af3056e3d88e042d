// The main loop's inbox: slots, channel counts and module flags are taken
// together and cleared; a wait ends on a post from another thread; every
// post pokes (the SDL layer's wake-up).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/inbox.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<int> g_order;  // main thread only: what the handlers saw
void on_channel(int channel, uint32_t count)
{
  g_order.push_back(channel * 100 + static_cast<int>(count));
}
void flag_a() { g_order.push_back(-1); }
void flag_b() { g_order.push_back(-2); }

std::atomic<int> g_pokes{0};
void count_poke() { g_pokes.fetch_add(1); }

class Inbox : public ::testing::Test {
 protected:
  void SetUp() override
  {
    inbox_clear();
    g_order.clear();
  }
  void TearDown() override
  {
    inbox_set_poke(nullptr);
    inbox_set_channel_handler(nullptr);
    inbox_clear();
  }
};

TEST_F(Inbox, ATakeGetsEverySlotOnceAndClearsIt)
{
  inbox_post(INBOX_SCRIPT_END);
  inbox_post(INBOX_WAKE);
  inbox_post(INBOX_WAKE);  // a second wake-up before the pass is the same pass
  inbox_post(INBOX_SLOT_COUNT);  // not a slot: ignored
  EXPECT_TRUE(inbox_pending());
  InboxTake t;
  inbox_take(&t);
  EXPECT_EQ(t.slots, (1u << INBOX_WAKE) | (1u << INBOX_SCRIPT_END));
  EXPECT_FALSE(inbox_pending());
  inbox_take(&t);
  EXPECT_EQ(t.slots, 0u);
}

TEST_F(Inbox, ChannelNotificationsAreCountedNotCoalesced)
{
  inbox_reserve_channels(4);
  inbox_set_channel_handler(on_channel);
  // Two pass ends of channel 1 before the loop looks are two notifications:
  // an auto-reset event would have woken once and lost one.
  inbox_channel_post(1);
  inbox_channel_post(1);
  inbox_channel_post(3);
  inbox_channel_post(9);  // beyond the reserve: the table grows
  inbox_channel_post(-1);
  InboxTake t;
  inbox_take(&t);
  EXPECT_EQ(t.channel_total, 4u);
  inbox_run_handlers(t);
  EXPECT_EQ(g_order, (std::vector<int>{102, 301, 901}));
  g_order.clear();
  inbox_take(&t);
  inbox_run_handlers(t);
  EXPECT_EQ(t.channel_total, 0u);
  EXPECT_TRUE(g_order.empty());
}

TEST_F(Inbox, RegisteredFlagsRunTheirHandlersInOrder)
{
  int a = inbox_flag_register(flag_a);
  int b = inbox_flag_register(flag_b);
  ASSERT_GE(a, 0);
  ASSERT_GT(b, a);
  inbox_flag_post(b);
  inbox_flag_post(a);
  InboxTake t;
  inbox_take(&t);
  EXPECT_EQ(t.slots, 0u);
  inbox_run_handlers(t);
  EXPECT_EQ(g_order, (std::vector<int>{-1, -2}));
}

TEST_F(Inbox, AWaitEndsOnAPostFromAnotherThread)
{
  EXPECT_EQ(inbox_wait(10), 0);  // nothing: the time-out
  auto start = Clock::now();
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    inbox_post(INBOX_REQUEST);
  });
  EXPECT_EQ(inbox_wait(5000), 1);
  poster.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(inbox_wait(-1), 1);  // still pending: a wait takes nothing
  InboxTake t;
  inbox_take(&t);
  EXPECT_EQ(t.slots, 1u << INBOX_REQUEST);
}

TEST_F(Inbox, EveryPostPokes)
{
  g_pokes.store(0);
  inbox_set_poke(count_poke);
  inbox_post(INBOX_WAKE);
  inbox_channel_post(0);
  inbox_flag_post(0);
  EXPECT_EQ(g_pokes.load(), 3);
  inbox_set_poke(nullptr);
  inbox_post(INBOX_WAKE);
  EXPECT_EQ(g_pokes.load(), 3);
}

}  // namespace
