// The message requester's button sets: which texts are the standard sets and
// what each button answers and which keys choose it.
#include <gtest/gtest.h>

#include <string>

#include "platform/requester/button_sets.h"
#include "platform/requester/number_text.h"

namespace {

TEST(ButtonSets, StandardTextsAreKnownWithoutRegardToCase)
{
  struct Case {
    const char* text;
    bool standard;
    int kind;
  } cases[] = {
      {"OK", true, REQ_BUTTONS_OK},
      {"", true, REQ_BUTTONS_OK},
      {"ok|cancel", true, REQ_BUTTONS_OK_CANCEL},
      {"yes|no", true, REQ_BUTTONS_YES_NO},
      {"YES|No|CaNcEl", true, REQ_BUTTONS_YES_NO_CANCEL},
      {"Yes | No", false, -1},
      {"No|Yes", false, -1},
      {"OK|", false, -1},
      {"Yes|No|Cancel|More", false, -1},
      {"OKAY", false, -1},
  };
  for (const Case& c : cases) {
    int kind = -1;
    EXPECT_EQ(req_button_kind(c.text, &kind), c.standard) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
}

// Labels, answers and the Enter/Escape buttons as one compact text per set:
// "label=answer" with E for Enter and X for Escape.
std::string shape(const std::string& buttons)
{
  std::string out;
  for (const RequesterButton& b : requester_buttons(buttons)) {
    if (!out.empty()) out += ' ';
    out += b.label + "=" + std::to_string(b.answer) + (b.enter ? "E" : "") + (b.escape ? "X" : "");
  }
  return out;
}

TEST(ButtonSets, AnswersAndKeys)
{
  struct Case {
    const char* buttons;
    const char* shape;
  } cases[] = {
      {"", "OK=0EX"},
      {"OK", "OK=0EX"},
      {"ok|cancel", "ok=1E cancel=0X"},
      {"Yes|No", "Yes=1E No=0X"},
      {"Yes|No|Cancel", "Yes=1E No=2 Cancel=0X"},
      // Custom: positions from 1, the rightmost 0 with both keys.
      {"Save|Discard|Back", "Save=1 Discard=2 Back=0EX"},
      {"Alone", "Alone=0EX"},
      {"A||B", "A=1 =2 B=0EX"},
      {"1|2|3|4|5|6|7|8|9", "1=1 2=2 3=3 4=4 5=5 6=6 7=7 8=8 9=0EX"},
  };
  for (const Case& c : cases) EXPECT_EQ(shape(c.buttons), c.shape) << c.buttons;
}

TEST(NumberText, WhatTheNumberRequesterAccepts)
{
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},      {"0", true},     {"-12", true},   {"3.25", true},  {".5", true},
      {"5.", true},    {".", true},     {"-", true},     {"-.", true},    {"-.5", true},
      {"1.2.3", false}, {"1..", false}, {"--1", false},  {"1-", false},   {"+1", false},
      {"1e5", false},  {" 1", false},   {"1 ", false},   {"0x1A", false}, {"١", false},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text_valid(c.text), c.valid) << c.text;
}

}  // namespace
