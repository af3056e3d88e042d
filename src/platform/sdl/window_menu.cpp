// The menu strip of a display window: its own table of items, shortcuts and
// live state (platform/menu_strip.h), drawn in the window's top rows above
// the display, and the pop-up menus its titles open (each an SDL pop-up
// window, override-redirect on X11). The pointer and the keys move through
// an open menu; nothing of that reaches the script but the menu event of a
// chosen item.
#include <SDL.h>

#include <algorithm>
#include <new>
#include <string>

#include "base/error_text.h"
#include "platform/fonts/coverage_face.h"
#include "platform/fonts/font_match.h"
#include "platform/sdl/window_native.h"
#include "platform/window_keys.h"
#include "platform/window_sink.h"

namespace {

constexpr int kLabelPixels = 12;
// The window system tells of a focus change this layer made within this time.
constexpr Uint64 kFocusEventsMs = 500;

// The labels' face: the system's sans-serif at 12 pixels. Without one the
// strip keeps a size and shows no labels. Main thread.
CoverageFace* g_face = nullptr;
// Remembers a failed search too, so the font is looked for once and not again at each layout and
// paint; window_menu_release resets it.
bool g_face_tried = false;

TextFace label_face()
{
  if (!g_face_tried) {
    g_face_tried = true;
    std::string file;
    int index = 0;
    if (system_font_match("sans-serif", &file, &index)) g_face = coverage_face_open(file.c_str(), index, kLabelPixels);
  }
  if (g_face) return coverage_text_face(g_face);
  // With a pixel size of 12 this gives 11 and 14, enough for the layouts to size the strip and the
  // pop-ups when no face could be opened.
  return TextFace{kLabelPixels - 1, kLabelPixels + 2, nullptr, nullptr};
}

const char* ctrl_word() { return message_text(MSG_CTRL) ? message_text(MSG_CTRL) : "Ctrl"; }

// open_title alone decides: a menu can be open with no pop-up at all, when the title has no
// children or its pop-up could not be made.
bool is_open(const DisplayWindowNative* n) { return n && n->open_title >= 0; }

// Shows w x h of XRGB pixels (pitch pixels a row) at the surface's top left.
void show_pixels(SDL_Window* window, SDL_Surface* surface, const std::vector<uint32_t>& pixels, int pitch, int w, int h)
{
  if (!surface || w <= 0 || h <= 0 || SDL_LockSurface(surface) != 0) return;
  // pitch counts pixels and SDL wants bytes, hence the factor 4. The conversion is needed because
  // the surface has the window system's own pixel format.
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, pixels.data(), pitch * 4, surface->format->format, surface->pixels,
                    surface->pitch);
  SDL_UnlockSurface(surface);
  SDL_Rect r{0, 0, w, h};
  SDL_UpdateWindowSurfaceRects(window, &r, 1);
}

void strip_repaint(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  if (n && n->window && n->open) window_strip_paint(w, window_surface(n));
}

void level_paint(DisplayWindow* w, DisplayWindowNative::MenuLevel& l)
{
  // The pop-up is composed whole in memory and then copied. Without memory it keeps what it showed
  // before.
  SDL_Surface* surface = SDL_GetWindowSurface(l.window);
  if (!surface) return;
  std::vector<uint32_t> pixels;
  try {
    pixels.assign(static_cast<size_t>(l.popup.width) * static_cast<size_t>(l.popup.height), MENU_BACKGROUND);
  } catch (const std::bad_alloc&) {
    return;
  }
  menu_popup_paint({pixels.data(), l.popup.width, l.popup.height, l.popup.width}, label_face(), l.popup, l.highlight,
                   w->native->strip);
  // The copied area is cut to the surface, while the pitch stays the pop-up's full width so that
  // the rows still line up.
  show_pixels(l.window, surface, pixels, l.popup.width, std::min(l.popup.width, surface->w),
              std::min(l.popup.height, surface->h));
}

// keep is a count of levels, not an index: 0 closes every pop-up, level + 1 leaves that level as
// the deepest. Submenus go before their parents, and references to the closed levels are dead
// afterwards.
void close_levels_after(DisplayWindowNative* n, size_t keep)
{
  while (n->menu_levels.size() > keep) {
    SDL_DestroyWindow(n->menu_levels.back().window);
    n->menu_levels.pop_back();
  }
}

