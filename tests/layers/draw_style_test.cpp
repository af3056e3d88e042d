// The draw style's rules that the script cannot read back: the margins a
// shadow adds in each direction, and what moves into the layer attributes
// when a shape becomes a layer.
#include <gtest/gtest.h>

#include "core/events/draw_attrs.h"
#include "layers/draw_style.h"

namespace {

TEST(DrawStyle, ShadowMarginsFollowTheDirection)
{
  struct Row {
    int dir, left, top, right, bottom, grow_w, grow_h;
  };
  // Directions run clockwise from north at 0. The shadow takes its size as a margin on the sides
  // it points to: direction 1 has 6 at the top and 6 at the right, and so grows both width and
  // height by 6.
  const Row rows[] = {
      {0, 0, 6, 0, 0, 0, 6}, {1, 0, 6, 6, 0, 6, 6}, {2, 0, 0, 6, 0, 6, 0}, {3, 0, 0, 6, 6, 6, 6},
      {4, 0, 0, 0, 6, 0, 6}, {5, 6, 0, 0, 6, 6, 6}, {6, 6, 0, 0, 0, 6, 0}, {7, 6, 6, 0, 0, 6, 6},
      {9, 0, 0, 6, 6, 6, 6},  // outside 0..7: south-east
  };
  for (const Row& r : rows) {
    const ShadowMargins m = shadow_margins(6, r.dir);
    EXPECT_EQ(m.left, r.left) << r.dir;
    EXPECT_EQ(m.top, r.top) << r.dir;
    EXPECT_EQ(m.right, r.right) << r.dir;
    EXPECT_EQ(m.bottom, r.bottom) << r.dir;
    int64_t w = 100, h = 50;
    // Adds to the sizes passed in, so they start from 100x50 on each row; direction 4 leaves 100
    // and makes the height 56.
    shadow_dir_offset(r.dir, 6, &w, &h);
    EXPECT_EQ(w, 100 + r.grow_w) << r.dir;
    EXPECT_EQ(h, 50 + r.grow_h) << r.dir;
  }
}

TEST(DrawStyle, StyleBitsMoveIntoLayerAttributes)
{
  // The first fields go into the style and the colour; those from border_on on are what must come
  // out.
  struct Row {
    const char* what;
    int fill;
    uint32_t form;
    int line_width;
    uint32_t color;
    // expected
    int border_on, border_size;
    uint32_t border_color;
    int shadow_on, transparency, line_width_after;
    uint32_t form_after, color_after;
    int changed;
  };
  // Half the width is rounded down: 5 gives a border of 2, 3 gives 1 and 9 gives 4. The colour's
  // top byte moves to the transparency, so 0x80FF0000 leaves 0xFF0000 and 0x80. A filled shape
  // keeps its line width of 5 and gets no border.
  const Row rows[] = {
      {"plain", FILLCOLOR, FORM_NORMAL, 1, 0x123456, 0, 0, 0, 0, 0, 1, FORM_NORMAL, 0x123456, 0},
      {"edge", FILLCOLOR, FORM_NORMAL | FORM_EDGE, 1, 0x123456, 1, 7, 0x110093DD, 0, 0, 1, FORM_NORMAL, 0x123456, 1},
      {"shadow", FILLNONE, FORM_SHADOW | FORM_ANTIALIAS, 1, 0x10, 0, 0, 0, 1, 0, 1, FORM_ANTIALIAS, 0x10, 1},
      // A thick outline: a one-pixel outline inside a border of half its width.
      {"width 5", FILLNONE, FORM_NORMAL, 5, 0x80FF0000, 1, 2, 0xFF0000, 0, 0x80, 1, FORM_NORMAL, 0xFF0000, 1},
      {"width 3", FILLNONE, FORM_NORMAL, 3, 0x00FF00, 1, 1, 0x00FF00, 0, 0, 1, FORM_NORMAL, 0x00FF00, 1},
      {"filled width 5", FILLCOLOR, FORM_NORMAL, 5, 0, 0, 0, 0, 0, 0, 5, FORM_NORMAL, 0, 0},
      // The thick outline's border wins over the style's.
      {"edge and width", FILLNONE, FORM_EDGE, 9, 0x0000FF, 1, 4, 0x0000FF, 0, 0, 1, 0, 0x0000FF, 1},
      {"transparent", FILLCOLOR, FORM_NORMAL, 1, 0xFE00FF00, 0, 0, 0, 0, 0xFE, 1, FORM_NORMAL, 0x00FF00, 1},
  };
  for (const Row& r : rows) {
    // Made anew for each row, because the conversion also changes the style: it clears the edge
    // and shadow bits and may set the line width to 1.
    FillStyle style;
    draw_style_defaults(&style);
    style.fill_type = r.fill;
    style.form_flags = r.form;
    style.tail.draw.line_width = r.line_width;
    // Size 7 differs from every half width in the table, so a border of 7 can only have come from
    // the style.
    style.tail.draw.border_size = 7;
    style.tail.draw.border_color = 0x110093DD;
    style.tail.draw.shadow_size = 9;
    style.tail.draw.shadow_dir = 6;
    style.tail.draw.shadow_color = 0x40000000;
    ObjectAttributes a{};
    uint32_t color = r.color;
    style_bits_to_attrs(&style, &a, &color);
    EXPECT_EQ(a.border.on, r.border_on) << r.what;
    EXPECT_EQ(a.border.size, r.border_size) << r.what;
    EXPECT_EQ(a.border.color, r.border_color) << r.what;
    EXPECT_EQ(a.shadow.on, r.shadow_on) << r.what;
    // The shadow's values are compared only where the row turns it on.
    if (r.shadow_on) {
      EXPECT_EQ(a.shadow.size, 9) << r.what;
      EXPECT_EQ(a.shadow.direction, 6) << r.what;
      EXPECT_EQ(a.shadow.color, 0x40000000u) << r.what;
    }
    EXPECT_EQ(a.transparency, r.transparency) << r.what;
    EXPECT_EQ(style.tail.draw.line_width, r.line_width_after) << r.what;
    EXPECT_EQ(style.form_flags, r.form_after) << r.what;
    EXPECT_EQ(color, r.color_after) << r.what;
    // Set as soon as anything moves, even the transparency alone; "plain" and "filled width 5"
    // leave it 0.
    EXPECT_EQ(a.changed, r.changed) << r.what;
  }
}

TEST(DrawStyle, ValidationKeepsTheLimits)
{
  FillStyle s;
  draw_style_defaults(&s);
  // Each value lies outside its range. Sizes go to the nearest limit (-4 and 0 to 1, 1000 to 64),
  // while an unknown fill type becomes FILLNONE and a bad direction 3, south-east, the direction
  // shadow_margins also uses for 9.
  s.fill_type = 9;
  s.tail.draw.line_width = -4;
  s.tail.draw.shadow_size = 0;
  s.tail.draw.border_size = 1000;
  s.tail.draw.shadow_dir = -1;
  fill_style_validate(&s);
  EXPECT_EQ(s.fill_type, FILLNONE);
  EXPECT_EQ(s.tail.draw.line_width, 1);
  EXPECT_EQ(s.tail.draw.shadow_size, 1);
  EXPECT_EQ(s.tail.draw.border_size, 64);
  EXPECT_EQ(s.tail.draw.shadow_dir, 3);
}

}  // namespace
