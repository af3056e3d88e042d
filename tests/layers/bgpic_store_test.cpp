// The picture store below the commands: how the three bitmap triples share
// handles through scaling, drawing and copying (the sanitizer build catches
// a handle released twice or kept after its release), the orphan rule and
// copy-on-write against a fake layer system, and a display's back buffers
// when an allocation fails.
#include <gtest/gtest.h>

#include <vector>

#include "base/mem.h"
#include "display/display_create.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/blit_object.h"
#include "layers/brush_store.h"
#include "layers/layer_use.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/geometry/resolve_keep_aspect.h"
#include "pixel/support/fake_adapter.h"

namespace {

// A layer system of one list: each entry is a BGPICPART layer showing the
// picture of that reference.
std::vector<ObjectRef> g_layers;

int fake_find(int kind, ObjectRef ref, const void*, BgPicRecord**, void**)
{
  if (kind != OBJ_BGPICPART) return 0;
  for (const ObjectRef& r : g_layers)
    if (object_ref_equal(r, ref)) return 1;
  return 0;
}

int fake_retarget(int kind, ObjectRef ref, void* record)
{
  int any = 0;
  if (kind != OBJ_BGPICPART) return 0;
  for (ObjectRef& r : g_layers)
    if (object_ref_equal(r, ref)) r = ObjectRef{0, record}, any = 1;
  return any;
}

const LayerUseOps kFakeLayers = {fake_find, fake_retarget};

class BgpicStore : public ::testing::Test {
 protected:
  void SetUp() override
  {
    g_layers.clear();
    layer_use_install(&kFakeLayers);
  }
  void TearDown() override
  {
    output_windowless_reset();
    bgpic_free_all(nullptr);
    brush_free_all(nullptr);
    layer_use_install(nullptr);
  }
  BgPicRecord* make(int id, uint32_t colour, int w = 4, int h = 2)
  {
    ObjectRef ref{id, nullptr};
    BgPicRecord* p = nullptr;
    EXPECT_EQ(bgpic_create_plain(&ref, w, h, colour, &p), ERR_NONE);
    return p;
  }
  static int count()
  {
    int n = 0;
    for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p)) n++;
    return n;
  }
  static uint32_t pixel(const BitmapHandle* b, int x = 0, int y = 0) { return bitmap_read_pixel(b, x, y, 0) & 0xFFFFFF; }
};