// A pop-up of the items at (x, y) of the desktop.
void open_level(DisplayWindow* w, MenuItem* parent, int x, int y)
{
  DisplayWindowNative* n = w->native;
  DisplayWindowNative::MenuLevel l{nullptr, 0, x, y, parent, {}, -1};
  try {
    l.popup = menu_popup_layout(label_face(), parent->children, ctrl_word());
    // Room is made before the window exists, so the push_back below needs no memory and cannot
    // throw with a window that no level owns yet. Growing may move the levels: a caller's
    // reference to one is invalid after this call.
    n->menu_levels.reserve(n->menu_levels.size() + 1);
  } catch (const std::bad_alloc&) {
    return;
  }
  l.window = SDL_CreateWindow("", x, y, l.popup.width, l.popup.height,
                              SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR |
                                  SDL_WINDOW_HIDDEN);
  if (!l.window) return;
  l.id = SDL_GetWindowID(l.window);
  // Asked before the pop-up is shown, since showing it may already move the focus.
  bool had_focus = SDL_GetKeyboardFocus() == n->window || is_open(n);
  SDL_ShowWindow(l.window);
  // Without a window manager the pop-up is given the focus: the keys stay
  // the window's, whose pop-ups come and go under them. The focus events
  // that follow, also once the menu has closed, are the menu's.
  if (had_focus) {
    SDL_SetWindowInputFocus(n->window);
    n->menu_focus_until = SDL_GetTicks64() + kFocusEventsMs;
  }
  n->menu_levels.push_back(std::move(l));
  level_paint(w, n->menu_levels.back());
}

uint32_t live_state(DisplayWindowNative* n, const MenuItem* item)
{
  // Starts at 0, so an item for which no state is written counts as enabled.
  uint32_t state = 0;
  menu_strip_state(n->strip, item, &state);
  return state;
}

bool enabled(DisplayWindowNative* n, const MenuItem* item) { return !(live_state(n, item) & MENUITEM_DISABLED); }

// Opens the submenu of the level's row, its first row lit when asked.
void open_submenu(DisplayWindow* w, size_t level, int row, bool light_first)
{
  DisplayWindowNative* n = w->native;
  DisplayWindowNative::MenuLevel& l = n->menu_levels[level];
  const MenuRow& r = l.popup.rows[static_cast<size_t>(row)];
  // Keeps this level and drops any deeper submenu, so l and r remain valid up to the next call.
  close_levels_after(n, level + 1);
  // The submenu overlaps its parent by 3 pixels and sits 1 higher than the row: a parent at x 100
  // and 80 wide puts it at x 177. The arguments are copies taken before open_level may move the
  // levels; l and r must not be used after it.
  open_level(w, r.item, l.x + l.popup.width - 3, l.y + r.y - 1);
  // open_level fails silently, so the count shows whether the submenu exists: from level 0 there
  // must now be 2 levels.
  if (light_first && n->menu_levels.size() == level + 2) {
    DisplayWindowNative::MenuLevel& sub = n->menu_levels.back();
    for (size_t i = 0; i < sub.popup.rows.size(); i++) {
      if (!menu_row_selectable(sub.popup.rows[i])) continue;
      sub.highlight = static_cast<int>(i);
      level_paint(w, sub);
      break;
    }
  }
}

// Serves the first opening as well as the change from one title to another. title must be a valid
// index into titles.
void open_title(DisplayWindow* w, int title)
{
  DisplayWindowNative* n = w->native;
  close_levels_after(n, 0);
  // Set before the repaint, which draws this title as the open one.
  n->open_title = title;
  strip_repaint(w);
  const MenuTitle& t = n->titles[static_cast<size_t>(title)];
  // Such a title stays open without a pop-up; the arrow keys can land on it, and Return then
  // chooses the title itself.
  if (!t.item->children) return;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(n->window, &wx, &wy);
  // The title's x is relative to the window, so the window's desktop position is added; the pop-up
  // begins right below the strip.
  open_level(w, t.item, wx + t.x, wy + w->menu_height);
}

// An enabled item is chosen: the menu closes, then the item's command runs.
// A submenu title opens its submenu instead.
void choose(DisplayWindow* w, MenuItem* item, size_t level, int row)
{
  DisplayWindowNative* n = w->native;
  if (!item || !item->label || !enabled(n, item)) return;
  if (item->children) {
    // A row of -1 stands for a title rather than a pop-up row. There is no level to open a submenu
    // from, so nothing happens.
    if (row >= 0) open_submenu(w, level, row, true);
    return;
  }
  // The number is fetched while the menu is still up. Closing destroys the levels and their rows,
  // so level and row mean nothing after it; the item pointer was passed by value. A negative
  // number closes the menu without a command.
  int number = menu_item_number(n->strip, item);
  window_menu_close(w);
  if (number >= 0) menu_item_command(w, number);
}

