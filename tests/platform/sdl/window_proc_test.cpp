// The window procedure over SDL's dummy video driver, fed SDL events the way
// a window system would send them: how keys map from SDL's symbols and
// positions, sizes of the user's settling once, the window's own moves,
// text that never comes, shortcuts taken before the window, backfills that
// eat clicks, window state changes and the clipboard watch.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/loop.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/sdl/window_native.h"
#include "platform/window.h"
#include "platform/window_sink.h"

namespace {

SDL_Keysym sym(SDL_Scancode sc, SDL_Keycode key, Uint16 mod = 0)
{
  SDL_Keysym k{};
  k.scancode = sc;
  k.sym = key;
  k.mod = mod;
  return k;
}

TEST(SdlKeys, LettersByTheLayoutDigitsAndTheRestByPosition)
{
  struct Case {
    SDL_Keysym key;
    int vk, scan;
  } cases[] = {
      {sym(SDL_SCANCODE_Q, SDLK_a), 'A', 0},              // AZERTY: A where QWERTY has Q
      {sym(SDL_SCANCODE_1, SDLK_AMPERSAND), '1', 0},      // AZERTY digits are their keys' own
      {sym(SDL_SCANCODE_0, 0xE0), '0', 0},                // the key of 0 types a-grave there
      {sym(SDL_SCANCODE_F, 0x430), 'F', 0},               // a Cyrillic layout keeps the positions
      {sym(SDL_SCANCODE_SEMICOLON, SDLK_m), 'M', 0},      // AZERTY's M
      {sym(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON), 0, 0},
      {sym(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM), VK_NUMPAD0 + 5, 76},
      {sym(SDL_SCANCODE_KP_5, SDLK_KP_5), VK_CLEAR, 76},  // without Num Lock
      {sym(SDL_SCANCODE_KP_1, SDLK_KP_1), VK_END, 79},
      {sym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), VK_RETURN, 284},
      {sym(SDL_SCANCODE_RCTRL, SDLK_RCTRL), VK_CONTROL, 285},
      {sym(SDL_SCANCODE_RALT, SDLK_MODE), VK_MENU, 312},
      {sym(SDL_SCANCODE_F13, SDLK_F13), VK_F1 + 12, 0},
      {sym(SDL_SCANCODE_F10, SDLK_F10), VK_F10, 0},
  };
  for (const Case& c : cases) {
    KeyInput in = key_input_from_sdl(c.key, 1);
    EXPECT_EQ(in.vk, c.vk) << SDL_GetScancodeName(c.key.scancode);
    EXPECT_EQ(in.scan, c.scan) << SDL_GetScancodeName(c.key.scancode);
  }
  KeyInput altgr = key_input_from_sdl(sym(SDL_SCANCODE_E, SDLK_e, KMOD_RALT | KMOD_LCTRL), 1);
  EXPECT_TRUE(altgr.altgr);
  EXPECT_FALSE(key_is_system(altgr));
  KeyInput alt = key_input_from_sdl(sym(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), 1);
  EXPECT_TRUE(key_is_system(alt));
}

struct Posted {
  uint32_t type;
  int a, b, c;
  bool operator==(const Posted&) const = default;
};
std::vector<Posted> g_posted;
std::vector<std::string> g_menu;
int g_mode_allowed = 1;

