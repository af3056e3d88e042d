/*
 * Shows a message requester in SDL's own box or reports why it could not. sdl_message_box rejects
 * too many buttons, starts video, then passes a Box on its stack through gui_call to show. That
 * returns 1 with the answer set, or 0 with the reason in why, and the caller copies out the one
 * that applies.
 */
#include "platform/sdl/message_box.h"

#include <SDL.h>

#include <cstring>

#include "platform/gui_request.h"
#include "platform/loop.h"
#include "platform/sdl/window_native.h"

namespace {

// Borrows the caller's strings and buttons, so it must not outlive the call to sdl_message_box.
struct Box {
  const std::string* title;
  const std::string* body;
  const std::vector<RequesterButton>* buttons;
  int icon;
  int answer = REQ_CLOSED_ANSWER;
  std::string why;
};

Uint32 icon_flags(int icon)
{
  switch (icon) {
    case 1:
    case 4: return SDL_MESSAGEBOX_INFORMATION;
    case 2: return SDL_MESSAGEBOX_ERROR;
    case 3: return SDL_MESSAGEBOX_WARNING;
    default: return 0;
  }
}

// The display window the box belongs to: ours that has the keyboard, else
// the first one open; none without windows. Main thread.
SDL_Window* parent_window()
{
  SDL_Window* focused = SDL_GetKeyboardFocus();
  SDL_Window* first = nullptr;
  for (DisplayWindow* w : open_windows()) {
    if (!w->native || !w->native->window) continue;
    // The focused window counts only if it is in open_windows(). A null focus never matches here,
    // because entries without a native window were skipped above.
    if (w->native->window == focused) return focused;
    if (!first) first = w->native->window;
  }
  return first;
}

int32_t show(void* arg)
{
  Box* box = static_cast<Box*>(arg);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) {
    box->why = std::string("SDL's video driver is ") + (driver ? driver : "none");
    return 0;
  }
  std::vector<SDL_MessageBoxButtonData> data;
  for (const RequesterButton& b : *box->buttons) {
    Uint32 flags = (b.enter ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0) |
                   (b.escape ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0);
    // The label pointer stays valid because the caller's buttons outlive the box. The button's
    // answer serves as its SDL id, so the id that comes back needs no lookup.
    data.push_back({flags, b.answer, b.label.c_str()});
  }
  SDL_MessageBoxData d{};
  d.flags = icon_flags(box->icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  d.window = parent_window();
  d.title = box->title->c_str();
  d.message = box->body->c_str();
  d.numbuttons = static_cast<int>(data.size());
  d.buttons = data.data();
  int id = -1;
  if (SDL_ShowMessageBox(&d, &id) != 0) {
    box->why = SDL_GetError();
    return 0;
  }
  // A negative id means that no button was chosen, so a button's own answer must not be negative
  // if it is to come through.
  box->answer = id < 0 ? REQ_CLOSED_ANSWER : id;
  return 1;
}

}  // namespace

bool sdl_message_box(const std::string& title, const std::string& body, const std::vector<RequesterButton>& buttons,
                     int icon, int* answer, std::string* why)
{
  if (buttons.size() > SDL_MESSAGE_BOX_BUTTONS_MAX) {
    *why = "more buttons than SDL's box takes";
    return false;
  }
  if (!platform_subsystem_start(PLATFORM_VIDEO)) {
    *why = platform_last_error();
    return false;
  }
  Box box{&title, &body, &buttons, icon, REQ_CLOSED_ANSWER, ""};
  if (!gui_call(show, &box)) {
    *why = box.why;
    return false;
  }
  *answer = box.answer;
  return true;
}