// The pointer over row of level: it lights up, a submenu under it opens.
void hover(DisplayWindow* w, size_t level, int row)
{
  DisplayWindowNative* n = w->native;
  DisplayWindowNative::MenuLevel& l = n->menu_levels[level];
  // Motion within the lit row ends here, without a repaint. A row that cannot be lit, and the gap
  // where there is no row, leave the old highlight and its submenu as they are.
  if (row < 0 || row == l.highlight || !menu_row_selectable(l.popup.rows[static_cast<size_t>(row)])) return;
  l.highlight = row;
  level_paint(w, l);
  const MenuRow& r = l.popup.rows[static_cast<size_t>(row)];
  // A submenu that already belongs to this item stays open instead of being destroyed and made
  // again.
  bool sub_open = n->menu_levels.size() > level + 1 && n->menu_levels[level + 1].parent == r.item;
  if (sub_open) return;
  close_levels_after(n, level + 1);
  // The submenu opens with no row lit, unlike one opened by key or click, because the pointer is
  // still on the parent.
  if (r.item->children && enabled(n, r.item)) open_submenu(w, level, row, false);
}

// Up and Down: the next row that can be lit, around the end.
void move(DisplayWindow* w, int step)
{
  DisplayWindowNative* n = w->native;
  if (n->menu_levels.empty()) return;
  DisplayWindowNative::MenuLevel& l = n->menu_levels.back();
  int count = static_cast<int>(l.popup.rows.size());
  int at = l.highlight;
  // At most one round over the rows, so a pop-up in which no row can be lit ends the loop with
  // nothing changed.
  for (int i = 0; i < count; i++) {
    // With 5 rows and none lit, Down starts at 0 and Up at 4. Otherwise Down from 4 gives (4 + 1 +
    // 5) % 5 = 0 and Up from 0 gives 4; adding count keeps the left side of the remainder from
    // going negative.
    at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
    if (menu_row_selectable(l.popup.rows[static_cast<size_t>(at)])) {
      l.highlight = at;
      level_paint(w, l);
      return;
    }
  }
}

// Right opens the lit row's submenu and Left closes the deepest one. Where there is none to open
// or close, both go on to the neighbouring title, which replaces all the pop-ups. A menu must be
// open, which also means titles is not empty.
void side(DisplayWindow* w, int step)
{
  DisplayWindowNative* n = w->native;
  if (step > 0 && !n->menu_levels.empty()) {
    DisplayWindowNative::MenuLevel& l = n->menu_levels.back();
    if (l.highlight >= 0) {
      MenuItem* item = l.popup.rows[static_cast<size_t>(l.highlight)].item;
      if (item->children && enabled(n, item)) {
        open_submenu(w, n->menu_levels.size() - 1, l.highlight, true);
        return;
      }
    }
  }
  if (step < 0 && n->menu_levels.size() > 1) {
    close_levels_after(n, n->menu_levels.size() - 1);
    return;
  }
  int count = static_cast<int>(n->titles.size());
  // Wraps at both ends: of 3 titles, Left from title 0 gives (0 - 1 + 3) % 3 = 2.
  open_title(w, (n->open_title + step + count) % count);
}

void key_return(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  // No pop-up is up, so the open title is the choice, with -1 as its row.
  if (n->menu_levels.empty()) {
    choose(w, n->titles[static_cast<size_t>(n->open_title)].item, 0, -1);
    return;
  }
  size_t level = n->menu_levels.size() - 1;
  DisplayWindowNative::MenuLevel& l = n->menu_levels[level];
  if (l.highlight >= 0) choose(w, l.popup.rows[static_cast<size_t>(l.highlight)].item, level, l.highlight);
}

// The level and row of the pop-up under a desktop point; false when none.
bool popup_at(DisplayWindowNative* n, int gx, int gy, size_t* level, int* row)
{
  // Deepest level first: a submenu lies over the edge of its parent, and the point belongs to the
  // one on top. The row can still be negative on a true result, so callers test it.
  for (size_t i = n->menu_levels.size(); i-- > 0;) {
    const DisplayWindowNative::MenuLevel& l = n->menu_levels[i];
    if (gx < l.x || gy < l.y || gx >= l.x + l.popup.width || gy >= l.y + l.popup.height) continue;
    *level = i;
    *row = menu_row_at(l.popup, gy - l.y);
    return true;
  }
  return false;
}

