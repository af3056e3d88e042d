// The compositor over a real display: where each option bit takes the
// background from and what it leaves out, its three debug texts, hidden
// and pending layers, clip regions with and without a mask (also under a
// transparency), and the direct drawing of a front-most layer with the
// cases that fall back to composing.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "display/clip_region.h"
#include "display/clip_regions.h"
#include "layers/layer_fixture.h"
#include "platform/console.h"
#include "support/temp_path.h"

namespace {

using layer_test::g_calls;
using layer_test::rect;

// The tests place small brushes of plain colours as layers, run the compositor or the direct
// drawing of one layer, and read single pixels of the result back, so each expected colour tells
// which source won there. Where the path taken matters as well, they read the fixture's log of
// compose and present calls in g_calls, emptied just before the call under test. A layer takes the
// clip region that p_->clip_region holds while it is shown, so the tests set that field before
// show() and reset it afterwards.
std::vector<int> g_painted;  // the options each sprite painting got

// Stands in for the sprite painter: it logs the options and leaves one green pixel at the position
// it is given, which is (0, 0) for the rectangle composed below.
void paint_sprites(VmState*, DisplayRecord*, BgPicRecord*, BitmapHandle* target, int x, int y, int, int,
                   int options)
{
  g_painted.push_back(options);
  bitmap_write_pixel(target, x, y, 0xFF00FF00u, 0);
}

class Compositor : public layer_test::LayerTest {
 protected:
  // p_->sprites may still hold the cast picture pointer, which is no sprite entry, so it is
  // cleared before the fixture's own TearDown works on p_. The painter is set without any object
  // to belong to and would otherwise stay installed for later tests.
  void TearDown() override
  {
    p_->sprites = nullptr;
    compositor_set_sprite_painter(nullptr);
    LayerTest::TearDown();
  }
};

TEST_F(Compositor, EachOptionBitTakesItsBackgroundAndLeavesOutItsPart)
{
  // The base buffer, the current and the logical bitmap told apart; a red
  // layer at (10, 10) and a "sprite" that paints (0, 0) green.
  bitmap_fill_rect(d_->base_buffer, 0, 0, 640, 480, 0xFF0000AAu);
  BitmapHandle* logical = p_->logical_bitmap;
  BitmapHandle* current = bitmap_new(640, 480, 0, nullptr);
  bitmap_fill_rect(current, 0, 0, 640, 480, 0xFF0000CCu);
  p_->cur_bitmap = current;
  show(brush(1, 4, 4, 0xFF0000), 10, 10);
  compositor_set_sprite_painter(paint_sprites);
  p_->sprites = reinterpret_cast<SpriteListEntry*>(p_);  // never read: the painter is the fake

  // Each source has its own colour: 0xAA base buffer, 0xCC current bitmap, 0x102030 logical
  // bitmap. 0x777777 is the fill of the work buffer, so it means that neither background nor layer
  // was drawn there. An empty painted list means the painter was not called; of these options only
  // COMPOSE_MARKED_SPRITES is handed on to it, the others arrive as 0.
  struct Case {
    int options;
    uint32_t background, layer, sprite_pixel;
    std::vector<int> painted;
  } cases[] = {
      {0, 0xAA, 0xFF0000, 0x00FF00, {0}},
      {COMPOSE_NO_SPRITES, 0xAA, 0xFF0000, 0xAA, {}},
      {COMPOSE_BASE_BUFFER, 0xAA, 0xFF0000, 0x00FF00, {0}},
      {COMPOSE_CURRENT, 0xCC, 0xFF0000, 0x00FF00, {0}},
      {COMPOSE_UNSCALED, 0x102030, 0xFF0000, 0x00FF00, {0}},
      {COMPOSE_BACKGROUND_ONLY, 0xAA, 0xAA, 0xAA, {}},
      {COMPOSE_SPRITES_ONLY, 0x777777, 0x777777, 0x00FF00, {0}},
      {COMPOSE_MARKED_SPRITES, 0x777777, 0x777777, 0x00FF00, {COMPOSE_MARKED_SPRITES}},
  };
  for (const Case& c : cases) {
    g_painted.clear();
    // Filled again for every case; otherwise pixels of the case before could pass for freshly
    // composed ones.
    bitmap_fill_rect(d_->work_buffer, 0, 0, 640, 480, 0xFF777777u);
    layers_compose_rect(vm_, d_, p_, d_->work_buffer, 0, 0, 20, 20, c.options);
    EXPECT_EQ(shown(5, 5), c.background) << c.options;
    EXPECT_EQ(shown(11, 11), c.layer) << c.options;
    EXPECT_EQ(shown(0, 0), c.sprite_pixel) << c.options;
    EXPECT_EQ(g_painted, c.painted) << c.options;
    EXPECT_EQ(shown(30, 30), 0x777777u) << "outside the rectangle, option " << c.options;
  }
  // The picture must let go of the test's bitmap before that is freed, or cur_bitmap would dangle
  // into the teardown.
  p_->cur_bitmap = logical;
  bitmap_free(current);
}

TEST_F(Compositor, BadRectanglesPrintTheirDebugTextAndDrawNothing)
{
  const std::string path = private_temp_path("pm_compositor_console.txt");
  set_debug_output(("::file" + path).c_str());
  bitmap_fill_rect(d_->work_buffer, 0, 0, 640, 480, 0xFF777777u);
  layers_compose_rect(vm_, d_, p_, d_->work_buffer, 0, 0, 0, 5, 0);
  layers_compose_rect(vm_, d_, p_, d_->work_buffer, -1, 0, 5, 5, 0);
  layers_compose_rect(vm_, d_, p_, nullptr, 0, 0, 5, 5, 0);
  layers_compose_rect(vm_, d_, p_, d_->work_buffer, 640, 0, 5, 5, 0);  // beyond the picture: cut to nothing
  // Closed before the file is read, so that all the text has reached it.
  debug_output_close();
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  std::remove(path.c_str());
  // Four calls but three texts: the rectangle starting at column 640 is valid in itself and is
  // dropped silently.
  EXPECT_EQ(got.str(),
            "ERROR! REDRAW CALLED WITH WIDTH/HEIGHT <= 0\n"
            "ERROR! REDRAW CALLED WITH NEGATIVE X/Y COORDINATES\n"
            "ERROR! REDRAW CALLED WITHOUT DSTBM\n");
  EXPECT_EQ(shown(0, 0), 0x777777u);
}

TEST_F(Compositor, HiddenAndPendingLayersLeaveTheBackgroundVisible)
{
  pmLayer* a = show(brush(1, 4, 4, 0xFF0000), 0, 0);
  pmLayer* b = show(brush(2, 4, 4, 0x00FF00), 10, 0);
  show(brush(3, 4, 4, 0x0000FF), 20, 0);
  a->hidden = 1;
  b->pending = 1;
  compose_all();
  // Each sample lies inside one 4 x 4 brush. The third shows that skipping two layers does not end
  // the walk over the rest.
  EXPECT_EQ(shown(1, 1), 0x102030u);
  EXPECT_EQ(shown(11, 1), 0x102030u);
  EXPECT_EQ(shown(21, 1), 0x0000FFu);
}

TEST_F(Compositor, LayersAreDrawnBackToFrontByMaskAlphaAndTransparency)
{
  show(brush(1, 8, 8, 0xFF0000), 0, 0);
  BrushRecord* masked = brush(2, 8, 8, 0x00FF00, OBJ_MASK);
  mask_fill_rect(masked->mask, 0, 0, 4, 8, 1);  // the left half clear
  show(masked, 0, 0);
  BrushRecord* alpha = brush(3, 8, 8, 0x0000FF, OBJ_ALPHACHANNEL);
  alpha_fill_rect(alpha->alpha, 0, 0, 8, 8, 128);
  // Placed at y = 4, so rows 0 to 3 keep the plain mask result and rows 4 to 7 show the blend over
  // both mask halves.
  show(alpha, 0, 4);
  ObjectAttributes a = attrs();
  a.transparency = 128;
  show(brush(4, 2, 2, 0xFFFFFF), 0, 0, &a);
  compose_all();
  EXPECT_EQ(shown(1, 3), 0xFF0000u) << "the mask's clear half";
  EXPECT_EQ(shown(5, 3), 0x00FF00u) << "the mask's set half";
  // Half blue through the alpha plane: (d (256 - 128) + s 128) >> 8.
  EXPECT_EQ(shown(1, 5), ((0xFF * 128) >> 8) << 16 | ((0xFF * 128) >> 8));
  // Here the blue lies over the masked brush's green: (255 * 128) >> 8 = 127, which gives
  // 0x007F7F.
  EXPECT_EQ(shown(5, 5), ((0xFF * 128) >> 8) << 8 | ((0xFF * 128) >> 8));
  // The transparent white at level 127: mix(s, d, 255 - 127) of the mix kernel.
  const uint32_t r = (0xFF * 128 + 0xFF * 128) >> 8, gb = (0xFF * 128) >> 8;
  // Under the white is red, as the mask is clear at (0, 0). Red stays (255 * 128 + 255 * 128) >> 8
  // = 255, green and blue become 127: 0xFF7F7F.
  EXPECT_EQ(shown(0, 0), r << 16 | gb << 8 | gb);
}

TEST_F(Compositor, AClipRegionKeepsALayerToItsBoxAndMask)
{
  BitmapHandle* bits = mask_new(nullptr, 6, 6, 1, nullptr, 0);
  ASSERT_NE(bits, nullptr);
  // A chessboard: bits with an even x + y are set. With the region at (20, 2), picture pixel (20,
  // 2) is bit (0, 0) and set, (21, 2) is bit (1, 0) and clear, (22, 2) is set again.
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++)
      if ((x + y) % 2 == 0) bitmap_write_pixel(bits, x, y, 0, 1);
  ClipRegion* box = clip_region_record(2, 2, 4, 4, nullptr);
  ClipRegion* masked = clip_region_record(20, 2, 6, 6, bits);
  ASSERT_TRUE(box && masked);
  p_->clip_region = box;
  show(brush(1, 10, 10, 0xFF0000), 0, 0);
  p_->clip_region = masked;
  show(brush(2, 10, 10, 0x00FF00), 18, 0);
  ObjectAttributes a = attrs();
  a.transparency = 128;
  show(brush(3, 10, 10, 0xFFFFFF), 18, 0, &a);  // blended through a copy that goes back through the mask
  p_->clip_region = nullptr;
  compose_all();
  EXPECT_EQ(shown(1, 1), 0x102030u);
  // The box of 4 x 4 at (2, 2) ends at column and row 5, so (5, 5) is the last pixel inside and
  // (6, 6) the first outside, though the brush reaches to 9.
  EXPECT_EQ(shown(2, 2), 0xFF0000u);
  EXPECT_EQ(shown(5, 5), 0xFF0000u);
  EXPECT_EQ(shown(6, 6), 0x102030u);
  // The blended value is not worked out here: it must differ from the background and from plain
  // green, and be the same at the next set bit.
  const uint32_t grey = layer_test::LayerTest::pixel(d_->work_buffer, 20, 2);
  EXPECT_NE(grey, 0x102030u);
  EXPECT_NE(grey, 0x00FF00u) << "the white was blended over the green";
  EXPECT_EQ(shown(21, 2), 0x102030u) << "a clear bit of the mask";
  EXPECT_EQ(shown(22, 2), grey);
  EXPECT_EQ(shown(19, 1), 0x102030u) << "outside the region's box";
  // The layers shown under the regions go first, so that none is left referring to a freed region.
  layers_free_all(vm_, p_, 1, 1);
  clip_region_free(vm_, box);
  clip_region_free(vm_, masked);
}

