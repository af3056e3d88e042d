// A machine with the event library open, one headless display registered,
// the fake timer clock and scripts in the test language.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/events/event_display.h"
#include "core/vm/vm.h"

class EventsTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Compiles and runs source; returns the protected call's code.
  int run(const std::string& source);
  // Runs and expects success.
  void ok(const std::string& source);
  double number(const char* global);
  std::string text(const char* global);

  // Input through the plug-in posting entry, as a window would give it.
  int post_key(int code, int pressed, uint32_t qualifiers = 0);
  int post_button(int button, int pressed, int x, int y);
  int post_pointer(int x, int y);

  VmState* s = nullptr;
  EventDisplay display{};
  ButtonList buttons{};  // of the picture the display shows
};

// Set by the fixture's wait hook: called whenever a command waits for a loop pass.
extern void (*g_on_wait)();
