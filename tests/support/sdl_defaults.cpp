// Linked into every test program: windows and sound default to SDL's dummy
// drivers, for the program and the players it runs, unless the environment
// names others (a test that wants X11 or the disk driver sets them for the
// programs it starts). No desktop is inherited either: a requester would
// open on it and wait for a user; tests that want one name their own.
#include <stdlib.h>

namespace {
struct SdlDefaults {
  SdlDefaults()
  {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
} g_sdl_defaults;
}  // namespace
