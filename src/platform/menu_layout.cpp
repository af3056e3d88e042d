/*
 * Measures menu texts with the caller's TextFace and turns item lists into titles and rows at
 * fixed positions, which the hit tests then search. Painting walks characters with the same
 * menu_text_next, so both agree on where a text ends. Titles and rows keep pointers to the items,
 * so the tree must outlive a layout.
 */
#include "platform/menu_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/text_encoding.h"

namespace {

constexpr int kMinPopupWidth = 60;

int row_height(const TextFace& face) { return face.line_height + 6; }

}  // namespace

uint32_t menu_text_next(const char** p, const char* end)
{
  uint32_t code = static_cast<unsigned char>(**p);
  int length = 1;
  // At least one byte is consumed, so the callers' loops end whatever the decoder returns.
  if (text_mode() == TEXTMODE_UTF8) length = std::max(1, utf8_decode(*p, end, &code));
  *p += length;
  return code;
}

int menu_text_width(const TextFace& face, const char* text)
{
  int width = 0;
  const char* end = text + std::strlen(text);
  for (const char* p = text; p < end;) {
    uint32_t code = menu_text_next(&p, end);
    GlyphCoverage g{};
    // A character without a glyph adds no width, just as painting skips it.
    if (face.glyph && face.glyph(face.self, code, &g)) width += g.advance;
  }
  return width;
}

int menu_strip_height(const TextFace& face) { return face.line_height + 6; }

std::vector<MenuTitle> menu_strip_layout(const TextFace& face, MenuItem* first)
{
  std::vector<MenuTitle> titles;
  int x = 0;
  for (MenuItem* item = first; item; item = item->next) {
    int width = 2 * MENU_TITLE_PADDING + (item->label ? menu_text_width(face, item->label) : 0);
    titles.push_back({item, x, width});
    x += width;
  }
  return titles;
}

int menu_title_at(const std::vector<MenuTitle>& titles, int x)
{
  for (size_t i = 0; i < titles.size(); i++)
    if (x >= titles[i].x && x < titles[i].x + titles[i].width) return static_cast<int>(i);
  return -1;
}

MenuPopup menu_popup_layout(const TextFace& face, MenuItem* first, const char* ctrl)
{
  MenuPopup popup{};
  int y = 1, label_w = 0, shortcut_w = 0;
  for (MenuItem* item = first; item; item = item->next) {
    MenuRow row{};
    row.item = item;
    row.y = y;
    row.height = item->label ? row_height(face) : MENU_SEPARATOR_HEIGHT;
    char text[512];
    menu_item_text(item, ctrl, text, sizeof text);
    const char* tab = std::strchr(text, '\t');
    size_t label_length = tab ? static_cast<size_t>(tab - text) : std::strlen(text);
    // A label over 255 bytes is cut here, and its width is measured after the cut.
    label_length = std::min(label_length, sizeof row.label - 1);
    std::memcpy(row.label, text, label_length);
    row.label[label_length] = 0;
    std::snprintf(row.shortcut, sizeof row.shortcut, "%s", tab ? tab + 1 : "");
    label_w = std::max(label_w, menu_text_width(face, row.label));
    shortcut_w = std::max(shortcut_w, menu_text_width(face, row.shortcut));
    y += row.height;
    popup.rows.push_back(row);
  }
  // y already counts the top frame row. With a line height of 14, two items and a separator give 1
  // + 20 + 20 + 7 + 1 = 49.
  popup.height = y + 1;
  // The gap counts only when some row has a shortcut: label 50 and shortcut 40 give 2 + 22 + 50 +
  // 24 + 40 + 18 = 156.
  popup.width = 2 + MENU_CHECK_COLUMN + label_w + (shortcut_w ? MENU_SHORTCUT_GAP + shortcut_w : 0) +
                MENU_ARROW_COLUMN;
  popup.width = std::max(popup.width, kMinPopupWidth);
  return popup;
}

int menu_row_at(const MenuPopup& popup, int y)
{
  for (size_t i = 0; i < popup.rows.size(); i++)
    if (y >= popup.rows[i].y && y < popup.rows[i].y + popup.rows[i].height) return static_cast<int>(i);
  return -1;
}

bool menu_row_selectable(const MenuRow& row) { return row.item->label != nullptr; }
