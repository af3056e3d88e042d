// Video modes, monitors, the screen's depth and resolution over SDL's video
// displays, read on the main thread (video starts when first asked).
#include <SDL.h>

#include <cstring>
#include <optional>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "platform/loop.h"
#include "platform/screen.h"
#include "platform/sdl/window_native.h"

namespace {

int g_dpi_x = 96, g_dpi_y = 96;
// Set after the first attempt with video running, even a failed one, so SDL is asked once. While
// video cannot start it stays false and a later call tries again.
bool g_dpi_read = false;

bool video() { return platform_subsystem_start(PLATFORM_VIDEO) != 0; }

// A mode that SDL cannot describe is left out of both vectors, so an index into the result also
// fits sdl_modes. When SDL reports an error as a negative count, the list is empty.
std::vector<ScreenMode> modes_of(int monitor, std::vector<SDL_DisplayMode>* sdl_modes = nullptr)
{
  std::vector<ScreenMode> modes;
  int count = SDL_GetNumDisplayModes(monitor);
  for (int i = 0; i < count; i++) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(monitor, i, &m) != 0) continue;
    modes.push_back({m.w, m.h, static_cast<int32_t>(SDL_BITSPERPIXEL(m.format))});
    if (sdl_modes) sdl_modes->push_back(m);
  }
  return modes;
}

// Video must be running first, which is why callers test video() before this.
bool monitor_exists(int monitor) { return monitor >= 0 && monitor < SDL_GetNumVideoDisplays(); }

int depth_of_format(Uint32 format)
{
  int bits = static_cast<int>(SDL_BITSPERPIXEL(format));
  return bits == 24 ? 32 : bits;
}

// The mode chosen for each monitor until the window that carries it opens
// (main thread).
std::vector<std::optional<SDL_DisplayMode>>& chosen_modes()
{
  // Indexed by monitor and grown when a mode is chosen, so it can be shorter than the number of
  // monitors. Readers check the size first.
  static std::vector<std::optional<SDL_DisplayMode>> modes;
  return modes;
}

bool on_wayland()
{
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0;
}

// Changes nothing on the screen: it only records the mode, which screen_chosen_mode hands out
// later.
ErrorCode sdl_set_fullscreen_mode(int monitor, int width, int height, int depth)
{
  int32_t code = on_main([&]() -> int32_t {
    if (!video() || !monitor_exists(monitor)) return ERR_FINDMONITOR;
    SDL_DisplayMode current{};
    if (SDL_GetCurrentDisplayMode(monitor, &current) != 0) return ERR_SCREEN;
    std::vector<SDL_DisplayMode> sdl_modes;
    std::vector<ScreenMode> modes = modes_of(monitor, &sdl_modes);
    int best = mode_choose_best(modes.data(), static_cast<int>(modes.size()), width, height,
                                depth ? depth : depth_of_format(current.format));
    // Tested before the Wayland exit, so a size that no mode covers gives ERR_SCREEN under that
    // driver too.
    if (best < 0) return ERR_SCREEN;
    // Wayland gives windows no modes: full screen keeps the desktop's.
    if (on_wayland()) return ERR_NONE;
    auto& chosen = chosen_modes();
    if (chosen.size() <= static_cast<size_t>(monitor)) chosen.resize(static_cast<size_t>(monitor) + 1);
    chosen[static_cast<size_t>(monitor)] = sdl_modes[static_cast<size_t>(best)];
    return ERR_NONE;
  });
  if (code == ERR_FINDMONITOR) set_error_arg_index(monitor + 1);
  return code;
}

ErrorCode sdl_restore_display_mode(int monitor)
{
  int32_t code = on_main([&]() -> int32_t {
    if (!video() || !monitor_exists(monitor)) return ERR_FINDMONITOR;
    auto& chosen = chosen_modes();
    // A monitor beyond the end has no chosen mode, so there is nothing to forget and the call
    // still succeeds.
    if (static_cast<size_t>(monitor) < chosen.size()) chosen[static_cast<size_t>(monitor)].reset();
    return ERR_NONE;
  });
  if (code == ERR_FINDMONITOR) set_error_arg_index(monitor + 1);
  return code;
}

int sdl_display_mode_enum(int monitor, ModeSize* out, int capacity)
{
  return on_main([&]() -> int32_t {
    if (!video() || !monitor_exists(monitor)) return 0;
    std::vector<ScreenMode> modes = modes_of(monitor);
    // Duplicates are counted here but dropped by the fill, so a buffer of this size has room for
    // the sizes of the same mode list.
    if (!out) return static_cast<int32_t>(modes.size());
    return mode_sizes_unique(modes.data(), static_cast<int>(modes.size()), out, capacity);
  });
}

