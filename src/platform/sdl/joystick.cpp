// Game controllers over SDL's joysticks, opened on first use and read on the
// main thread. SDL drops joystick input while video runs and none of its
// windows has the focus unless told otherwise: the player reads sticks
// whatever window has the focus.
#include <SDL.h>

#include <vector>

#include "platform/joystick.h"
#include "platform/loop.h"
#include "platform/sdl/window_native.h"

namespace {

std::vector<SDL_Joystick*> g_sticks;
bool g_ready = false;

void close_all()
{
  for (SDL_Joystick* j : g_sticks) SDL_JoystickClose(j);
  g_sticks.clear();
  g_ready = false;
}

ErrorCode init_on_main()
{
  if (g_ready) return ERR_NONE;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (!platform_subsystem_start(PLATFORM_JOYSTICK)) return ERR_DINPUT;
  int count = SDL_NumJoysticks();
  if (count < 0) return ERR_DINPUT;
  for (int i = 0; i < count; i++)
    if (SDL_Joystick* j = SDL_JoystickOpen(i)) g_sticks.push_back(j);  // one that cannot open is skipped
  for (SDL_Joystick* j : g_sticks) {
    if (SDL_JoystickNumAxes(j) < 0 || SDL_JoystickNumButtons(j) < 0) {
      close_all();  // a failed start leaves nothing open for the next try to open twice
      return ERR_JOYSTICK;
    }
  }
  g_ready = true;
  return ERR_NONE;
}

}  // namespace

ErrorCode joystick_count(int* count)
{
  int n = 0;
  int32_t code = on_main([&]() -> int32_t {
    ErrorCode c = init_on_main();
    n = static_cast<int>(g_sticks.size());
    return c;
  });
  *count = code ? 0 : n;
  return code;
}

ErrorCode read_joystick(int index, int* direction, uint32_t* buttons)
{
  int dir = JOYNODIR;
  uint32_t bits = 0;
  int32_t code = on_main([&]() -> int32_t {
    if (ErrorCode c = init_on_main()) return c;
    if (index < 0 || static_cast<size_t>(index) >= g_sticks.size()) return ERR_NOJOYATPORT;
    SDL_Joystick* j = g_sticks[static_cast<size_t>(index)];
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(j)) return ERR_NONE;  // gone: no direction, no buttons
    int axes = SDL_JoystickNumAxes(j);
    int x = axes > 0 ? joystick_axis_scale(SDL_JoystickGetAxis(j, 0)) : 0;
    int y = axes > 1 ? joystick_axis_scale(SDL_JoystickGetAxis(j, 1)) : 0;
    dir = joystick_direction(x, y);
    int count = SDL_JoystickNumButtons(j);
    for (int b = 0; b < count && b < 32; b++)
      if (SDL_JoystickGetButton(j, b)) bits |= 1u << b;
    return ERR_NONE;
  });
  if (direction) *direction = code ? JOYNODIR : dir;
  if (buttons) *buttons = code ? 0 : bits;
  return code;
}

void joystick_shutdown() { close_all(); }
