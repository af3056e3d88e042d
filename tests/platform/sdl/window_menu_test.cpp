// The menu strip of a display window over SDL's dummy video driver, fed SDL
// events: the window holds the strip above the display, refreshes land below
// it, clicks in it and keys for an open menu reach no script, the keys move
// through the menu and choose, and the strip comes and goes with the menu.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/loop.h"
#include "platform/sdl/window_native.h"
#include "platform/window.h"
#include "platform/window_sink.h"

namespace {

struct Posted {
  uint32_t type;
  int a, b, c;
  bool operator==(const Posted&) const = default;
};
std::vector<Posted> g_posted;
std::vector<std::string> g_menu;

class WindowMenu : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_init(), ERR_NONE);
    window_layer_install();
    WindowEventSink& sink = window_event_sink();
    saved_ = sink;
    sink.post = [](void*, uint32_t type, int32_t a, int32_t b, int32_t c, void*) {
      if (type != WEV_ACTIVE && type != WEV_INACTIVE) g_posted.push_back({type, a, b, c});
      return 0;
    };
    sink.menu_select = [](void*, const char* id, int selected) {
      g_menu.push_back(std::string(id ? id : "") + " " + std::to_string(selected));
    };
    g_posted.clear();
    g_menu.clear();
    // File {Open, (separator), Off (disabled), Quit ^q}, Edit {Tog (toggle)}
    link({&open_, &sep_, &off_, &quit_});
    file_.children = &open_;
    edit_.children = &tog_;
    file_.next = &edit_;
    spec_ = WindowSpec{};
    spec_.x = 30, spec_.y = 20, spec_.width = 64, spec_.height = 48;
    spec_.menu = &file_;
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
  static void link(std::initializer_list<MenuItem*> items)
  {
    MenuItem* prev = nullptr;
    for (MenuItem* i : items) {
      if (prev) prev->next = i;
      prev = i;
    }
  }
  void open()
  {
    w_ = display_window_new(nullptr, this);
    w_->spec = &spec_;
    ASSERT_EQ(open_display_window(w_, 1, nullptr, nullptr), ERR_NONE);
    platform_pump_window_events();
    g_posted.clear();
  }
  int strip() const { return w_->menu_height; }
  Uint32 id() const { return w_->native->id; }
  void key(SDL_Scancode sc, SDL_Keycode k, bool down = true)
  {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = id();
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
  }
  void press(SDL_Scancode sc, SDL_Keycode k)
  {
    key(sc, k, true);
    key(sc, k, false);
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
  void pump() { platform_pump_window_events(); }
  size_t popups() const { return w_->native->menu_levels.size(); }
  uint32_t surface_at(int x, int y)
  {
    SDL_Surface* s = SDL_GetWindowSurface(w_->native->window);
    uint32_t pixel = static_cast<uint32_t*>(s->pixels)[static_cast<size_t>(y) * (s->pitch / 4) + x];
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  }

  char l_file_[5] = "File", l_edit_[5] = "Edit", l_open_[5] = "Open", l_off_[4] = "Off", l_quit_[5] = "Quit",
       l_tog_[4] = "Tog", i_open_[5] = "open", i_off_[4] = "off", i_quit_[5] = "quit", i_tog_[4] = "tog", q_[2] = "q";
  MenuItem open_{nullptr, l_open_, i_open_, nullptr, 0, nullptr, -1, -1};
  MenuItem sep_{nullptr, nullptr, nullptr, nullptr, 0, nullptr, -1, -1};
  MenuItem off_{nullptr, l_off_, i_off_, nullptr, MENUITEM_DISABLED, nullptr, -1, -1};
  MenuItem quit_{nullptr, l_quit_, i_quit_, q_, 0, nullptr, -1, -1};
  MenuItem tog_{nullptr, l_tog_, i_tog_, nullptr, MENUITEM_TOGGLE, nullptr, -1, -1};
  MenuItem file_{nullptr, l_file_, nullptr, nullptr, 0, nullptr, -1, -1};
  MenuItem edit_{nullptr, l_edit_, nullptr, nullptr, 0, nullptr, -1, -1};
  WindowEventSink saved_{};
  WindowSpec spec_{};
  DisplayWindow* w_ = nullptr;
};

