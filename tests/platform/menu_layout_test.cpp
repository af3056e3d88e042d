// The menu strip's and pop-ups' layout and painting with a face of fixed
// metrics: every glyph 7 pixels on, a 5 x 9 block of full coverage on the
// baseline; lines 14 pixels, the baseline 11 below the top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "platform/menu_layout.h"
#include "support/menu_tree.h"

namespace {

const uint8_t kBlock[5 * 9] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                               255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                               255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

bool block_glyph(void*, uint32_t code, GlyphCoverage* out)
{
  *out = GlyphCoverage{code == ' ' ? nullptr : kBlock, 5, 9, 5, 1, 9, 7};
  return true;
}
const TextFace kFace{11, 14, nullptr, block_glyph};

using Tree = pm_test::MenuTree;

struct Canvas {
  int width, height;
  std::vector<uint32_t> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0x123456) {}
  MenuCanvas view() { return {pixels.data(), width, height, width}; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // The columns holding a pixel of the colour within rows [y0, y1).
  std::vector<int> columns_of(uint32_t colour, int y0, int y1) const
  {
    std::vector<int> out;
    for (int x = 0; x < width; x++)
      for (int y = y0; y < y1; y++)
        if (at(x, y) == colour) {
          out.push_back(x);
          break;
        }
    return out;
  }
};

TEST(MenuLayout, TitlesSitInARowWithTheirPadding)
{
  Tree t;
  MenuItem* top = t.list({t.item("File"), t.item("Ed"), t.item("Window")});
  EXPECT_EQ(menu_strip_height(kFace), 20);
  std::vector<MenuTitle> titles = menu_strip_layout(kFace, top);
  ASSERT_EQ(titles.size(), 3u);
  const int x[] = {0, 44, 74}, w[] = {44, 30, 58};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(titles[i].x, x[i]) << i;
    EXPECT_EQ(titles[i].width, w[i]) << i;
  }
  struct Hit {
    int x, title;
  } hits[] = {{-1, -1}, {0, 0}, {43, 0}, {44, 1}, {73, 1}, {131, 2}, {132, -1}};
  for (const Hit& h : hits) EXPECT_EQ(menu_title_at(titles, h.x), h.title) << h.x;
}

TEST(MenuLayout, TextWidthFollowsTheTextMode)
{
  EXPECT_EQ(menu_text_width(kFace, "ab"), 14);
  EXPECT_EQ(menu_text_width(kFace, "\xc3\xa9"), 7);  // one character in UTF-8
  set_text_mode(TEXTMODE_LATIN1);
  EXPECT_EQ(menu_text_width(kFace, "\xc3\xa9"), 14);  // two in ISO-8859-1
  set_text_mode(TEXTMODE_UTF8);
}

TEST(MenuLayout, PopupRowsSeparatorsAndShortcuts)
{
  Tree t;
  MenuItem* first = t.list({t.item("Open"), t.item(nullptr), t.item("Quit", 0, "q"), t.item("Reload", 0, "F5")});
  MenuPopup p = menu_popup_layout(kFace, first, "Strg");
  ASSERT_EQ(p.rows.size(), 4u);
  const int y[] = {1, 21, 28, 48}, h[] = {20, 7, 20, 20};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(p.rows[i].y, y[i]) << i;
    EXPECT_EQ(p.rows[i].height, h[i]) << i;
  }
  EXPECT_EQ(p.height, 69);
  EXPECT_STREQ(p.rows[2].label, "Quit");
  EXPECT_STREQ(p.rows[2].shortcut, "Strg+q");
  EXPECT_STREQ(p.rows[3].shortcut, "F5");
  EXPECT_FALSE(menu_row_selectable(p.rows[1]));
  // The frame, the check column, the widest label (6 x 7), the gap, the
  // widest shortcut (6 x 7) and the arrow column.
  EXPECT_EQ(p.width, 2 + MENU_CHECK_COLUMN + 42 + MENU_SHORTCUT_GAP + 42 + MENU_ARROW_COLUMN);
  struct Hit {
    int y, row;
  } hits[] = {{0, -1}, {1, 0}, {20, 0}, {21, 1}, {27, 1}, {28, 2}, {67, 3}, {68, -1}};
  for (const Hit& k : hits) EXPECT_EQ(menu_row_at(p, k.y), k.row) << k.y;
  // A pop-up of one short label keeps a usable width.
  EXPECT_EQ(menu_popup_layout(kFace, t.item("A"), "Ctrl").width, 60);
}

