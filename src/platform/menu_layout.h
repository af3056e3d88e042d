// Where a display's menu strip and its pop-up menus put their parts, and
// their pixels: the titles in a row along the strip, the rows of a pop-up
// (a check column, the label, the shortcut right-aligned, an arrow for a
// submenu; separators thinner), what lies under a point, and the painting
// into 32-bit pixels. Pure: a TextFace measures and draws the texts, which
// are in the current TextMode.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fonts/text_face.h"
#include "platform/menu_strip.h"

// The look.
constexpr uint32_t MENU_BACKGROUND = 0xF0F0F0;
constexpr uint32_t MENU_TEXT = 0x000000;
constexpr uint32_t MENU_DISABLED = 0x808080;
constexpr uint32_t MENU_HIGHLIGHT = 0x3399FF;
constexpr uint32_t MENU_HIGHLIGHT_TEXT = 0xFFFFFF;
constexpr uint32_t MENU_FRAME = 0x808080;  // around a pop-up, and its separators
constexpr int MENU_TITLE_PADDING = 8;      // left and right of a title's label
constexpr int MENU_SEPARATOR_HEIGHT = 7;
constexpr int MENU_CHECK_COLUMN = 22;  // the tick or dot left of the labels
constexpr int MENU_ARROW_COLUMN = 18;  // the submenu arrow right of the shortcuts
constexpr int MENU_SHORTCUT_GAP = 24;  // at least between a label and its shortcut

// The strip is the face's line height and 6 rows tall.
int menu_strip_height(const TextFace& face);

struct MenuTitle {
  MenuItem* item;
  int32_t x, width;
};
// The strip's titles from the left, each its label's width and the padding.
std::vector<MenuTitle> menu_strip_layout(const TextFace& face, MenuItem* first);
// The title under x, -1 for none.
int menu_title_at(const std::vector<MenuTitle>& titles, int x);

struct MenuRow {
  MenuItem* item;
  int32_t y, height;
  char label[256];     // the text before the tab of menu_item_text
  char shortcut[256];  // the text after it
};
struct MenuPopup {
  int32_t width, height;  // with the one-pixel frame
  std::vector<MenuRow> rows;
};
// The pop-up of a level (ctrl: the catalog's word for the Ctrl key).
MenuPopup menu_popup_layout(const TextFace& face, MenuItem* first, const char* ctrl);
// The row under y, -1 for none (or the frame).
int menu_row_at(const MenuPopup& popup, int y);
// A row that can take the highlight: no separator.
bool menu_row_selectable(const MenuRow& row);

// Pixels 0x00RRGGBB, rows pitch pixels apart.
struct MenuCanvas {
  uint32_t* pixels;
  int32_t width, height, pitch;
};
// The strip over the canvas's full width; open: the title shown open, -1 none.
void menu_strip_paint(const MenuCanvas& canvas, const TextFace& face, const std::vector<MenuTitle>& titles,
                      int open);
// The pop-up; highlight: the row under the pointer or chosen by keys, -1
// none. The check marks and the greyed rows are the strip's live state.
void menu_popup_paint(const MenuCanvas& canvas, const TextFace& face, const MenuPopup& popup, int highlight,
                      const MenuStrip& strip);
// The width of a text in the face.
int menu_text_width(const TextFace& face, const char* text);
// The character at *p of a text ending at end, in the current TextMode;
// *p moves past it.
uint32_t menu_text_next(const char** p, const char* end);