TEST_F(Compositor, DirectDrawingOfAFrontLayerFallsBackWhereItMust)
{
  BitmapHandle* bits = mask_new(nullptr, 4, 4, 0, nullptr, 0);
  ClipRegion* masked = clip_region_record(100, 100, 4, 4, bits);
  struct Case {
    const char* name;
    int plane;
    int transparency;
    bool in_front;
    bool clip_mask;
    bool composed;
  } cases[] = {
      {"plain: straight into the work buffer", 0, 0, false, false, false},
      {"a mask of its own is blitted", OBJ_MASK, 0, false, false, false},
      {"an alpha plane", OBJ_ALPHACHANNEL, 0, false, false, true},
      {"a transparency", 0, 50, false, false, true},
      {"a visible layer in front", 0, 0, true, false, true},
      {"a clip mask", 0, 0, false, true, true},
  };
  int id = 1;
  for (const Case& c : cases) {
    // Layers of the case before would lie over the same place and count as obstruction.
    layers_free_all(vm_, p_, 1, 1);
    ObjectAttributes a = attrs();
    a.transparency = c.transparency;
    p_->clip_region = c.clip_mask ? masked : nullptr;
    pmLayer* l = show(brush(id++, 4, 4, 0xFF0000, c.plane), 100, 100, &a);
    p_->clip_region = nullptr;
    // The layer covers 100 to 103 both ways, so this brush shares just the pixel (103, 103) with
    // it, which is enough to force composing. The clip region is already reset and does not cut
    // it.
    if (c.in_front) show(brush(id++, 2, 2, 0x00FF00), 103, 103);
    clear();
    draw_layer(vm_, l, 1);
    // The first logged call decides: a direct drawing has no compose entry at the front. The test
    // for empty keeps g_calls[0] in range.
    const bool composed = !g_calls.empty() && g_calls[0].rfind("compose", 0) == 0;
    EXPECT_EQ(composed, c.composed) << c.name;
    ASSERT_FALSE(g_calls.empty()) << c.name;
    EXPECT_EQ(g_calls.back(), "present " + rect(100, 100, 4, 4)) << c.name;
    EXPECT_EQ(layer_test::g_presented_from.back(), d_->work_buffer->store) << "the work buffer holds what is shown";
    // Under a clip mask or a transparency the pixel need not be pure red. The layer in front
    // starts at 103 and leaves (101, 101) alone.
    if (!c.clip_mask && !c.transparency) {
      EXPECT_EQ(shown(101, 101), 0xFF0000u) << c.name;
    }
  }
  layers_free_all(vm_, p_, 1, 1);
  clip_region_free(vm_, masked);
}