int sdl_monitor_list(MonitorArea* out, int capacity)
{
  return on_main([&]() -> int32_t {
    // The fallback below writes out[0] without checking capacity, so zero must be turned away
    // here.
    if (capacity <= 0) return 0;
    int n = video() ? SDL_GetNumVideoDisplays() : 0;
    int written = 0;
    SDL_DisplayMode mode{};
    for (int i = 0; i < n && written < capacity; i++) {
      SDL_Rect r{};
      if (SDL_GetDisplayBounds(i, &r) != 0) continue;
      // Only the size is replaced: a monitor at 1920, 0 with 1280 x 720 chosen reports 1920, 0,
      // 1280, 720.
      if (screen_chosen_mode(i, &mode)) r.w = mode.w, r.h = mode.h;
      out[written++] = {r.x, r.y, r.w, r.h};
    }
    // Reached without video or when no bounds could be read. One entry is still written, all zeros
    // if the desktop mode is unknown too, so a caller with room gets at least one.
    if (written == 0) {
      if (n > 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0) out[written++] = {0, 0, mode.w, mode.h};
      else out[written++] = {0, 0, 0, 0};
    }
    return written;
  });
}

const ScreenOps kSdlScreen = {sdl_monitor_list, sdl_display_mode_enum, sdl_set_fullscreen_mode,
                              sdl_restore_display_mode, x11_grab};
// A copy, so replacing entries leaves kSdlScreen intact for screen_ops_reset.
ScreenOps g_screen = kSdlScreen;

}  // namespace

ScreenOps& screen_ops() { return g_screen; }
void screen_ops_reset() { g_screen = kSdlScreen; }

// Reads chosen_modes() directly instead of going through on_main, so it belongs on the main
// thread. *out is written only when the result is true.
bool screen_chosen_mode(int monitor, SDL_DisplayMode* out)
{
  auto& chosen = chosen_modes();
  if (monitor < 0 || static_cast<size_t>(monitor) >= chosen.size() || !chosen[static_cast<size_t>(monitor)])
    return false;
  *out = *chosen[static_cast<size_t>(monitor)];
  return true;
}

bool screen_fullscreen_keeps_desktop() { return on_wayland(); }

int screen_depth()
{
  return on_main([&]() -> int32_t {
    SDL_DisplayMode m{};
    // Asks for the desktop mode, not the current one, so a full-screen mode in use does not change
    // the answer.
    if (!video() || SDL_GetDesktopDisplayMode(0, &m) != 0) return 32;
    return depth_of_format(m.format);
  });
}

void screen_grab_free(uint32_t* pixels) { mem_free(pixels); }

// The first edge that differs wins, in the order top, bottom, left, right. With bounds 0, 0, 1920,
// 1080 and a usable area of 0, 40, 1920, 1040 the band is 0, 0, 1920, 40; a second panel at the
// left would not be reported.
int screen_taskbar(int monitor, MonitorArea* out)
{
  *out = MonitorArea{0, 0, 0, 0};
  SDL_Rect b{}, u{};
  const int found = on_main([&]() -> int32_t {
    return video() && monitor_exists(monitor) && SDL_GetDisplayBounds(monitor, &b) == 0 &&
           SDL_GetDisplayUsableBounds(monitor, &u) == 0;
  });
  if (!found || u.w <= 0 || u.h <= 0) return 0;
  // One band: above, below, left or right of the usable area.
  if (u.y > b.y) *out = MonitorArea{b.x, b.y, b.w, u.y - b.y};
  else if (u.y + u.h < b.y + b.h) *out = MonitorArea{b.x, u.y + u.h, b.w, b.y + b.h - (u.y + u.h)};
  else if (u.x > b.x) *out = MonitorArea{b.x, b.y, u.x - b.x, b.h};
  else if (u.x + u.w < b.x + b.w) *out = MonitorArea{u.x + u.w, b.y, b.x + b.w - (u.x + u.w), b.h};
  return out->width > 0 && out->height > 0;
}

void screen_dpi(int* x, int* y)
{
  on_main([&]() -> int32_t {
    if (!g_dpi_read && video()) {
      float h = 0, v = 0;
      // Values outside this range leave both numbers at 96; one bad axis discards the other as
      // well.
      if (SDL_GetDisplayDPI(0, nullptr, &h, &v) == 0 && h >= 1 && v >= 1 && h < 10000 && v < 10000) {
        // Adding 0.5 before the cast rounds to the nearest integer: 95.6 gives 96, not 95.
        g_dpi_x = static_cast<int>(h + 0.5f);
        g_dpi_y = static_cast<int>(v + 0.5f);
      }
      g_dpi_read = true;
    }
    return 0;
  });
  *x = g_dpi_x;
  *y = g_dpi_y;
}

// A resolution of 144 gives 1.5, and the unknown case gives exactly 1.
void screen_dpi_scale(double* x, double* y)
{
  int dx = 96, dy = 96;
  screen_dpi(&dx, &dy);
  *x = dx / 96.0;
  *y = dy / 96.0;
}