// Tells whether a released key went down while a menu was open, and forgets it, so one press
// accounts for one release. A key pressed before the menu opened is not in the list, and its
// release goes on to the window.
bool pressed_during_menu(DisplayWindowNative* n, int scancode)
{
  auto at = std::find(n->menu_keys.begin(), n->menu_keys.end(), scancode);
  if (at == n->menu_keys.end()) return false;
  n->menu_keys.erase(at);
  return true;
}

int32_t op_menu_strip(void* target, intptr_t, intptr_t, intptr_t)
{
  auto* w = static_cast<DisplayWindow*>(target);
  DisplayWindowNative* n = w->native;
  if (!n || !n->open || !w->spec) return 0;
  // Closed before the rebuild, because the pop-ups and the open title refer to the items and
  // titles about to be replaced.
  window_menu_close(w);
  int before = w->menu_height;
  // A failed build leaves the window without a strip, unreported.
  if (window_strip_build(w) != ERR_NONE) {
    n->strip = MenuStrip{};
    n->titles.clear();
    n->has_strip = false;
    w->menu_height = 0;
  }
  if (w->menu_height != before) {
    // The strip came or went: the window keeps the display's size below it.
    {
      // The old surface has the old size; cleared under the store's lock, it is fetched again by
      // window_surface.
      std::lock_guard<std::mutex> hold(n->store_lock);
      n->surface = nullptr;
    }
    // Noted before the resize, so that the size event it causes is taken for this layer's and not
    // the user's. A 640 x 480 display with a 20-pixel strip asks for 640 x 500.
    window_expect_size(n, w->spec->width, w->spec->height + w->menu_height);
    SDL_SetWindowSize(n->window, w->spec->width, w->spec->height + w->menu_height);
  }
  // Painted even when the height did not change, as the titles may have.
  window_paint(w);
  return 0;
}

}  // namespace

void window_menu_install() { gui_request_register(GUI_MENU_STRIP, op_menu_strip); }

void window_menu_release()
{
  coverage_face_close(g_face);
  g_face = nullptr;
  // Allows a new search if labels are needed again later.
  g_face_tried = false;
}

ErrorCode window_strip_build(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  WindowSpec* s = w->spec;
  // Everything is reset first, so each early return leaves a window without a strip. has_strip is
  // set again once both the live state and the titles exist; the other functions rely on it before
  // they use n->strip. The caller must have made both the native record and the spec.
  n->has_strip = false;
  n->titles.clear();
  w->menu_height = 0;
  if (s->full_screen || !s->menu) return ERR_NONE;
  if (ErrorCode c = menu_strip_build(s->menu, &n->strip)) return c;
  TextFace face = label_face();
  try {
    n->titles = menu_strip_layout(face, s->menu);
  } catch (const std::bad_alloc&) {
    // The live state was already built; it is dropped so that strip and titles fail together.
    n->strip = MenuStrip{};
    return ERR_MEM;
  }
  n->has_strip = true;
  w->menu_height = menu_strip_height(face);
  return ERR_NONE;
}

void window_strip_paint(DisplayWindow* w, SDL_Surface* surface)
{
  DisplayWindowNative* n = w->native;
  if (!n->has_strip || w->menu_height <= 0 || !surface) return;
  // The strip is as wide as the surface, not the display, and is cut off if the window is lower
  // than the strip.
  int width = surface->w, height = std::min(w->menu_height, surface->h);
  std::vector<uint32_t> pixels;
  try {
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), MENU_BACKGROUND);
  } catch (const std::bad_alloc&) {
    return;
  }
  menu_strip_paint({pixels.data(), width, height, width}, label_face(), n->titles, n->open_title);
  show_pixels(n->window, surface, pixels, width, width, height);
}

void window_menu_close(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  // Calling this with no menu open, or without a native record, does nothing.
  if (!is_open(n)) return;
  close_levels_after(n, 0);
  // Reset before the repaint, so the title is drawn as closed.
  n->open_title = -1;
  strip_repaint(w);
  if (n->menu_took_focus && n->window) {
    n->menu_took_focus = false;
    // Set before the focus is asked for, so window_menu_focus recognises the event that follows as
    // the menu's.
    n->menu_gives_focus = true;
    SDL_SetWindowInputFocus(n->window);
  }
}

int window_menu_open(DisplayWindow* w) { return is_open(w->native); }