class WindowProc : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_init(), ERR_NONE);
    window_layer_install();
    WindowEventSink& sink = window_event_sink();
    saved_ = sink;
    sink.post = [](void*, uint32_t type, int32_t a, int32_t b, int32_t c, void*) {
      g_posted.push_back({type, a, b, c});
      return 0;  // not accepted: a payload stays the caller's
    };
    sink.menu_select = [](void*, const char* id, int selected) {
      g_menu.push_back(std::string(id ? id : "") + " " + std::to_string(selected));
    };
    sink.mode_switch_allowed = [](void*) { return g_mode_allowed; };
    g_posted.clear();
    g_menu.clear();
    g_mode_allowed = 1;
    spec_ = WindowSpec{};
    spec_.x = 30, spec_.y = 20, spec_.width = 64, spec_.height = 48;
  }
  void TearDown() override
  {
    if (w_) {
      close_display_window(w_);
      display_window_delete(w_);
    }
    window_event_sink() = saved_;
    platform_shutdown();
  }
  void open()
  {
    w_ = display_window_new(nullptr, this);
    w_->spec = &spec_;
    ASSERT_EQ(open_display_window(w_, 1, nullptr, nullptr), ERR_NONE);
    pump();
    g_posted.clear();
    w_->pending = 0;
    w_->moved = 0;
  }
  int pump() { return platform_pump_window_events(); }
  Uint32 id() const { return w_->native->id; }
  void window_event(Uint8 which, int a = 0, int b = 0)
  {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id();
    e.window.event = which;
    e.window.data1 = a;
    e.window.data2 = b;
    SDL_PushEvent(&e);
  }
  void key(SDL_Scancode sc, SDL_Keycode k, Uint16 mod, bool down = true)
  {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = id();
    e.key.keysym = sym(sc, k, mod);
    SDL_PushEvent(&e);
  }
  void text(const char* t)
  {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id();
    SDL_strlcpy(e.text.text, t, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  void click(int x, int y)
  {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x, e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
  }

  WindowEventSink saved_{};
  WindowSpec spec_{};
  DisplayWindow* w_ = nullptr;
};

TEST_F(WindowProc, ASizeOfTheUsersSettlesOnceItStopsChanging)
{
  open();
  window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 100, 80);
  window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 120, 90);
  pump();
  EXPECT_EQ(w_->size_state, WINDOW_SIZE_NONE);
  EXPECT_EQ(w_->pending & WINDOW_PENDING_SIZE, 0u);
  EXPECT_EQ(w_->user_sizing, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pump();
  EXPECT_EQ(w_->size_state, WINDOW_SIZE_SETTLED);
  EXPECT_EQ(w_->pending_width, 120);
  EXPECT_EQ(w_->pending_height, 90);
  EXPECT_TRUE(w_->pending & WINDOW_PENDING_SIZE);
}

TEST_F(WindowProc, TheWindowsOwnMovesAreNotTheUsers)
{
  open();
  spec_.x = 200, spec_.y = 150;
  move_display_window(w_);
  pump();
  EXPECT_EQ(w_->moved, 0);
  EXPECT_EQ(w_->pending & WINDOW_PENDING_POSITION, 0u);
  window_event(SDL_WINDOWEVENT_MOVED, 300, 250);
  pump();
  EXPECT_EQ(w_->moved, 1);
  EXPECT_EQ(w_->pending_x, 300);
  EXPECT_EQ(w_->pending_y, 250);
}

// The window's own sizes and moves are answered in order; a report of none
// of them is the user's, and it overtakes them: the user going back to a
// geometry the window asked for is the user's too (SDL keeps only the last
// of several reports in its queue, so the answer may never come).
TEST_F(WindowProc, TheUsersGoingBackIsNoAnswerToTheWindowsOwnRequest)
{
  open();
  window_expect_move(w_->native, 40, 30);  // answered in order: both are the window's
  window_expect_move(w_->native, 50, 40);
  window_event(SDL_WINDOWEVENT_MOVED, 40, 30);
  window_event(SDL_WINDOWEVENT_MOVED, 50, 40);
  pump();
  EXPECT_EQ(w_->moved, 0);
  window_expect_size(w_->native, 64, 48);
  window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 5000, 5000);
  window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 64, 48);
  window_expect_move(w_->native, 30, 20);
  window_event(SDL_WINDOWEVENT_MOVED, 300, 250);
  window_event(SDL_WINDOWEVENT_MOVED, 30, 20);
  pump();
  EXPECT_EQ(w_->user_sizing, 1);
  EXPECT_EQ(w_->pending_width, 64);
  EXPECT_EQ(w_->pending_height, 48);
  EXPECT_EQ(w_->moved, 1);
  EXPECT_EQ(w_->pending_x, 30);
  EXPECT_EQ(w_->pending_y, 20);
}

TEST_F(WindowProc, TextThatDoesNotFollowInTheBatchNamesNoKey)
{
  open();
  key(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0);
  pump();
  text(";");
  pump();
  EXPECT_EQ(g_posted, (std::vector<Posted>{{28, 0, 0, ';'}}));
}

TEST_F(WindowProc, AltEnterAsksForTheOtherModeUnlessForbidden)
{
  open();
  key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
  key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  pump();
  EXPECT_EQ(w_->mode_switch_request, 1);
  EXPECT_EQ(g_posted, (std::vector<Posted>{{29, 1, 0, 308}, {13, 0, 0, 0}}));  // no raw key for Enter
  w_->mode_switch_request = -1;
  g_posted.clear();
  spec_.style = WINDOW_STYLE_NOMODESWITCH;
  key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  spec_.style = 0;
  g_mode_allowed = 0;  // a requester is open, or the monitor is taken
  key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  pump();
  EXPECT_EQ(w_->mode_switch_request, -1);
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(WindowProc, MenuShortcutsSelectTheirItems)
{
  char quit[] = "Quit", id[] = "quit", q[] = "q", file[] = "File";
  MenuItem item{nullptr, quit, id, q, 0, nullptr, -1, -1};
  MenuItem top{nullptr, file, nullptr, nullptr, 0, &item, -1, -1};
  spec_.menu = &top;
  open();
  key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL);
  key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LSHIFT);  // Ctrl+Shift+Q is no shortcut
  pump();
  EXPECT_EQ(g_menu, (std::vector<std::string>{"quit 0"}));
  EXPECT_EQ(g_posted, (std::vector<Posted>{{29, 1, 0, 81}}));
  EXPECT_EQ(menu_item_number(w_, &item), 0);
  uint32_t flags = 1;
  EXPECT_EQ(menu_item_state(w_, &item, &flags), ERR_NONE);
  EXPECT_EQ(flags, 0u);
  // With a menu, Alt+letter and F10 go to it after their raw key.
  g_posted.clear();
  key(SDL_SCANCODE_F10, SDLK_F10, 0);
  pump();
  EXPECT_EQ(g_posted, (std::vector<Posted>{{29, 1, 0, 270}}));
}

