// The buttons of the message requester: the four standard sets, which the
// system's own message box draws with its Enter and Escape keys, and custom
// lists of '|'-separated labels.
#pragma once

#include <string>
#include <vector>

enum : int {
  REQ_BUTTONS_OK_CANCEL = 0,
  REQ_BUTTONS_YES_NO = 1,
  REQ_BUTTONS_YES_NO_CANCEL = 2,
  REQ_BUTTONS_OK = 3,
};

// A standard set's text ("OK", "OK|Cancel", "Yes|No", "Yes|No|Cancel", case
// ignored; an empty text counts as "OK") sets *kind and gives true; any other
// text leaves *kind alone and gives false.
bool req_button_kind(const std::string& buttons, int* kind);

struct RequesterButton {
  std::string label;  // the script's own text
  int answer;         // what choosing it answers
  bool enter;         // the Enter key chooses it
  bool escape;        // the Escape key (and closing the box) chooses it
};

// The buttons left to right. Standard sets: OK 0; OK 1, Cancel 0; Yes 1,
// No 0; Yes 1, No 2, Cancel 0; Enter takes the first, Escape Cancel, No or
// OK. Custom labels answer their position from 1, the rightmost 0, which
// also takes Enter and Escape.
std::vector<RequesterButton> requester_buttons(const std::string& buttons);

// The answer of a box closed without choosing a button (Escape's).
constexpr int REQ_CLOSED_ANSWER = 0;
