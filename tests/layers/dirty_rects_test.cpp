// Dirty rectangles: the one-pass merge (touching rectangles meet, a gap of
// one pixel does not, a grown entry goes on absorbing), redraws of what is
// left, rectangles cut to the picture, and a list that cannot take a
// rectangle redrawing the whole picture once instead of losing it.
#include "layers/layer_fixture.h"

namespace {

using layer_test::g_calls;
using layer_test::rect;

// Rectangles are pushed into a list, merged, and either read back as text or redrawn, where the
// fixture's call log shows one compose and one present for each rectangle left. Corners here are
// inclusive, as in the list's own entries, while pushing takes a position and a size. The last
// argument of a push says whether the list may grow; a list that cannot take a rectangle is
// flagged whole, and its redraw then covers the entire picture.
struct R {
  int x1, y1, x2, y2;
};

// Inclusive corners become sizes by adding one: (0, 0, 9, 9) is pushed as 10 x 10. Merging only
// flags the entries it absorbs and leaves them in the array, so they are filtered out here and
// count alone would say too much. The rest keep the order of the array.
std::vector<R> left_after_merge(const std::vector<R>& in)
{
  LocalDirtyRects l;
  for (const R& r : in) dirty_rects_push(&l.list, r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, 1);
  dirty_rects_merge(&l.list);
  std::vector<R> out;
  for (int i = 0; i < l.list.count; i++) {
    const DirtyRect& d = l.list.rects[i];
    if (!d.absorbed) out.push_back({d.x1, d.y1, d.x2, d.y2});
  }
  return out;
}

std::string text(const std::vector<R>& rs)
{
  std::string s;
  for (const R& r : rs)
    s += "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
         std::to_string(r.y2) + ")";
  return s;
}

TEST(DirtyRects, MergeJoinsWhatOverlapsOrTouches)
{
  // Joining takes the bounding box: the diagonal pair of 100 and 9 pixels becomes 13 x 13. In
  // "grown past one it had passed" the first entry misses 20 to 29, grows to 0 to 19 through the
  // third, and now touches the second; a single rectangle must still come out.
  struct Case {
    const char* name;
    std::vector<R> in;
    const char* left;
  } cases[] = {
      {"touching columns", {{0, 0, 9, 9}, {10, 0, 19, 9}}, "(0,0,19,9)"},
      {"a one-pixel gap", {{0, 0, 9, 9}, {11, 0, 19, 9}}, "(0,0,9,9)(11,0,19,9)"},
      {"touching rows", {{0, 0, 9, 9}, {0, 10, 9, 12}}, "(0,0,9,12)"},
      {"diagonal corners touch", {{0, 0, 9, 9}, {10, 10, 12, 12}}, "(0,0,12,12)"},
      {"inside", {{0, 0, 9, 9}, {2, 2, 3, 3}}, "(0,0,9,9)"},
      {"a grown entry absorbs later ones", {{0, 0, 9, 9}, {10, 0, 19, 9}, {20, 0, 29, 9}}, "(0,0,29,9)"},
      {"grown past one it had passed", {{0, 0, 9, 9}, {20, 0, 29, 9}, {10, 0, 19, 9}}, "(0,0,29,9)"},
      // Real coordinates as large as the old marker stay entries.
      {"far right", {{100000, 0, 100009, 9}, {0, 0, 9, 9}}, "(100000,0,100009,9)(0,0,9,9)"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(left_after_merge(c.in)), c.left) << c.name;
}

TEST(DirtyRects, PushesGrowOrMarkTheListWhole)
{
  LocalDirtyRects l;
  EXPECT_FALSE(dirty_rects_push(&l.list, 5, 5, 0, 3, 1)) << "an empty rectangle";
  EXPECT_EQ(l.list.capacity, 0) << "no memory before the first rectangle";
  // One push more than the first step holds, which forces exactly one growth.
  for (int i = 0; i < DIRTY_RECTS_STEP + 1; i++) ASSERT_TRUE(dirty_rects_push(&l.list, i, 0, 1, 1, 1));
  EXPECT_EQ(l.list.capacity, 2 * DIRTY_RECTS_STEP);
  EXPECT_EQ(l.list.rects[DIRTY_RECTS_STEP].x1, DIRTY_RECTS_STEP) << "the old entries were kept";
  EXPECT_FALSE(l.list.whole);

  // A list that may not grow keeps its entries and stands for the whole picture.
  DirtyRectList* fixed = dirty_rects_new();
  ASSERT_NE(fixed, nullptr);
  // With growth forbidden these pushes still succeed, so a list from dirty_rects_new has room for
  // one step from the start.
  for (int i = 0; i < DIRTY_RECTS_STEP; i++) ASSERT_TRUE(dirty_rects_push(fixed, i, 0, 1, 1, 0));
  EXPECT_FALSE(dirty_rects_push(fixed, 0, 0, 1, 1, 0));
  EXPECT_TRUE(fixed->whole);
  EXPECT_EQ(fixed->count, DIRTY_RECTS_STEP);
  // Clearing resets the flag along with the count; otherwise the emptied list would still stand
  // for the whole picture.
  dirty_rects_clear(fixed);
  EXPECT_FALSE(fixed->whole);
  EXPECT_EQ(fixed->count, 0);
  dirty_rect_list_free(fixed);
}

class DirtyRedraw : public layer_test::LayerTest {};

TEST_F(DirtyRedraw, EntriesAreRedrawnCutToThePicture)
{
  LocalDirtyRects l;
  dirty_rects_push(&l.list, -5, 3, 10, 4, 1);     // partly left of the picture
  dirty_rects_push(&l.list, 700, 0, 10, 10, 1);   // wholly outside
  dirty_rects_push(&l.list, 630, 470, 20, 20, 1); // over the bottom right corner
  dirty_rects_push(&l.list, 100, 100, 5, 5, 1);
  dirty_rects_push(&l.list, 105, 100, 5, 5, 1);
  dirty_rects_merge(&l.list);
  dirty_rects_redraw(vm_, &l.list);
  // Columns -5 to 4 are cut to 0 to 4, and 20 x 20 at the corner to 10 x 10. The rectangle at 700
  // leaves no call at all, and the last two, touching at columns 104 and 105, are drawn as one.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"compose 0 " + rect(0, 3, 5, 4), "present " + rect(0, 3, 5, 4),
                                               "compose 0 " + rect(630, 470, 10, 10),
                                               "present " + rect(630, 470, 10, 10),
                                               "compose 0 " + rect(100, 100, 10, 5),
                                               "present " + rect(100, 100, 10, 5)}));
  EXPECT_EQ(layer_test::g_presented_from[0], d_->work_buffer->store);
}