TEST_F(BgpicStore, TheTriplesShareUntilAScaleAndCopiesKeepTheSharing)
{
  BgPicRecord* p = make(1, 0x102030);
  EXPECT_EQ(p->cur_bitmap, p->master_bitmap);
  EXPECT_EQ(p->logical_bitmap, p->master_bitmap);
  EXPECT_TRUE(p->fill.tail.backfill.generated);
  // An unchanged size changes nothing; another one gives a logical triple of
  // its own, which the current one shares.
  ASSERT_EQ(bgpic_resize(nullptr, p, 4, 2, 0), ERR_NONE);
  EXPECT_EQ(p->logical_bitmap, p->master_bitmap);
  ASSERT_EQ(bgpic_resize(nullptr, p, 8, KEEPASPRAT, 0), ERR_NONE);
  EXPECT_EQ(p->width * 100 + p->height, 804);
  EXPECT_EQ(p->master_width * 100 + p->master_height, 402);
  EXPECT_NE(p->logical_bitmap, p->master_bitmap);
  EXPECT_EQ(p->cur_bitmap, p->logical_bitmap);
  // A second rescale releases the first copy, not the master.
  ASSERT_EQ(bgpic_resize(nullptr, p, 2, 1, 0), ERR_NONE);
  EXPECT_EQ(pixel(p->master_bitmap), 0x102030u);
  EXPECT_EQ(pixel(p->logical_bitmap), 0x102030u);

  ObjectRef ref{2, nullptr};
  BgPicRecord* copy = nullptr;
  ASSERT_EQ(bgpic_copy(nullptr, p, &ref, &copy), ERR_NONE);
  EXPECT_NE(copy->master_bitmap, p->master_bitmap);
  EXPECT_NE(copy->logical_bitmap, copy->master_bitmap);
  EXPECT_EQ(copy->cur_bitmap, copy->logical_bitmap);
  EXPECT_EQ(copy->width * 100 + copy->height, 201);
  EXPECT_EQ(copy->master_width * 100 + copy->master_height, 402);
  EXPECT_EQ(copy->fill.fill_type, FILLCOLOR);
  // Drawing into the master and bringing the copies up to date rescales
  // the logical copy from it.
  bitmap_fill_rect(p->master_bitmap, 0, 0, 4, 2, 0xFF00FF00);
  ASSERT_EQ(bgpic_refresh_derived(p), ERR_NONE);
  EXPECT_EQ(pixel(p->logical_bitmap), 0x00FF00u);
  EXPECT_EQ(p->cur_bitmap, p->logical_bitmap);
  EXPECT_EQ(pixel(copy->logical_bitmap), 0x102030u);
  // A display's own scale gives the current triple a copy of its own, and
  // dropping it goes back to the logical one.
  DisplayRecord* d = display_record_new();
  ASSERT_NE(d, nullptr);
  d->layerscale = 1;
  d->scale_width = 6, d->scale_height = 3;
  ASSERT_EQ(bgpic_scale_to_display(nullptr, d, p, 0), ERR_NONE);
  EXPECT_NE(p->cur_bitmap, p->logical_bitmap);
  EXPECT_EQ(p->cur_width * 100 + p->cur_height, 603);
  EXPECT_DOUBLE_EQ(d->ev.scale_x, 3.0);
  ObjectRef third{3, nullptr};
  BgPicRecord* scaled_copy = nullptr;
  ASSERT_EQ(bgpic_copy(nullptr, p, &third, &scaled_copy), ERR_NONE);
  EXPECT_NE(scaled_copy->cur_bitmap, scaled_copy->logical_bitmap);
  bgpic_drop_display_scale(p);
  EXPECT_EQ(p->cur_bitmap, p->logical_bitmap);
  EXPECT_EQ(p->cur_width * 100 + p->cur_height, 201);
  display_release(nullptr, d, 1);
  mem_free(d);
  EXPECT_EQ(count(), 3);
}

TEST_F(BgpicStore, DrawingIntoTheMasterReplacesTheSharedPlanesAtOnce)
{
  // A picture with an alpha plane shared by all three triples.
  BgPicRecord* p = make(6, 0x000080, 3, 3);
  BitmapHandle* alpha = alpha_plane_new(3, 3, 0, nullptr, 0);
  alpha_fill_rect(alpha, 0, 0, 3, 3, 77);
  p->master_alpha = p->logical_alpha = p->cur_alpha = alpha;
  ObjectRef brush{1, nullptr};
  BrushCreateOptions o;
  o.colour = 0xFF0000;
  ASSERT_EQ(brush_create(nullptr, &brush, 1, 1, o), ERR_NONE);
  ASSERT_EQ(select_output(nullptr, OBJ_BGPIC, ObjectRef{6, nullptr}, OBJ_MASK, 0, SELMODE_NORMAL, 0), ERR_NONE);
  BlitRequest r;
  r.ref = brush;
  ASSERT_EQ(blit_object(nullptr, r), ERR_NONE);
  // The alpha plane went: no slot may still hold it.
  EXPECT_EQ(p->master_alpha, nullptr);
  EXPECT_EQ(p->logical_alpha, nullptr);
  EXPECT_EQ(p->cur_alpha, nullptr);
  ASSERT_NE(p->master_mask, nullptr);
  EXPECT_EQ(p->logical_mask, p->master_mask);
  EXPECT_EQ(p->cur_mask, p->master_mask);
  // Blitting a part of the picture ends the selection and reads its planes.
  BlitRequest part;
  part.kind = OBJ_BGPICPART;
  part.ref = ObjectRef{6, nullptr};
  part.width = part.height = 3;
  BitmapHandle* out = nullptr;
  int owned = 1;
  part.bitmap_out = &out;
  part.owned_out = &owned;
  ASSERT_EQ(blit_object(nullptr, part), ERR_NONE);
  EXPECT_EQ(output_current()->device.kind, OBJ_DISPLAY);
  EXPECT_EQ(out, p->logical_bitmap);
  EXPECT_EQ(owned, 0);
  part.src_x = 1;
  part.width = 2;
  ASSERT_EQ(blit_object(nullptr, part), ERR_NONE);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(out->width, 2);
  bitmap_free(out);
}

