// The brush store below the commands: the orphan rule and copy-on-write
// against a fake layer system, and hardware brushes with the test display
// adapter (video bitmaps, their refusal, a display closed and gone).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "display/output_state.h"
#include "layers/blit_object.h"
#include "layers/brush_hardware.h"
#include "layers/brush_store.h"
#include "layers/layer_use.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/support/fake_adapter.h"

namespace {

// A layer system of one list of shown objects: each entry is a layer that
// shows the brush of that reference.
std::vector<ObjectRef> g_layers;

int fake_find(int kind, ObjectRef ref, const void*, BgPicRecord**, void**)
{
  if (kind != OBJ_BRUSH) return 0;
  for (const ObjectRef& r : g_layers)
    if (object_ref_equal(r, ref)) return 1;
  return 0;
}

int fake_retarget(int kind, ObjectRef ref, void* record)
{
  int any = 0;
  if (kind != OBJ_BRUSH) return 0;
  for (ObjectRef& r : g_layers)
    if (object_ref_equal(r, ref)) r = ObjectRef{0, record}, any = 1;
  return any;
}

const LayerUseOps kFakeLayers = {fake_find, fake_retarget};

// The plug-in host's offer of ARGB pixels as a hardware bitmap: a video
// bitmap made from them.
ErrorCode offer_pixels(const uint32_t* pixels, int, int width, int height, int, int, const BitmapHandle*,
                       BitmapHandle** out_bitmap, BitmapHandle**, int* handled)
{
  VideoBitmapRequest request{};
  request.kind = 1;
  request.pixels = pixels;
  request.width = width;
  request.height = height;
  *out_bitmap = bitmap_new(width, height, BMNEW_VIDEO, &request);
  *handled = *out_bitmap ? 0 : 1;
  return ERR_NONE;
}

class BrushStore : public ::testing::Test {
 protected:
  void SetUp() override
  {
    g_layers.clear();
    layer_use_install(&kFakeLayers);
  }
  void TearDown() override
  {
    brush_free_all(nullptr);
    layer_use_install(nullptr);
  }
  BrushRecord* make(int id, uint32_t colour, int w = 3, int h = 2)
  {
    ObjectRef ref{id, nullptr};
    BrushCreateOptions o;
    o.colour = colour;
    BrushRecord* b = nullptr;
    EXPECT_EQ(brush_create(nullptr, &ref, w, h, o, &b), ERR_NONE);
    return b;
  }
  static int count()
  {
    int n = 0;
    for (BrushRecord* b = brush_first(); b; b = brush_next(b)) n++;
    return n;
  }
  static uint32_t pixel(const BrushRecord* b) { return bitmap_read_pixel(b->bitmap, 0, 0, 0); }
};

TEST_F(BrushStore, AFreedBrushThatLayersShowIsOrphanedUntilTheyGo)
{
  BrushRecord* old = make(1, 0x112233);
  g_layers = {ObjectRef{1, nullptr}};
  ASSERT_EQ(brush_free(nullptr, ObjectRef{1, nullptr}, 1), ERR_NONE);
  // The id is free at once: a new brush takes it, and both exist.
  EXPECT_TRUE(old->orphaned);
  EXPECT_TRUE(object_ref_equal(old->header.ref, (ObjectRef{0, old})));
  EXPECT_TRUE(object_ref_equal(g_layers[0], (ObjectRef{0, old})));
  BrushRecord* fresh = make(1, 0x445566);
  BrushRecord* found = nullptr;
  ASSERT_EQ(brush_find(nullptr, ObjectRef{1, nullptr}, &found, 0), ERR_NONE);
  EXPECT_EQ(found, fresh);
  EXPECT_EQ(count(), 2);
  // An orphan is found by its handle only when asked.
  EXPECT_EQ(brush_find(nullptr, ObjectRef{0, old}, &found, 0), ERR_FINDARRAY);
  EXPECT_EQ(brush_find(nullptr, ObjectRef{0, old}, &found, LOOKUP_ORPHANS), ERR_NONE);
  brush_free_orphans(nullptr);
  EXPECT_EQ(count(), 2);
  g_layers.clear();  // the layer went
  brush_free_orphans(nullptr);
  EXPECT_EQ(count(), 1);
  // A missing brush: an error only when reported.
  EXPECT_EQ(brush_free(nullptr, ObjectRef{9, nullptr}, 0), ERR_NONE);
  EXPECT_EQ(brush_free(nullptr, ObjectRef{9, nullptr}, 1), ERR_FINDBRUSH);
}

TEST_F(BrushStore, ModifyingAShownBrushGivesTheLayersOneSharedCopy)
{
  BrushRecord* b = make(1, 0x00AA00);
  g_layers = {ObjectRef{1, nullptr}, ObjectRef{1, nullptr}};
  BrushRecord* found = nullptr;
  ASSERT_EQ(brush_find(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_MODIFY), ERR_NONE);
  EXPECT_EQ(found, b);
  ASSERT_NE(g_layers[0].handle, nullptr);
  EXPECT_TRUE(object_ref_equal(g_layers[0], g_layers[1]));
  auto* copy = static_cast<BrushRecord*>(g_layers[0].handle);
  EXPECT_NE(copy, b);
  EXPECT_TRUE(copy->orphaned);
  EXPECT_NE(copy->bitmap, b->bitmap);
  bitmap_fill_rect(b->bitmap, 0, 0, 3, 2, 0xFF0000);
  EXPECT_EQ(pixel(copy), 0x00AA00u);  // the layers keep the old pixels
  EXPECT_EQ(pixel(b), 0xFF0000u);
  // No private copy when asked for none, or when no layer shows the brush.
  g_layers = {ObjectRef{1, nullptr}};
  ASSERT_EQ(brush_find(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_MODIFY | LOOKUP_NO_COPY), ERR_NONE);
  EXPECT_TRUE(object_ref_equal(g_layers[0], (ObjectRef{1, nullptr})));
  b->locked = 1;
  EXPECT_EQ(brush_find(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_MODIFY), ERR_LOCKEDOBJ);
  EXPECT_EQ(brush_free(nullptr, ObjectRef{1, nullptr}, 0), ERR_LOCKEDOBJ);
  b->locked = 0;
}

TEST_F(BrushStore, DrawingIntoAShownBrushLeavesTheLayersTheOldPixels)
{
  BrushRecord* target = make(1, 0x0000AA, 4, 4);
  make(2, 0xAA0000, 2, 2);
  g_layers = {ObjectRef{1, nullptr}};
  // Selecting changes nothing yet; the first drawing gives the layer its copy.
  ASSERT_EQ(select_output(nullptr, OBJ_BRUSH, ObjectRef{1, nullptr}, OBJ_BRUSH, 0, SELMODE_NORMAL, 0), ERR_NONE);
  EXPECT_TRUE(object_ref_equal(g_layers[0], (ObjectRef{1, nullptr})));
  BlitRequest r;
  r.ref = ObjectRef{2, nullptr};
  ASSERT_EQ(blit_object(nullptr, r), ERR_NONE);
  ASSERT_EQ(blit_object(nullptr, r), ERR_NONE);  // once prepared, no second copy
  end_select(nullptr, output_current(), 1);
  auto* copy = static_cast<BrushRecord*>(g_layers[0].handle);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(pixel(copy), 0x0000AAu);
  EXPECT_EQ(pixel(target), 0xAA0000u);
}

TEST_F(BrushStore, LookupRefusalsComeInOrder)
{
  BrushRecord* b = make(1, 0);
  b->image_type = 1;
  b->hardware = 1;
  BrushRecord* found = nullptr;
  EXPECT_EQ(brush_find(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_RASTER), ERR_BRUSHTYPE);
  EXPECT_EQ(brush_find(nullptr, ObjectRef{1, nullptr}, &found, 0), ERR_HWBRUSH);
  EXPECT_EQ(brush_find(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_HARDWARE), ERR_NONE);
  EXPECT_EQ(brush_get_bitmaps(ObjectRef{1, nullptr}, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  b->image_type = 0;
  b->hardware = 0;
  int w = 0, h = 0;
  BitmapHandle* bitmap = nullptr;
  EXPECT_EQ(brush_get_bitmaps(ObjectRef{1, nullptr}, &bitmap, nullptr, nullptr, &w, &h), 1);
  EXPECT_EQ(bitmap, b->bitmap);
  EXPECT_EQ(w * 10 + h, 32);
}

TEST_F(BrushStore, HardwareBrushesFollowTheAdapter)
{
  int display = 0;  // any address stands for a display
  BrushCreateOptions o;
  o.colour = 0x123456;
  o.hardware = 1;
  o.mask = 1;
  o.display = &display;
  {
    // Without video bitmaps a hardware request makes an ordinary brush.
    ObjectRef ref{1, nullptr};
    BrushRecord* b = nullptr;
    ASSERT_EQ(brush_create(nullptr, &ref, 4, 2, o, &b), ERR_NONE);
    EXPECT_FALSE(b->hardware);
    EXPECT_NE(b->mask, nullptr);
    EXPECT_EQ(b->transparent_color, TRANSPARENT_FROM_MASK);
  }
  pm_test::FakeAdapter fake(ADAPTER_VIDEO_BITMAPS | ADAPTER_SOFTWARE_FALLBACK, 0);
  ObjectRef ref{2, nullptr};
  BrushRecord* hw = nullptr;
  ASSERT_EQ(brush_create(nullptr, &ref, 4, 2, o, &hw), ERR_NONE);
  EXPECT_TRUE(hw->hardware);
  EXPECT_EQ(hw->display, &display);
  EXPECT_EQ(hw->plane_flags, 1u);
  EXPECT_EQ(hw->mask, nullptr);  // the video bitmap holds its planes
  EXPECT_EQ(hw->transparent_color, -1);
  EXPECT_EQ(fake.last_video_flags, BMNEW_VIDEO | 1);
  ASSERT_EQ(fake.last_request_pixels.size(), 8u);
  EXPECT_EQ(fake.last_request_pixels[0], 0xFF123456u);  // opaque unless created clear
  // A refusal falls back to software when the adapter allows it, else fails.
  fake.fail_video = true;
  ref = ObjectRef{3, nullptr};
  BrushRecord* soft = nullptr;
  ASSERT_EQ(brush_create(nullptr, &ref, 4, 2, o, &soft), ERR_NONE);
  EXPECT_FALSE(soft->hardware);
  fake.record.flags &= ~ADAPTER_SOFTWARE_FALLBACK;
  display_adapter_install(&fake.record);
  ref = ObjectRef{4, nullptr};
  EXPECT_EQ(brush_create(nullptr, &ref, 4, 2, o, nullptr), ERR_BITMAP);
  fake.fail_video = false;

  // Closing the display keeps the pixels as ARGB; opening it rebuilds them,
  // as video bitmaps when the host offers the pixels to the adapter, else in
  // software without the hardware state.
  ASSERT_EQ(brushes_unrealize_for_display(&display), ERR_NONE);
  EXPECT_EQ(hw->bitmap, nullptr);
  ASSERT_NE(hw->saved_pixels, nullptr);
  ASSERT_EQ(brushes_realize_for_display(&display), ERR_NONE);
  EXPECT_EQ(hw->saved_pixels, nullptr);
  EXPECT_FALSE(hw->hardware);
  EXPECT_FALSE(bitmap_is_video_store(hw->bitmap));
  fake.record.entries.bitmap_from_pixels = offer_pixels;
  display_adapter_install(&fake.record);
  ref = ObjectRef{6, nullptr};
  ASSERT_EQ(brush_create(nullptr, &ref, 4, 2, o, &hw), ERR_NONE);
  ASSERT_EQ(brushes_unrealize_for_display(&display), ERR_NONE);
  ASSERT_EQ(brushes_realize_for_display(&display), ERR_NONE);
  EXPECT_TRUE(hw->hardware);
  EXPECT_TRUE(bitmap_is_video_store(hw->bitmap));
  EXPECT_EQ(hw->display, &display);

  // A display that goes for good takes its hardware brushes along, except
  // those a layer still shows: they come back into software, orphaned.
  ref = ObjectRef{5, nullptr};
  BrushRecord* shown = nullptr;
  ASSERT_EQ(brush_create(nullptr, &ref, 4, 2, o, &shown), ERR_NONE);
  ASSERT_TRUE(shown->hardware);
  g_layers = {ObjectRef{5, nullptr}};
  const int before = count();
  brushes_free_hardware_of_display(nullptr, &display);
  EXPECT_EQ(count(), before - 1);  // brush 6 went; 5 stays for its layer
  EXPECT_TRUE(shown->orphaned);
  EXPECT_FALSE(shown->hardware);
  ASSERT_NE(shown->bitmap, nullptr);
  EXPECT_FALSE(bitmap_is_video_store(shown->bitmap));
  brush_free_all(nullptr);
}

}  // namespace