TEST_F(WindowProc, ABackfillEatsClicks)
{
  spec_.is_backfill = 1;
  open();
  click(5, 5);
  pump();
  EXPECT_TRUE(g_posted.empty());
  EXPECT_EQ(w_->button_left, 0);
}

TEST_F(WindowProc, WindowStateCloseAndFocus)
{
  open();
  w_->key_states[97] = 1;
  window_event(SDL_WINDOWEVENT_MINIMIZED);
  pump();
  EXPECT_EQ(w_->window_state, 2);
  window_event(SDL_WINDOWEVENT_RESTORED);
  window_event(SDL_WINDOWEVENT_CLOSE);
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  pump();
  EXPECT_EQ(w_->window_state, 1);
  EXPECT_EQ(w_->close_requested, 1);
  EXPECT_EQ(w_->key_states[97], 0);
  EXPECT_EQ(w_->active, 0);
  EXPECT_EQ(g_posted, (std::vector<Posted>{{9, 0, 0, 0}, {10, 0, 0, 0}, {7, 0, 0, 0}, {6, 0, 0, 0}}));
}

TEST_F(WindowProc, OnlyWatchingWindowsHearOfTheClipboard)
{
  open();
  SDL_Event e{};
  e.type = SDL_CLIPBOARDUPDATE;
  SDL_PushEvent(&e);
  pump();
  EXPECT_TRUE(g_posted.empty());
  spec_.watch_clipboard = 1;
  set_clipboard_watch(w_);
  SDL_PushEvent(&e);
  pump();
  EXPECT_EQ(g_posted, (std::vector<Posted>{{15, 0, 0, 0}}));
}

TEST_F(WindowProc, ARememberedPlacementIsUsedOnceAndSavedAtTheClose)
{
  WindowPlacement p{0, 1, -1, -1, -1, -1, 300, 200, 364, 248};
  placement_encode(p, spec_.placement_data);
  spec_.placement_length = PLACEMENT_BYTES;
  spec_.style = WINDOW_STYLE_REMEMBERPOSITION;
  open();
  int x = 0, y = 0;
  SDL_GetWindowPosition(w_->native->window, &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(spec_.placement_length, 0);  // used once
  SDL_SetWindowPosition(w_->native->window, 50, 60);
  close_display_window(w_);
  ASSERT_EQ(spec_.placement_length, PLACEMENT_BYTES);
  WindowPlacement saved{};
  ASSERT_TRUE(placement_decode(spec_.placement_data, spec_.placement_length, &saved));
  EXPECT_EQ(saved.show, 1u);
  EXPECT_EQ(saved.left, 50);
  EXPECT_EQ(saved.top, 60);
  EXPECT_EQ(saved.right, 114);
  EXPECT_EQ(saved.bottom, 108);
  // Without "rememberposition" nothing is saved.
  spec_.style = 0;
  spec_.placement_length = 0;
  ASSERT_EQ(open_display_window(w_, 1, nullptr, nullptr), ERR_NONE);
  close_display_window(w_);
  EXPECT_EQ(spec_.placement_length, 0);
}

TEST_F(WindowProc, AnUnacceptedDropPayloadIsFreedByTheLayer)
{
  open();
  accept_dropped_files(w_, 1);
  SDL_Event e{};
  e.drop.type = SDL_DROPBEGIN;
  e.drop.windowID = id();
  SDL_PushEvent(&e);
  e.drop.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup("/tmp/x");
  SDL_PushEvent(&e);
  e.drop.type = SDL_DROPCOMPLETE;
  e.drop.file = nullptr;
  SDL_PushEvent(&e);
  pump();  // the sink refuses the event: under ASan a leaked payload fails the run
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].type, 14u);
}

}  // namespace