TEST_F(BgpicStore, AFreedPictureThatLayersShowIsOrphanedUntilTheyGo)
{
  BgPicRecord* old = make(1, 0x112233);
  g_layers = {ObjectRef{1, nullptr}};
  ASSERT_EQ(bgpic_free(nullptr, ObjectRef{1, nullptr}, 1), ERR_NONE);
  EXPECT_TRUE(old->orphaned);
  EXPECT_TRUE(object_ref_equal(old->header.ref, (ObjectRef{0, old})));
  EXPECT_TRUE(object_ref_equal(g_layers[0], (ObjectRef{0, old})));
  // The id is free at once.
  BgPicRecord* fresh = make(1, 0x445566);
  BgPicRecord* found = nullptr;
  ASSERT_EQ(bgpic_find(nullptr, ObjectRef{1, nullptr}, &found, 0), ERR_NONE);
  EXPECT_EQ(found, fresh);
  EXPECT_EQ(bgpic_find(nullptr, ObjectRef{0, old}, &found, 0), ERR_FINDARRAY);
  EXPECT_EQ(bgpic_find(nullptr, ObjectRef{0, old}, &found, LOOKUP_ORPHANS), ERR_NONE);
  bgpic_free_orphans(nullptr);
  EXPECT_EQ(count(), 2);
  g_layers.clear();
  bgpic_free_orphans(nullptr);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(bgpic_free(nullptr, ObjectRef{9, nullptr}, 0), ERR_NONE);
  EXPECT_EQ(bgpic_free(nullptr, ObjectRef{9, nullptr}, 1), ERR_FINDBGPIC);
}

TEST_F(BgpicStore, ModifyingAShownPictureGivesTheLayersAnOrphanedCopy)
{
  BgPicRecord* p = make(1, 0x00AA00);
  g_layers = {ObjectRef{1, nullptr}, ObjectRef{1, nullptr}};
  BgPicRecord* found = nullptr;
  ASSERT_EQ(bgpic_find(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_MODIFY), ERR_NONE);
  EXPECT_EQ(found, p);
  EXPECT_TRUE(object_ref_equal(g_layers[0], g_layers[1]));
  auto* copy = static_cast<BgPicRecord*>(g_layers[0].handle);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, p);
  EXPECT_TRUE(copy->orphaned);
  ASSERT_EQ(bgpic_resize(nullptr, p, 2, 2, 0), ERR_NONE);
  EXPECT_EQ(copy->width, 4);  // the layers keep the picture as it was
  // The copy goes with the layers.
  g_layers.clear();
  bgpic_free_orphans(nullptr);
  EXPECT_EQ(count(), 1);
  p->lock_count = 1;
  EXPECT_EQ(bgpic_find(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_MODIFY), ERR_LOCKEDOBJ);
  EXPECT_EQ(bgpic_free(nullptr, ObjectRef{1, nullptr}, 0), ERR_LOCKEDOBJ);
  p->lock_count = 0;
}

TEST_F(BgpicStore, ABufferThatCannotBeMadeLeavesTheOldPair)
{
  BgPicRecord* p = make(1, 0x336699, 5, 3);
  DisplayRecord* d = display_record_new();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(display_alloc_backbuffers(d, p), ERR_NONE);
  EXPECT_EQ(pixel(d->base_buffer, 4, 2), 0x336699u);
  BitmapHandle *base = d->base_buffer, *work = d->work_buffer;
  ASSERT_EQ(bgpic_resize(nullptr, p, 7, 4, 0), ERR_NONE);
  for (int succeed : {0, 1}) {
    pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
    fake.allocs_left = succeed;  // the first buffer, or the second, cannot be had
    EXPECT_EQ(display_alloc_backbuffers(d, p), ERR_BITMAP) << succeed;
    EXPECT_EQ(d->base_buffer, base);
    EXPECT_EQ(d->work_buffer, work);
    EXPECT_EQ(fake.freed.size(), static_cast<size_t>(succeed)) << "the buffer made is freed again";
  }
  ASSERT_EQ(display_alloc_backbuffers(d, p), ERR_NONE);
  EXPECT_EQ(d->base_buffer->width * 10 + d->base_buffer->height, 74);
  display_release(nullptr, d, 1);
  mem_free(d);
}

}  // namespace
