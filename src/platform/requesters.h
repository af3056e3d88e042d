// The requesters of the system library: a table of functions the platform
// fills. Platform start-up installs the desktop's requesters (SDL's message
// box and a dialog helper program); where the session has no display or no
// helper they give the headless answers: the message requester writes its
// text to standard error, every other requester answers as if the user
// cancelled it, and each call says on standard error what was missing. Tests
// put a scripted table in its place.
//
// Texts arrive and leave in the current TextMode. Each function returns 0 or
// an ErrorCode (ERR_USERABORT when a quit request ended the requester).
#pragma once

#include <string>
#include <vector>

#include "base/error_codes.h"

struct FontChoice {
  std::string family;
  int size;
  int weight;  // 80 normal
  int slant;   // 0 roman
  int underline, strikeout;
  int color;   // 0xRRGGBB
  int bold, italic;
};

struct RequesterOps {
  // buttons: '|'-separated texts. *choice: the button chosen, numbered 1, 2,
  // ... from the left with the rightmost one 0 (also the answer of Escape).
  ErrorCode (*system)(const char* title, const char* body, const char* buttons, int icon, int* choice);
  // mode 0 open, 1 open several, 2 save; folder and file are the start. The
  // chosen folder and names; no name is a cancel.
  ErrorCode (*file)(const char* title, const char* pattern, int mode, const char* folder, const char* file,
                    std::string* chosen_folder, std::vector<std::string>* names);
  // mode 0 open, 2 save. *chosen 0 on cancel.
  ErrorCode (*path)(const char* title, int mode, const char* start, std::string* out, int* chosen);
  // type 0 any text, 3 numbers only; maxlen 0 unlimited. *entered 0 on cancel.
  ErrorCode (*string)(const char* title, const char* body, const char* start, int type, int maxlen,
                      int password, std::string* out, int* entered);
  // *chosen: the index picked, -1 on cancel.
  ErrorCode (*list)(const char* title, const char* body, const std::vector<std::string>& items, int active,
                    int* chosen);
  // The choice starts as the caller's values and holds the answer.
  ErrorCode (*font)(const char* title, FontChoice* choice);
  // *out: 0xRRGGBB, -1 on cancel.
  ErrorCode (*color)(const char* title, int start, int* out);
};

// The table in use; the platform (or a test) may replace any entry.
RequesterOps& requester_ops();
// Back to the headless answers.
void requester_ops_reset();
// The headless answers themselves.
const RequesterOps& requester_headless_ops();
// Installs the desktop's requesters.
void requester_ops_use_desktop();
