// Input commands, joysticks and message ports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/error/error.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "events_fixture.h"

namespace {

std::string g_sent_port, g_sent_message;
const char* g_port_text = nullptr;

TEST_F(EventsTest, JoystickNumbersAreChecked)
{
  // A fake with ports 0 to 5. The direction repeats the port number, so JoyDir(3) must give 3, and
  // the mask 0x5 has bits 0 and 2 set, meaning buttons 1 and 3 are down. Either output pointer may
  // be null.
  event_hooks().read_joystick = [](int port, int* direction, uint32_t* buttons) -> ErrorCode {
    if (port > 5) return ERR_NOJOYATPORT;
    if (direction) *direction = port;
    if (buttons) *buttons = 0x5;
    return ERR_NONE;
  };
  // Button 0, or none given, returns the whole mask of 5. Buttons 1 to 3 test bits 0 to 2 and give
  // 1, 0 and 1. Button 33 lies beyond the 32 bits of the mask.
  struct Case {
    const char* call;
    int code;
    double result;
  } cases[] = {
      {"r = JoyFire(1, 0)", 0, 5}, {"r = JoyFire(1)", 0, 5},    {"r = JoyFire(1, 1)", 0, 1},
      {"r = JoyFire(1, 2)", 0, 0}, {"r = JoyFire(1, 3)", 0, 1}, {"r = JoyFire(1, 33)", ERR_WRONGUSAGE, 0},
      {"r = JoyFire(1, -1)", ERR_WRONGUSAGE, 0}, {"r = JoyFire(-2)", ERR_WRONGUSAGE, 0},
      {"r = JoyDir(-1)", ERR_WRONGUSAGE, 0},     {"r = JoyDir(3)", 0, 3},
      {"r = JoyDir(6)", ERR_NOJOYATPORT, 0},     {"r = JoyFire(6)", ERR_NOJOYATPORT, 0},
      {"r = CountJoysticks()", 0, 0},
  };
  for (const Case& c : cases) {
    // Clears the result of the previous case, which could otherwise pass for this one.
    ok("r = nil");
    EXPECT_EQ(run(c.call), c.code) << c.call;
    if (!c.code) {
      EXPECT_EQ(number("r"), c.result) << c.call;
    }
  }
}

TEST_F(EventsTest, PortsAndMessages)
{
  event_hooks().create_port = [](const char*) { return 0; };
  event_hooks().send_port_message = [](const char* port, const char* msg) {
    g_sent_port = port;
    g_sent_message = msg;
    return 0;
  };
  std::string long_name(128, 'p');
  EXPECT_EQ(run("CreatePort(\"" + long_name + "\")"), ERR_WRONGUSAGE);
  // substr(1) drops one character, so 127 is accepted where 128 was refused.
  ok("CreatePort(\"" + long_name.substr(1) + "\")");
  // The receiving side takes the text up to the first space as the command, so a command may
  // neither contain a space nor be empty.
  EXPECT_EQ(run("SendMessage(\"p\", \"op en\")"), ERR_WRONGUSAGE);
  EXPECT_EQ(run("SendMessage(\"p\", \"\")"), ERR_WRONGUSAGE);
  ok("SendMessage(\"target\", \"open\", \"a b\", 3)");
  EXPECT_EQ(g_sent_port, "target");
  // Each argument is put in quotes, numbers included, which keeps "a b" together as one argument.
  EXPECT_EQ(g_sent_message, "open \"a b\" \"3\"");
  // Replacing the whole table removes the create_port hook, and CreatePort then fails with
  // ERR_CREATEPORT. The wait hook goes with it, hence the empty one set next.
  event_hooks() = EventHooks{};
  event_hooks().wait_event_loop_iteration = [] {};
  EXPECT_EQ(run("CreatePort(\"x\")"), ERR_CREATEPORT);
}

TEST_F(EventsTest, PortMessagesAreSplitForTheHandler)
{
  event_hooks().port_message_take = [](char* buf, size_t size) {
    if (!g_port_text) return 0;
    std::snprintf(buf, size, "%s", g_port_text);
    // Clearing the pointer delivers each message once; the next poll then finds nothing.
    g_port_text = nullptr;
    return 1;
  };
  ok(R"(
    function h(m)
      command = m.command args = m.args rawargs = m.rawargs argc = m.argc action = m.action
    end
    InstallEventHandler({onusermessage = h})
  )");
  // In `args` the quotes are gone and a zero byte separates the arguments, while `rawargs` keeps
  // the text as sent. The expected "a b\0c" needs its length of 5 spelled out, since a plain
  // literal would stop at the zero byte.
  struct Case {
    const char* text;
    const char* command;
    std::string args;
    const char* rawargs;
    int argc;
  } cases[] = {
      {"open", "open", "", "", 0},
      {"open \"a b\" c", "open", std::string("a b\0c", 5), "\"a b\" c", 2},
  };
  for (const Case& c : cases) {
    g_port_text = c.text;
    ok("CheckEvent()");
    EXPECT_EQ(text("action"), "OnUserMessage");
    EXPECT_EQ(text("command"), c.command);
    EXPECT_EQ(text("args"), c.args);
    EXPECT_EQ(text("rawargs"), c.rawargs);
    EXPECT_EQ(number("argc"), c.argc);
  }
}

TEST_F(EventsTest, WaitLeftMouseWithTheButtonHeldReturnsOnRelease)
{
  // The button is already down when the command starts, so the release posted in pass 2 is what
  // ends the wait.
  post_button(1, 1, 5, 5);
  static EventsTest* self;
  static int waits;
  self = this;
  waits = 0;
  g_on_wait = [] {
    if (++waits == 2) self->post_button(1, 0, 5, 5);
  };
  ok("WaitLeftMouse() left = IsLeftMouse()");
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(number("left"), 0);
  EXPECT_EQ(event_queue_count(), 0);  // the queue is discarded
}

TEST_F(EventsTest, WaitKeyDownWaitsForPressAndRelease)
{
  static EventsTest* self;
  static int waits;
  self = this;
  waits = 0;
  // The press comes in pass 2 and the release in pass 4. A count of 4 shows that the press alone
  // did not end the wait.
  g_on_wait = [] {
    waits++;
    if (waits == 2) self->post_key('x', 1);
    if (waits == 4) self->post_key('x', 0);
  };
  ok("WaitKeyDown(\"x\")");
  EXPECT_EQ(waits, 4);
}

TEST_F(EventsTest, AQuitRequestEndsTheWaits)
{
  g_on_wait = [] { err_set_stop_flag(1); };
  // The stop flag ends the wait; the machine then stops the script.
  run("reached = 0 WaitLeftMouse() reached = 1");
  // Look at the flag before any further run(), which would clear it.
  EXPECT_EQ(err_stop_flag(), 1);
  EXPECT_EQ(number("reached"), 0);
}

TEST_F(EventsTest, ResetKeyStatesClearsEverything)
{
  // Both presses are left without a release, so the two queries below would report them as held if
  // the reset missed one.
  post_key('a', 1);
  post_button(2, 1, 0, 0);
  ok("ResetKeyStates() k = IsKeyDown(\"a\") r = IsRightMouse()");
  EXPECT_EQ(number("k"), 0);
  EXPECT_EQ(number("r"), 0);
}

}  // namespace
