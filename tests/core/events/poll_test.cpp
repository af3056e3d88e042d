// The polls of long operations: the plug-in event polls run with them, and
// plug-in attribute 33 keeps them from ever stopping.
#include <gtest/gtest.h>

#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "events_fixture.h"

namespace {

int g_plugin_polls = 0;
int g_attribute_33 = 0;
ErrorCode g_poll_result = ERR_NONE;

ErrorCode plugin_poll(VmState*, int kind, EventDisplay*, int)
{
  if (kind == 1) g_plugin_polls++;
  return g_poll_result;
}
int attribute(int n) { return n == 33 ? g_attribute_33 : 0; }

class LongPoll : public EventsTest {
 protected:
  void SetUp() override
  {
    EventsTest::SetUp();
    saved_ = event_hooks();
    event_hooks().plugin_hooks_run = plugin_poll;
    event_hooks().plugin_attribute = attribute;
    g_plugin_polls = 0;
    g_attribute_33 = 0;
    g_poll_result = ERR_NONE;
  }
  void TearDown() override
  {
    event_hooks() = saved_;
    err_set_stop_flag(0);
    EventsTest::TearDown();
  }
  EventHooks saved_{};
};

TEST_F(LongPoll, RunsThePluginPollsAndStopsOnTheirError)
{
  ErrorCode out = -1;
  EXPECT_EQ(poll_system_events_long(s, &out), 0);
  EXPECT_EQ(g_plugin_polls, 1);
  g_poll_result = ERR_SOCKET;
  EXPECT_EQ(poll_system_events_long(s, &out), 1);
  EXPECT_EQ(out, ERR_SOCKET);
  // The short entry leaves the plug-in polls out.
  g_poll_result = ERR_NONE;
  EXPECT_EQ(poll_system_events(s, 0, &out), 0);
  EXPECT_EQ(g_plugin_polls, 2);
}

TEST_F(LongPoll, AQuitStopsItUnlessAttribute33IsSet)
{
  err_set_stop_flag(1);
  ErrorCode out = -1;
  EXPECT_EQ(poll_system_events_long(s, &out), 1);
  EXPECT_EQ(out, ERR_NONE);
  g_attribute_33 = 1;
  g_poll_result = ERR_SOCKET;
  EXPECT_EQ(poll_system_events_long(s, &out), 0);
  EXPECT_EQ(g_plugin_polls, 1);  // not even polled
}

}  // namespace