TEST_F(DirtyRedraw, AGrowthThatFailsRedrawsTheWholePictureOnce)
{
  // With the limit at one step the next push fails although its last argument allows growth.
  dirty_rects_set_capacity_limit(DIRTY_RECTS_STEP);
  LocalDirtyRects l;
  for (int i = 0; i < DIRTY_RECTS_STEP; i++) dirty_rects_push(&l.list, i % 600, 7, 3, 3, 1);
  EXPECT_FALSE(dirty_rects_push(&l.list, 20, 20, 3, 3, 1));
  EXPECT_TRUE(l.list.whole);
  dirty_rects_redraw(vm_, &l.list);
  // The entries stored before the failure are not drawn one by one; the single full redraw covers
  // them.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"compose 0 " + rect(0, 0, 640, 480), "present " + rect(0, 0, 640, 480)}));
}

TEST_F(DirtyRedraw, TheDisplaysRefreshListWhileDoubleBuffering)
{
  d_->output.dbuf_dirty = dirty_rects_new();
  ASSERT_NE(d_->output.dbuf_dirty, nullptr);
  add_display_dirty_rect(3, 4, 5, 6);
  EXPECT_EQ(d_->output.dbuf_dirty->count, 0) << "not double buffering";
  d_->output.dbuf_active = 1;
  add_display_dirty_rect(3, 4, 5, 6);
  ASSERT_EQ(d_->output.dbuf_dirty->count, 1);
  // Inclusive again: 3 + 5 - 1 = 7 and 4 + 6 - 1 = 9.
  EXPECT_EQ(d_->output.dbuf_dirty->rects[0].x2, 7);
  EXPECT_EQ(d_->output.dbuf_dirty->rects[0].y2, 9);
  EXPECT_FALSE(d_->output.dbuf_dirty->whole);
  add_display_dirty_rect(0, 0, 640, 480);
  EXPECT_TRUE(d_->output.dbuf_dirty->whole) << "drawing over the whole picture";
  // The full-size rectangle sets the flag and is not stored as an entry.
  EXPECT_EQ(d_->output.dbuf_dirty->count, 1);
}

}  // namespace
