// The painting half of menu_layout.h.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/menu_layout.h"

namespace {

// Clips the rectangle to the canvas before writing; rows are stepped by pitch, which may differ
// from the width.
void fill(const MenuCanvas& c, int x, int y, int w, int h, uint32_t colour)
{
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, c.width), y1 = std::min(y + h, c.height);
  for (int row = y0; row < y1; row++) std::fill(c.pixels + static_cast<size_t>(row) * c.pitch + x0,
                                               c.pixels + static_cast<size_t>(row) * c.pitch + x1, colour);
}

void plot(const MenuCanvas& c, int x, int y, uint32_t colour)
{
  if (x >= 0 && y >= 0 && x < c.width && y < c.height) c.pixels[static_cast<size_t>(y) * c.pitch + x] = colour;
}

// Blends each colour byte by a coverage of 0 to 255; the 127 rounds to nearest. White over black
// at 128 gives (255 * 128 + 127) / 255 = 128, so 0x808080.
uint32_t mix(uint32_t under, uint32_t over, unsigned a)
{
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    out |= ((u * (255 - a) + o * a + 127) / 255) << shift;
  }
  return out;
}

// The text with its baseline at y, from x; nothing beyond right.
void text(const MenuCanvas& c, const TextFace& face, int x, int y, int right, const char* s, uint32_t colour)
{
  const char* end = s + std::strlen(s);
  for (const char* p = s; p < end;) {
    uint32_t code = menu_text_next(&p, end);
    GlyphCoverage g{};
    // x must stay put here, or the text would outgrow the width menu_text_width found.
    if (!face.glyph || !face.glyph(face.self, code, &g)) continue;
    for (int row = 0; g.pixels && row < g.height; row++) {
      // g.top counts rows upward from the baseline, so a larger one starts the glyph higher.
      int py = y - g.top + row;
      if (py < 0 || py >= c.height) continue;
      for (int col = 0; col < g.width; col++) {
        int px = x + g.left + col;
        unsigned a = g.pixels[static_cast<size_t>(row) * g.pitch + col];
        // Clipping is per pixel: a glyph that crosses right is cut there, not dropped whole.
        if (!a || px < 0 || px >= c.width || px >= right) continue;
        uint32_t& d = c.pixels[static_cast<size_t>(py) * c.pitch + px];
        d = mix(d, colour, a);
      }
    }
    x += g.advance;
  }
}

// Bresenham's line: dy is kept negative, so one loop serves every slope and direction, and both
// end points are drawn.
void line(const MenuCanvas& c, int x1, int y1, int x2, int y2, uint32_t colour)
{
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
  for (;;) {
    plot(c, x1, y1, colour);
    plot(c, x1, y1 + 1, colour);  // two pixels thick
    if (x1 == x2 && y1 == y2) return;
    // Both tests need the error from before this step, as the first may change err; passing both
    // makes a diagonal step.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

void tick(const MenuCanvas& c, int cx, int cy, uint32_t colour)
{
  // The strokes share the point (cx - 1, cy + 2), so the tick has no gap at its bend.
  line(c, cx - 4, cy - 1, cx - 1, cy + 2, colour);
  line(c, cx - 1, cy + 2, cx + 4, cy - 4, colour);
}

void dot(const MenuCanvas& c, int cx, int cy, uint32_t colour)
{
  // The limit of 10 rounds the shape: rows 0 and 1 off the centre reach 3 pixels sideways, row 2
  // reaches 2 and row 3 reaches 1.
  for (int y = -3; y <= 3; y++)
    for (int x = -3; x <= 3; x++)
      if (x * x + y * y <= 10) plot(c, cx + x, cy + y, colour);
}

void arrow(const MenuCanvas& c, int x, int cy, uint32_t colour)
{
  // Columns of 7, 5, 3 and 1 pixels make a triangle whose tip is at x + 3.
  for (int i = 0; i <= 3; i++)
    for (int y = cy - (3 - i); y <= cy + (3 - i); y++) plot(c, x + i, y, colour);
}

}  // namespace

void menu_strip_paint(const MenuCanvas& c, const TextFace& face, const std::vector<MenuTitle>& titles, int open)
{
  fill(c, 0, 0, c.width, c.height, MENU_BACKGROUND);
  for (size_t i = 0; i < titles.size(); i++) {
    const MenuTitle& t = titles[i];
    bool is_open = static_cast<int>(i) == open;
    // The highlight goes down before the label, because glyph edges blend with the pixels already
    // there.
    if (is_open) fill(c, t.x, 0, t.width, c.height, MENU_HIGHLIGHT);
    if (t.item->label)
      text(c, face, t.x + MENU_TITLE_PADDING, 3 + face.ascent, t.x + t.width, t.item->label,
           is_open ? MENU_HIGHLIGHT_TEXT : MENU_TEXT);
  }
}

// The frame and the right-hand columns are placed from the canvas size, the rows from the layout,
// so the canvas should be as large as popup.width and popup.height say.
void menu_popup_paint(const MenuCanvas& c, const TextFace& face, const MenuPopup& popup, int highlight,
                      const MenuStrip& strip)
{
  fill(c, 0, 0, c.width, c.height, MENU_BACKGROUND);
  fill(c, 0, 0, c.width, 1, MENU_FRAME);
  fill(c, 0, c.height - 1, c.width, 1, MENU_FRAME);
  fill(c, 0, 0, 1, c.height, MENU_FRAME);
  fill(c, c.width - 1, 0, 1, c.height, MENU_FRAME);
  for (size_t i = 0; i < popup.rows.size(); i++) {
    const MenuRow& r = popup.rows[i];
    if (!menu_row_selectable(r)) {
      fill(c, 5, r.y + MENU_SEPARATOR_HEIGHT / 2, c.width - 10, 1, MENU_FRAME);
      continue;
    }
    uint32_t state = 0;
    // An item that is not in the strip leaves state at 0 and is drawn enabled and unmarked.
    menu_strip_state(strip, r.item, &state);
    bool lit = static_cast<int>(i) == highlight;
    if (lit) fill(c, 1, r.y, c.width - 2, r.height, MENU_HIGHLIGHT);
    // Disabled wins over lit: a greyed row keeps its grey ink on the highlight bar.
    uint32_t ink = (state & MENUITEM_DISABLED) ? MENU_DISABLED : lit ? MENU_HIGHLIGHT_TEXT : MENU_TEXT;
    int baseline = r.y + 3 + face.ascent, middle = r.y + r.height / 2;
    if (state & MENUITEM_SELECTED) {
      // The live state decides whether a mark shows; the tree's flags only choose its shape.
      if (r.item->flags & MENUITEM_RADIO) dot(c, 1 + MENU_CHECK_COLUMN / 2, middle, ink);
      else tick(c, 1 + MENU_CHECK_COLUMN / 2, middle, ink);
    }
    // Shortcuts end at the arrow column whatever their width. In a pop-up 156 wide, one of 40
    // starts at 156 - 1 - 18 - 40 = 97, which is 24 past a 50 pixel label starting at 23.
    int shortcut_x = c.width - 1 - MENU_ARROW_COLUMN - menu_text_width(face, r.shortcut);
    text(c, face, 1 + MENU_CHECK_COLUMN, baseline, c.width - 1, r.label, ink);
    text(c, face, shortcut_x, baseline, c.width - 1, r.shortcut, ink);
    if (r.item->children) arrow(c, c.width - 1 - MENU_ARROW_COLUMN / 2 - 1, middle, ink);
  }
}