void window_menu_open_first(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  // A menu already open is left alone.
  if (n->has_strip && !n->titles.empty() && !is_open(n)) open_title(w, 0);
}

int window_menu_popup_event(const SDL_Event* e, Uint32 id)
{
  // SDL gives no window the id 0, so such an event belongs to no pop-up.
  if (!id) return 0;
  for (DisplayWindow* w : open_windows()) {
    DisplayWindowNative* n = w->native;
    for (size_t i = 0; i < n->menu_levels.size(); i++) {
      if (n->menu_levels[i].id != id) continue;
      switch (e->type) {
        case SDL_WINDOWEVENT:
          if (e->window.event == SDL_WINDOWEVENT_EXPOSED) level_paint(w, n->menu_levels[i]);
          break;
        // The event's y is relative to the pop-up window itself, so no desktop offset is taken off
        // as popup_at does.
        case SDL_MOUSEMOTION: hover(w, i, menu_row_at(n->menu_levels[i].popup, e->motion.y)); break;
        // The release chooses, not the press, so a press on a title dragged down to a row works
        // like two clicks.
        case SDL_MOUSEBUTTONUP:
          if (e->button.button == SDL_BUTTON_LEFT) {
            int row = menu_row_at(n->menu_levels[i].popup, e->button.y);
            if (row >= 0) choose(w, n->menu_levels[i].popup.rows[static_cast<size_t>(row)].item, i, row);
          }
          break;
        case SDL_KEYDOWN: case SDL_KEYUP: window_menu_key(w, e->key); break;
        default: break;
      }
      // Leaves both loops at once: choosing, hovering or a key may have destroyed levels, this one
      // included.
      return 1;
    }
  }
  return 0;
}

int window_menu_key(DisplayWindow* w, const SDL_KeyboardEvent& e)
{
  DisplayWindowNative* n = w->native;
  int scancode = e.keysym.scancode;
  // Looked at before the test for an open menu, because the press may have closed it: Escape's
  // release must not reach the display either.
  if (e.type == SDL_KEYUP) return pressed_during_menu(n, scancode);
  if (!is_open(n)) return 0;
  // Auto-repeat sends many presses for one release, so a key is listed once.
  if (std::find(n->menu_keys.begin(), n->menu_keys.end(), scancode) == n->menu_keys.end())
    n->menu_keys.push_back(scancode);
  switch (e.keysym.sym) {
    case SDLK_DOWN: move(w, 1); break;
    case SDLK_UP: move(w, -1); break;
    case SDLK_RIGHT: side(w, 1); break;
    case SDLK_LEFT: side(w, -1); break;
    case SDLK_RETURN: case SDLK_KP_ENTER: key_return(w); break;
    case SDLK_ESCAPE:
      // Escape goes back one submenu at a time and closes the whole menu from the first level.
      if (n->menu_levels.size() > 1) close_levels_after(n, n->menu_levels.size() - 1);
      else window_menu_close(w);
      break;
    default: break;
  }
  // Other keys are swallowed as well while a menu is open.
  return 1;
}

int window_menu_button(DisplayWindow* w, const SDL_MouseButtonEvent& e)
{
  DisplayWindowNative* n = w->native;
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  // The mask keeps the shift within 32 bits; the left button, 1, becomes the value 2.
  uint32_t bit = 1u << (e.button & 31);
  // Comes before everything else, since the menu has usually closed by the time of this release. A
  // press that opens a menu from the closed strip sets no bit, so its release goes on to the row
  // test below.
  if (!down && (n->menu_ate_buttons & bit)) {
    n->menu_ate_buttons &= ~bit;
    return 1;
  }
  bool in_strip = n->has_strip && e.y >= 0 && e.y < w->menu_height;
  int title = in_strip ? menu_title_at(n->titles, e.x) : -1;
  if (is_open(n)) {
    if (down) {
      n->menu_ate_buttons |= bit;
      // Another title switches menus; the open title, a pop-up's surroundings or another button
      // close the menu. The press is used up either way, so a click meant to dismiss the menu does
      // not reach the display.
      if (e.button == SDL_BUTTON_LEFT && title >= 0 && title != n->open_title) open_title(w, title);
      else window_menu_close(w);
      return 1;
    }
    // A release over a pop-up (the press was on a title): its row is chosen.
    int wx = 0, wy = 0, row = -1;
    size_t level = 0;
    SDL_GetWindowPosition(n->window, &wx, &wy);
    // A release elsewhere, such as on the title just pressed, leaves the menu open for a second
    // click.
    if (e.button == SDL_BUTTON_LEFT && popup_at(n, wx + e.x, wy + e.y, &level, &row) && row >= 0)
      choose(w, n->menu_levels[level].popup.rows[static_cast<size_t>(row)].item, level, row);
    return 1;
  }
  // With no menu open, clicks below the strip are the display's; those in the strip are taken even
  // when they hit no title.
  if (!in_strip) return 0;
  if (down && e.button == SDL_BUTTON_LEFT && title >= 0) {
    const MenuTitle& t = n->titles[static_cast<size_t>(title)];
    if (t.item->children) open_title(w, title);
    else choose(w, t.item, 0, -1);  // a title without a menu is a command of its own
  }
  return 1;
}

