// The message requester as SDL's message box, shown on the main thread (GUI
// request 100) with video started first; the main loop pauses while it is
// open. Only SDL's X11 driver draws one of its own: under the other drivers
// (and for more buttons than it takes) the caller uses the dialog helper.
#pragma once

#include <string>
#include <vector>

#include "platform/requester/button_sets.h"

// SDL 2.26's X11 box takes this many buttons at most.
constexpr size_t SDL_MESSAGE_BOX_BUTTONS_MAX = 8;

// Texts in UTF-8; icon 1 and 4 information, 2 error, 3 warning, else none.
// True with *answer (a closed box answers REQ_CLOSED_ANSWER); false with *why
// when no box could be shown.
bool sdl_message_box(const std::string& title, const std::string& body, const std::vector<RequesterButton>& buttons,
                     int icon, int* answer, std::string* why);
