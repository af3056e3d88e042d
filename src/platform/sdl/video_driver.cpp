/*
 * Picks SDL's video driver name from the environment and tells drivers that open real windows from
 * the dummy and offscreen ones.
 */
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_loop.h"

namespace {
const char* env(const char* name)
{
  const char* v = std::getenv(name);
  // A variable set to an empty string counts as unset.
  return v && *v ? v : nullptr;
}
}  // namespace

const char* sdl_video_driver_choice()
{
  if (const char* explicit_driver = env("SDL_VIDEODRIVER")) return explicit_driver;
  if (env("DISPLAY")) return "x11";
  if (env("WAYLAND_DISPLAY")) return "wayland";
  return "dummy";
}

int sdl_video_driver_is_window_system(const char* driver)
{
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}