int window_menu_motion(DisplayWindow* w, const SDL_MouseMotionEvent& e)
{
  DisplayWindowNative* n = w->native;
  if (!is_open(n)) return 0;
  int wx = 0, wy = 0, row = -1;
  size_t level = 0;
  // The window can receive the motion while the pointer is over a pop-up, as in a drag from a
  // title, so the point is converted to desktop coordinates for popup_at.
  SDL_GetWindowPosition(n->window, &wx, &wy);
  if (e.y >= 0 && e.y < w->menu_height) {
    int title = menu_title_at(n->titles, e.x);
    if (title >= 0 && title != n->open_title) open_title(w, title);
  } else if (popup_at(n, wx + e.x, wy + e.y, &level, &row)) {
    hover(w, level, row);
  }
  return 1;
}

int window_menu_focus(DisplayWindow* w, bool gained)
{
  DisplayWindowNative* n = w->native;
  // The time limit covers a loss reported late: for a pop-up shown at 1000 ms, one at 1400 is
  // still the menu's even if the menu has closed, and one at 1500 is the user's.
  if (!gained && (is_open(n) || SDL_GetTicks64() < n->menu_focus_until)) {
    n->menu_took_focus = true;
    return 1;
  }
  // Taken when the menu moved the focus and the window still counts as active, so no change is
  // reported. Both flags are cleared together: the next gain is the user's again.
  if (gained && (n->menu_gives_focus || n->menu_took_focus) && w->active) {
    n->menu_gives_focus = false;
    n->menu_took_focus = false;
    return 1;
  }
  return 0;
}

ErrorCode set_menu_strip(DisplayWindow* w) { return gui_request_run(GUI_MENU_STRIP, w, 0, 0, 0); }

int menu_item_command(DisplayWindow* w, int number)
{
  DisplayWindowNative* n = w->native;
  // Callers may pass any window, so a missing record or strip gives 0, as does a number that finds
  // no item.
  if (!n || !n->has_strip) return 0;
  int selected = 0;
  MenuItem* item = menu_strip_command(n->strip, number, &selected);
  if (!item) return 0;
  if (auto select = window_event_sink().menu_select) select(w->display, item->id, selected);
  // The command counts as handled even when no menu_select receiver is set.
  return 1;
}

int menu_item_number(DisplayWindow* w, const MenuItem* item)
{
  // The live state belongs to the main thread, so the lookup runs there whichever thread asks. -1
  // means there is no strip.
  return on_main([&]() -> int32_t {
    return w->native && w->native->has_strip ? menu_item_number(w->native->strip, item) : -1;
  });
}

ErrorCode menu_item_change(DisplayWindow* w, const MenuItem* item, uint32_t set, uint32_t clear)
{
  return on_main([&]() -> int32_t {
    DisplayWindowNative* n = w->native;
    if (!n || !n->open) return ERR_CLOSEDDISPLAY;
    // An open window without a strip has nothing to change, and the call still succeeds.
    if (n->has_strip) menu_strip_change(n->strip, item, set, clear);
    // An open pop-up shows the change at once.
    for (DisplayWindowNative::MenuLevel& l : n->menu_levels) level_paint(w, l);
    return ERR_NONE;
  });
}

ErrorCode menu_item_state(DisplayWindow* w, const MenuItem* item, uint32_t* flags)
{
  // Filled in on the main thread through the lambda's reference. *flags is written in every case,
  // so it reads 0 when the display is closed or has no strip.
  uint32_t state = 0;
  int32_t code = on_main([&]() -> int32_t {
    DisplayWindowNative* n = w->native;
    if (!n || !n->open) return ERR_CLOSEDDISPLAY;
    if (n->has_strip) menu_strip_state(n->strip, item, &state);
    return ERR_NONE;
  });
  *flags = state;
  return code;
}
