// text_draw's forms that no command of its own reaches yet: the planes a
// TEXTOBJECT draw hands back, bitmap-only draws that record their line
// breaks and tab decisions in the job and replay them, raw text, a scaled
// font set back afterwards, and planes too large for any bitmap.
#include <gtest/gtest.h>

#include <vector>

#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "text/fonts/font_front_end.h"
#include "text/layout/text_draw.h"
#include "text/text_library.h"

namespace {

class TextDraw : public ::testing::Test {
 protected:
  void TearDown() override { text_close(nullptr); }

  TextJob job(const char* text, int flags = TEXTSTYLE_NORMAL)
  {
    TextStyle style = kTextStyleDefaults;
    font_default(&style.font);
    style.flags = flags;
    TextJob j = text_job_make(style, text);
    j.encoding = 0;
    return j;
  }
  // The planes of a draw (freed when the test ends).
  TextObjectBitmaps draw(TextJob* j, int kind, int flags, const TransformRecord* t = nullptr, int raw = 0,
                         ErrorCode expect = ERR_NONE)
  {
    TextObjectBitmaps b{};
    EXPECT_EQ(text_draw(nullptr, nullptr, nullptr, j, kind, raw, t, nullptr, flags, &b), expect);
    held_.push_back(b);
    return b;
  }
  ~TextDraw() override
  {
    for (TextObjectBitmaps& b : held_) {
      bitmap_free(b.bitmap);
      plane_free(b.mask);
      plane_free(b.alpha);
    }
  }
  std::vector<TextObjectBitmaps> held_;
};

TEST_F(TextDraw, ATextObjectGetsItsPlanesAndOffsets)
{
  TextJob j = job("Hello", TEXTSTYLE_EDGE);
  const TextObjectBitmaps b = draw(&j, OBJ_TEXTOBJECT, 0);
  // 40 wide and 8 high with an edge of 2 all round, one row more than the line.
  EXPECT_EQ(b.width, 44);
  EXPECT_EQ(b.height, 13);
  EXPECT_EQ(b.left_offset, -2);
  EXPECT_EQ(b.top_offset, -2);
  EXPECT_TRUE(b.bitmap && b.mask && !b.alpha);
  j.style.colour = 0x80FFFFFF;
  const TextObjectBitmaps t = draw(&j, OBJ_TEXTOBJECT, 0);
  EXPECT_TRUE(t.bitmap && t.alpha && !t.mask);
  // No table is kept unless the draw is bitmap-only.
  j.wrap = 10;
  draw(&j, OBJ_TEXTOBJECT, 0);
  EXPECT_EQ(j.wrap_table, nullptr);
}

TEST_F(TextDraw, BitmapOnlyDrawsRecordTheirBreaksAndReplayThem)
{
  TextJob j = job("aa bb cc dd");
  j.wrap = 40;  // two words a line
  const TextObjectBitmaps first = draw(&j, OBJ_TEXTOBJECT, TEXTDRAW_BITMAP_ONLY);
  ASSERT_NE(j.wrap_table, nullptr);
  ASSERT_EQ(j.wrap_count, 1);
  EXPECT_EQ(j.wrap_table[0], 2);
  EXPECT_EQ(first.height, 17);
  // Replayed, the breaks stay whatever the width.
  j.wrap = 0;
  EXPECT_EQ(draw(&j, OBJ_TEXTOBJECT, TEXTDRAW_BITMAP_ONLY).height, 17);
  j.wrap = 1000;
  EXPECT_EQ(draw(&j, OBJ_TEXTOBJECT, TEXTDRAW_BITMAP_ONLY).height, 17);
  text_job_free_tables(&j);
  // Without breaks an empty table is recorded: the lines stay as they were.
  j.wrap = 1000;
  draw(&j, OBJ_TEXTOBJECT, TEXTDRAW_BITMAP_ONLY);
  ASSERT_NE(j.wrap_table, nullptr);
  EXPECT_EQ(j.wrap_count, 0);
  j.wrap = 8;
  EXPECT_EQ(draw(&j, OBJ_TEXTOBJECT, TEXTDRAW_BITMAP_ONLY).height, 9);
  text_job_free_tables(&j);
}

TEST_F(TextDraw, PrintRecordsItsTabsAndReplaysThemWithinTheStops)
{
  TextJob j = job("a\tb\tc");
  j.wrap = 639;  // the right margin
  j.tab_count = 2;
  j.tabs[0] = 40;
  j.tabs[1] = 80;
  const TextObjectBitmaps b = draw(&j, OBJ_PRINT, TEXTDRAW_BITMAP_ONLY);
  ASSERT_EQ(j.tab_table_count, 2);
  EXPECT_EQ(j.tab_table[0], 0);
  EXPECT_EQ(j.tab_table[1], 1);
  EXPECT_EQ(b.width, 88);
  // A replayed stop past the job's stops is a new line.
  j.tab_table[1] = 5;
  const TextObjectBitmaps replayed = draw(&j, OBJ_PRINT, TEXTDRAW_BITMAP_ONLY);
  EXPECT_EQ(replayed.width, 48);
  EXPECT_EQ(replayed.height, 17);
  text_job_free_tables(&j);
}

TEST_F(TextDraw, RawTextHasNoTags)
{
  TextJob j = job("[b] x ] [[");
  draw(&j, OBJ_TEXTOBJECT, 0, nullptr, 0, ERR_TEXTSYNTAX);
  // "[b] x ] [" in raw mode: nine characters.
  EXPECT_EQ(draw(&j, OBJ_TEXTOBJECT, 0, nullptr, 1).width, 72);
}

TEST_F(TextDraw, AScaledFontIsSetBackAfterwards)
{
  TextJob j = job("Hamburgefonstiv", TEXTSTYLE_ANTIALIAS);
  ASSERT_EQ(font_open_cached("Bitstream Vera Sans", 20, FONTENGINE_INBUILT, 1, 0, 0, &j.style.font), ERR_NONE);
  const TextObjectBitmaps plain = draw(&j, OBJ_TEXTOBJECT, TEXTDRAW_BITMAP_ONLY);
  TransformRecord t;
  copy_default_transform(&t);
  t.matrix[0] = t.matrix[3] = 2;
  const TextObjectBitmaps twice = draw(&j, OBJ_TEXTOBJECT, TEXTDRAW_BITMAP_ONLY, &t);
  EXPECT_EQ(twice.height, 41);
  EXPECT_NEAR(twice.width, 2 * plain.width, 4);
  EXPECT_EQ(j.style.font->scale_x, 1.0);
  EXPECT_EQ(j.style.font->height, 20);
}

TEST_F(TextDraw, PlanesPastEveryBitmapFailBeforeAnythingIsDrawn)
{
  TextJob j = job("x\ny");
  j.cursor_x = 2000000000;
  j.wrap = 2147483647;
  const TextObjectBitmaps none = draw(&j, OBJ_PRINT, TEXTDRAW_BITMAP_ONLY, nullptr, 0, ERR_BITMAP);
  EXPECT_EQ(none.bitmap, nullptr);
}

}  // namespace