TEST_F(Compositor, AHiddenLayerIsNotDrawnDirectly)
{
  pmLayer* l = show(brush(1, 4, 4, 0xFF0000), 0, 0);
  l->hidden = 1;
  clear();
  draw_layer(vm_, l, 1);
  // Not even a present call is made.
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Compositor, UnobstructedMeansNoVisibleLayerInFrontSharesAPixel)
{
  pmLayer* back = show(brush(1, 10, 10, 0xFF0000), 0, 0);
  pmLayer* front = show(brush(2, 5, 5, 0x00FF00), 10, 0);  // touches the right edge: no pixel shared
  EXPECT_TRUE(layer_is_unobstructed(p_, back));
  // The position is changed in the record alone, without a redraw; the answer follows drawn_x and
  // drawn_y. The back layer covers columns 0 to 9, so 9 is the last one that collides.
  front->current->drawn_x = 9;  // one column shared
  EXPECT_FALSE(layer_is_unobstructed(p_, back));
  front->hidden = 1;
  EXPECT_TRUE(layer_is_unobstructed(p_, back));
  front->hidden = 0;
  front->pending = 1;
  EXPECT_TRUE(layer_is_unobstructed(p_, back));
  front->pending = 0;
  // Now the columns overlap, 0 to 4 within 0 to 9, and only the rows keep the two apart.
  front->current->drawn_x = 0;
  front->current->drawn_y = 10;  // below the bottom edge
  EXPECT_TRUE(layer_is_unobstructed(p_, back));
  EXPECT_TRUE(layer_is_unobstructed(p_, front)) << "nothing in front of the front layer";
}

}  // namespace