TEST(MenuLayout, TheStripShowsItsLabelsAndTheOpenTitle)
{
  Tree t;
  MenuItem* top = t.list({t.item("Fi"), t.item("Ed")});
  std::vector<MenuTitle> titles = menu_strip_layout(kFace, top);
  Canvas c(100, 20);
  menu_strip_paint(c.view(), kFace, titles, -1);
  // Glyph blocks from x 8 + 1, two per label, on rows 5 to 13 (baseline 14).
  EXPECT_EQ(c.columns_of(MENU_TEXT, 0, 20), (std::vector<int>{9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 39, 40, 41, 42,
                                                               43, 46, 47, 48, 49, 50}));
  EXPECT_EQ(c.at(9, 4), MENU_BACKGROUND);
  EXPECT_EQ(c.at(9, 5), MENU_TEXT);
  EXPECT_EQ(c.at(9, 13), MENU_TEXT);
  EXPECT_EQ(c.at(9, 14), MENU_BACKGROUND);
  EXPECT_EQ(c.at(99, 19), MENU_BACKGROUND);

  menu_strip_paint(c.view(), kFace, titles, 1);
  EXPECT_EQ(c.at(30, 0), MENU_HIGHLIGHT);
  EXPECT_EQ(c.at(59, 19), MENU_HIGHLIGHT);
  EXPECT_EQ(c.at(60, 0), MENU_BACKGROUND);
  EXPECT_EQ(c.at(39, 5), MENU_HIGHLIGHT_TEXT);
  EXPECT_EQ(c.at(9, 5), MENU_TEXT);
}

TEST(MenuLayout, PopupMarksGreyRowsAndTheHighlight)
{
  Tree t;
  MenuItem* sub = t.item("S");
  MenuItem* tog = t.item("T", MENUITEM_TOGGLE | MENUITEM_SELECTED);
  MenuItem* off = t.item("D", MENUITEM_DISABLED);
  MenuItem* radio = t.item("R", MENUITEM_RADIO);
  MenuItem* more = t.sub("M", sub);
  MenuItem* first = t.list({tog, t.item(nullptr), off, radio, more});
  MenuStrip strip;
  ASSERT_EQ(menu_strip_build(first, &strip), ERR_NONE);
  MenuPopup p = menu_popup_layout(kFace, first, "Ctrl");
  Canvas c(p.width, p.height);
  menu_popup_paint(c.view(), kFace, p, 3, strip);
  // The frame; the label column starts after the check column.
  EXPECT_EQ(c.at(0, 0), MENU_FRAME);
  EXPECT_EQ(c.at(p.width - 1, p.height - 1), MENU_FRAME);
  const int label_x = 1 + MENU_CHECK_COLUMN + 1, check_x = 1 + MENU_CHECK_COLUMN / 2;
  auto row_mid = [&](int i) { return p.rows[i].y + p.rows[i].height / 2; };
  EXPECT_EQ(c.at(label_x, p.rows[0].y + 8), MENU_TEXT);
  EXPECT_EQ(c.at(label_x, p.rows[2].y + 8), MENU_DISABLED);
  // The separator's line across the middle of its rows.
  EXPECT_EQ(c.at(p.width / 2, p.rows[1].y + 3), MENU_FRAME);
  // The highlight: the radio row, white text, its dot (the first of its
  // group shows the mark).
  EXPECT_EQ(c.at(2, p.rows[3].y), MENU_HIGHLIGHT);
  EXPECT_EQ(c.at(label_x, p.rows[3].y + 8), MENU_HIGHLIGHT_TEXT);
  EXPECT_EQ(c.at(check_x, row_mid(3)), MENU_HIGHLIGHT_TEXT);
  // The tick of the selected toggle; nothing in the check column of the others.
  int tick = 0;
  for (int y = p.rows[0].y; y < p.rows[0].y + p.rows[0].height; y++)
    for (int x = 1; x < 1 + MENU_CHECK_COLUMN; x++) tick += c.at(x, y) == MENU_TEXT;
  EXPECT_GT(tick, 8);
  for (int y = p.rows[2].y; y < p.rows[2].y + p.rows[2].height; y++)
    for (int x = 1; x < 1 + MENU_CHECK_COLUMN; x++) EXPECT_EQ(c.at(x, y), MENU_BACKGROUND) << x << "," << y;
  // The submenu's arrow in the arrow column.
  int arrow = 0;
  for (int y = p.rows[4].y; y < p.rows[4].y + p.rows[4].height; y++)
    for (int x = p.width - 1 - MENU_ARROW_COLUMN; x < p.width - 1; x++) arrow += c.at(x, y) == MENU_TEXT;
  EXPECT_GT(arrow, 6);
  // Deselected in the live state, the toggle loses its tick.
  ASSERT_EQ(menu_strip_change(strip, tog, 0, MENUITEM_SELECTED), 1);
  menu_popup_paint(c.view(), kFace, p, -1, strip);
  EXPECT_EQ(c.at(2, p.rows[3].y), MENU_BACKGROUND);
  for (int y = p.rows[0].y; y < p.rows[0].y + p.rows[0].height; y++)
    for (int x = 1; x < 1 + MENU_CHECK_COLUMN; x++) EXPECT_EQ(c.at(x, y), MENU_BACKGROUND);
}

}  // namespace
