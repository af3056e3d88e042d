#include "platform/sdl/sdl_loop.h"

#include <atomic>
#include <mutex>
#include <string>

#include "base/text_encoding.h"
#include "platform/fonts/font_match.h"
#include "platform/gui_request.h"
#include "platform/inbox.h"
#include "platform/loop.h"
#include "platform/ports.h"
#include "platform/requesters.h"
#include "platform/text_utf16.h"
#include "platform/thread.h"
#include "platform/tray.h"

namespace {

constexpr Uint32 kNoEvent = static_cast<Uint32>(-1);
constexpr int kWindowWaitMs = 20;
constexpr Uint64 kPointerCheckMs = 20;

std::atomic<bool> g_up{false};
std::atomic<Uint32> g_wake_type{kNoEvent};
std::atomic<bool> g_wake_pushed{false};
std::atomic<bool> g_video{false};  // SDL video runs: waits may be inside SDL
std::atomic<int> g_windows{0};
std::atomic<void (*)(const SDL_Event*)> g_procedure{nullptr};
std::atomic<void (*)()> g_quit{nullptr};
std::atomic<void (*)()> g_pump_end{nullptr};

// The pointer check, main thread only.
Uint64 g_last_check = 0;
bool g_pointer_known = false;
int g_pointer_x = 0, g_pointer_y = 0;

std::mutex g_error_lock;
std::string g_error;

void keep_error(const char* text)
{
  std::lock_guard<std::mutex> hold(g_error_lock);
  g_error = text ? text : "";
}

// While video runs every post to the inbox pushes one wake-up into SDL's
// queue, unless one pushed since the last pass began is still there: a wait
// inside SDL ends.
void poke()
{
  Uint32 type = g_wake_type.load();
  if (type == kNoEvent || !g_video.load() || g_wake_pushed.exchange(true)) return;
  SDL_Event e{};
  e.type = type;
  if (SDL_PushEvent(&e) <= 0) g_wake_pushed.store(false);
}

Uint32 sdl_flags(int which)
{
  Uint32 flags = 0;
  if (which & PLATFORM_VIDEO) flags |= SDL_INIT_VIDEO;
  if (which & PLATFORM_AUDIO) flags |= SDL_INIT_AUDIO;
  if (which & PLATFORM_JOYSTICK) flags |= SDL_INIT_JOYSTICK;
  return flags;
}

int32_t start_subsystems(void* arg)
{
  Uint32 flags = sdl_flags(*static_cast<int*>(arg));
  if ((flags & SDL_INIT_VIDEO) && !SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, sdl_video_driver_choice());
    // Window surfaces stay the window system's own: a renderer behind them
    // would make SDL create every window a second time (losing its shape).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that gives a window the focus is a click: SDL drops a press
    // handled within 10 ms of the focus, which a late pass (a busy machine)
    // handles together with the focus that came just before it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    x11_handlers_install();
  }
  if (SDL_InitSubSystem(flags) != 0) {
    keep_error(SDL_GetError());
    return 0;
  }
  if (flags & SDL_INIT_VIDEO) g_video.store(true);
  return 1;
}

int32_t tray_op(void* pixels, intptr_t width, intptr_t height, intptr_t tip)
{
  return set_tray_icon(static_cast<const uint32_t*>(pixels), static_cast<int>(width), static_cast<int>(height),
                       reinterpret_cast<const char*>(tip));
}

int32_t port_op(void* name, intptr_t, intptr_t, intptr_t) { return create_port(static_cast<const char*>(name)); }

}  // namespace

ErrorCode platform_init()
{
  platform_mark_main_thread();
  set_text_collator(compare_text_locale);
  inbox_clear();
  gui_request_register(GUI_TRAY_ICON, tray_op);
  gui_request_register(GUI_CREATE_PORT, port_op);
  requester_ops_use_desktop();
  if (g_up.load()) return ERR_NONE;
  // SIGINT stays the Ctrl+C watch's: SDL would otherwise turn it into a
  // quit event even while CtrlCQuit is off.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A full-screen backfill loses the focus to the display over it: minimised
  // then, it would give the mode it carries back.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    keep_error(SDL_GetError());
    return ERR_CREATEEVENT;
  }
  g_wake_type.store(SDL_RegisterEvents(1));
  g_wake_pushed.store(false);
  g_up.store(true);
  inbox_set_poke(poke);
  return ERR_NONE;
}

void platform_shutdown()
{
  port_close();
  if (g_up.load()) {
    window_layer_shutdown();
    g_up.store(false);
    inbox_set_poke(nullptr);
    g_video.store(false);
    g_wake_type.store(kNoEvent);
    g_windows.store(0);
    g_pointer_known = false;
    SDL_Quit();
  }
  // The last user of fontconfig, the menu strip, went with the windows.
  system_fonts_release();
}

void platform_loop_wait()
{
  if (g_up.load() && g_windows.load() > 0) {
    // From here on a post pushes a new wake-up; one posted before is pending.
    g_wake_pushed.store(false);
    if (!inbox_pending()) SDL_WaitEventTimeout(nullptr, kWindowWaitMs);
    return;
  }
  inbox_wait(-1);
}

int platform_pump_window_events()
{
  if (!g_up.load()) return 0;
  int count = 0;
  SDL_Event e;
  Uint32 wake = g_wake_type.load();
  while (SDL_PollEvent(&e)) {
    if (e.type == wake) continue;
    count++;
    if (e.type == SDL_QUIT) {
      if (auto quit = g_quit.load()) quit();
      continue;
    }
    if (auto proc = g_procedure.load()) proc(&e);
  }
  if (auto end = g_pump_end.load()) end();
  return count;
}

int platform_pointer_check()
{
  if (!g_up.load() || g_windows.load() <= 0 || !SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  Uint64 now = SDL_GetTicks64();
  if (g_pointer_known && now - g_last_check < kPointerCheckMs) return 0;
  g_last_check = now;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  bool moved = g_pointer_known && (x != g_pointer_x || y != g_pointer_y);
  g_pointer_known = true;
  g_pointer_x = x;
  g_pointer_y = y;
  return moved;
}

void platform_set_quit_hook(void (*quit)()) { g_quit.store(quit); }

int platform_subsystem_start(int which)
{
  if (platform_subsystem_running(which)) return 1;
  if (!g_up.load()) {
    keep_error("the platform is not started");
    return 0;
  }
  return gui_call(start_subsystems, &which);
}

int platform_subsystem_running(int which)
{
  Uint32 flags = sdl_flags(which);
  return g_up.load() && flags && SDL_WasInit(flags) == flags;
}

const char* platform_last_error()
{
  static thread_local std::string copy;
  std::lock_guard<std::mutex> hold(g_error_lock);
  copy = g_error;
  return copy.c_str();
}

void sdl_set_window_procedure(void (*proc)(const SDL_Event*)) { g_procedure.store(proc); }
void sdl_set_pump_end(void (*end)()) { g_pump_end.store(end); }
void sdl_window_count_add(int delta) { g_windows.fetch_add(delta); }
int sdl_window_count() { return g_windows.load(); }
Uint32 sdl_wake_event_type() { return g_wake_type.load(); }
