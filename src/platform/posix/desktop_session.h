// What the desktop session offers the requesters: a reachable display and
// the dialog helper program.
#pragma once

#include <string>

#include "platform/requester/dialog_call.h"

enum : int { SESSION_X11 = 1, SESSION_WAYLAND = 2 };

// The displays that accept a connection (SESSION_* bits). 0 with *why the
// reason: no DISPLAY or WAYLAND_DISPLAY, or the named one does not answer.
int session_displays(std::string* why);

struct DialogHelper {
  std::string path;
  DialogTool tool;
};
// $PANTOMIME_DIALOG ("yad" or "zenity", a name in PATH or a path to one),
// else yad, then zenity in PATH. False with *why when there is none.
bool session_dialog_helper(DialogHelper* helper, std::string* why);