TEST_F(WindowMenu, TheWindowHoldsTheStripAboveTheDisplay)
{
  spec_.width = 200;
  open();
  ASSERT_GT(strip(), 6);
  int cw = 0, ch = 0;
  SDL_GetWindowSize(w_->native->window, &cw, &ch);
  EXPECT_EQ(cw, 200);
  EXPECT_EQ(ch, 48 + strip());
  // A refresh of the whole display lands below the strip.
  std::vector<uint32_t> red(200 * 48, 0xFF0000);
  PixelView view{red.data(), 200, 48, 200 * 4};
  refresh_display(&view, 0, 0, w_, 0, 0, 200, 48, 0, 0, 0);
  EXPECT_EQ(surface_at(0, strip()), 0xFF0000u);
  EXPECT_EQ(surface_at(199, strip() + 47), 0xFF0000u);
  EXPECT_EQ(surface_at(199, 0), MENU_BACKGROUND);
  EXPECT_EQ(surface_at(199, strip() - 1), MENU_BACKGROUND);
  // A direct fill at the display's top left stays below the strip too.
  window_fill_rect(w_, -5, -5, 10, 10, 0x00FF00);
  EXPECT_EQ(surface_at(0, strip()), 0x00FF00u);
  EXPECT_EQ(surface_at(0, strip() - 1), MENU_BACKGROUND);
  // Clicks in the strip post nothing (here right of the titles, where no
  // menu opens); below it they count from the display's top.
  ASSERT_LT(w_->native->titles.back().x + w_->native->titles.back().width, 190);
  click(195, 2);
  click(10, strip() + 5);
  pump();
  EXPECT_EQ(popups(), 0u);
  EXPECT_EQ(g_posted, (std::vector<Posted>{{WEV_LEFT_BUTTON, 10, 5, 1}, {WEV_LEFT_BUTTON, 10, 5, 0}}));
}

TEST_F(WindowMenu, KeysMoveThroughAnOpenMenuAndChoose)
{
  open();
  key(SDL_SCANCODE_F10, SDLK_F10);  // the raw key goes out, then the menu opens
  pump();
  EXPECT_EQ(popups(), 1u);
  EXPECT_EQ(w_->native->open_title, 0);
  key(SDL_SCANCODE_F10, SDLK_F10, false);
  // Down lights Open, Down passes the separator to the greyed Off, where
  // Return does nothing; Down and Return choose Quit.
  press(SDL_SCANCODE_DOWN, SDLK_DOWN);
  press(SDL_SCANCODE_DOWN, SDLK_DOWN);
  press(SDL_SCANCODE_RETURN, SDLK_RETURN);
  pump();
  EXPECT_EQ(w_->native->menu_levels[0].highlight, 2);
  EXPECT_TRUE(g_menu.empty());
  press(SDL_SCANCODE_DOWN, SDLK_DOWN);
  press(SDL_SCANCODE_RETURN, SDLK_RETURN);
  pump();
  EXPECT_EQ(g_menu, (std::vector<std::string>{"quit 0"}));
  EXPECT_EQ(popups(), 0u);
  EXPECT_EQ(w_->native->open_title, -1);
  EXPECT_EQ(g_posted, (std::vector<Posted>{{WEV_RAW_KEY, 1, 0, 270}, {WEV_RAW_KEY, 0, 0, 270}}));

  // A click on a title opens it; Right goes on to the next title, Escape closes.
  g_posted.clear();
  click(2, 2);
  pump();
  EXPECT_EQ(popups(), 1u);
  press(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  pump();
  EXPECT_EQ(w_->native->open_title, 1);
  press(SDL_SCANCODE_DOWN, SDLK_DOWN);
  press(SDL_SCANCODE_RETURN, SDLK_RETURN);
  click(w_->native->titles[1].x + 1, 2);
  press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  pump();
  EXPECT_EQ(popups(), 0u);
  EXPECT_EQ(g_menu, (std::vector<std::string>{"quit 0", "tog 1"}));
  uint32_t flags = 0;
  EXPECT_EQ(menu_item_state(w_, &tog_, &flags), ERR_NONE);
  EXPECT_EQ(flags, uint32_t{MENUITEM_SELECTED});
  // A click below the strip closes an open menu and is no click of the display.
  click(2, 2);
  click(10, strip() + 5);
  pump();
  EXPECT_EQ(popups(), 0u);
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(WindowMenu, TheStripComesAndGoesWithTheMenu)
{
  open();
  const int rows = strip();
  int cw = 0, ch = 0;
  spec_.menu = nullptr;
  EXPECT_EQ(set_menu_strip(w_), ERR_NONE);
  EXPECT_EQ(strip(), 0);
  SDL_GetWindowSize(w_->native->window, &cw, &ch);
  EXPECT_EQ(ch, 48);
  key(SDL_SCANCODE_F10, SDLK_F10);
  pump();
  EXPECT_EQ(popups(), 0u);
  spec_.menu = &file_;
  EXPECT_EQ(set_menu_strip(w_), ERR_NONE);
  EXPECT_EQ(strip(), rows);
  SDL_GetWindowSize(w_->native->window, &cw, &ch);
  EXPECT_EQ(ch, 48 + rows);
  // The window's own size change is no size of the user's.
  pump();
  EXPECT_EQ(w_->pending & WINDOW_PENDING_SIZE, 0u);
  EXPECT_EQ(w_->user_sizing, 0);
}

TEST_F(WindowMenu, FullScreenWindowsHaveNoStrip)
{
  spec_.full_screen = 1;
  open();
  EXPECT_EQ(strip(), 0);
  EXPECT_FALSE(w_->native->has_strip);
}

}  // namespace
