// Clip regions below the commands: masks cut at odd bit offsets, the private
// copies that transformed layers clip with, and regions that a layer still
// uses when the script frees them. Masks are written and read as rows of
// '#' (set) and '.' and compared with results worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/affine_matrix.h"
#include "core/vm/vm.h"
#include "display/clip_regions.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "pixel/bitmap/bitmap_handle.h"

namespace {

using Rows = std::vector<std::string>;

BitmapHandle* make_mask(const Rows& rows)
{
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  BitmapHandle* m = mask_new(nullptr, w, h, 1, nullptr, 0);
  BitmapLock l{};
  EXPECT_TRUE(bitmap_lock(m, 0, &l));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (rows[y][x] == '#') static_cast<uint8_t*>(l.pixels)[y * l.modulo + x / 8] |= 0x80 >> (x % 8);
  bitmap_unlock(&l);
  return m;
}

Rows read_mask(const BitmapHandle* m, int w, int h)
{
  Rows rows;
  BitmapLock l{};
  if (!bitmap_lock(m, BMLOCK_READ_ONLY, &l)) return rows;
  for (int y = 0; y < h; y++) {
    std::string row;
    for (int x = 0; x < w; x++)
      row += (static_cast<const uint8_t*>(l.pixels)[y * l.modulo + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
    rows.push_back(row);
  }
  bitmap_unlock(&l);
  return rows;
}

const Rows kPattern = {
    "#.##...#.#.##",
    "..#.###..##.#",
    "##.#.#.###...",
};

TEST(ClipMaskCrop, CutsMasksAtOddBitOffsets)
{
  struct Case {
    const char* name;
    int x, y;
    int want_x, want_y, want_w, want_h;
    Rows bits;
  } cases[] = {
      {"three columns and a row", -3, -1, 0, 0, 10, 2, {".###..##.#", "#.#.###..."}},
      {"nine columns, across a byte", -9, 5, 0, 5, 4, 3, {"#.##", "##.#", "#..."}},
      {"one column", -1, 0, 0, 0, 12, 3, {".##...#.#.##", ".#.###..##.#", "#.#.#.###..."}},
  };
  for (const Case& c : cases) {
    BitmapHandle* mask = make_mask(kPattern);
    int x = c.x, y = c.y, w = 13, h = 3;
    BitmapHandle* out = nullptr;
    ASSERT_EQ(clip_mask_crop(&x, &y, &w, &h, mask, 0, 1, &out), ERR_NONE) << c.name;
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.want_x, c.want_y, c.want_w, c.want_h})) << c.name;
    ASSERT_NE(out, mask) << c.name;  // the old mask was freed with free_old
    EXPECT_EQ(read_mask(out, w, h), c.bits) << c.name;
    plane_free(out);
  }
}

TEST(ClipMaskCrop, AnUncutBoxKeepsOrDuplicatesItsMask)
{
  BitmapHandle* mask = make_mask(kPattern);
  int x = 2, y = 1, w = 13, h = 3;
  BitmapHandle* out = nullptr;
  ASSERT_EQ(clip_mask_crop(&x, &y, &w, &h, mask, 0, 1, &out), ERR_NONE);
  EXPECT_EQ(out, mask);
  ASSERT_EQ(clip_mask_crop(&x, &y, &w, &h, mask, 1, 0, &out), ERR_NONE);
  ASSERT_NE(out, mask);
  EXPECT_EQ(read_mask(out, w, h), kPattern);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{2, 1, 13, 3}));
  plane_free(out);

  // A plain box is only cut; a box left with nothing is refused as it was.
  x = -4, y = -2, w = 10, h = 3;
  ASSERT_EQ(clip_mask_crop(&x, &y, &w, &h, nullptr, 1, 0, &out), ERR_NONE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 6, 1}));
  x = -13, y = 0, w = 13, h = 3;
  EXPECT_EQ(clip_mask_crop(&x, &y, &w, &h, mask, 1, 0, &out), ERR_WRONGUSAGE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(x, -13);
  plane_free(mask);
}

class ClipRegionTransformTest : public ::testing::Test {
 protected:
  void TearDown() override
  {
    clip_region_free(nullptr, made_);
    clip_region_free(nullptr, source_);
    display_set_current(nullptr);
  }
  // A private copy of a box (or of a masked region) under the request.
  ClipRegion* transform(int x, int y, int w, int h, const Rows* mask, ClipRegionTransform t)
  {
    source_ = clip_region_record(x, y, w, h, mask ? make_mask(*mask) : nullptr);
    EXPECT_EQ(clip_region_transform(source_, t, &made_), ERR_NONE);
    if (made_) {
      EXPECT_TRUE(made_->is_private);
    }
    return made_;
  }
  static std::vector<int> box(const ClipRegion* r) { return {r->x, r->y, r->width, r->height}; }
  static ClipRegionTransform with_matrix(double a, double b, double c, double d, double ax = 0, double ay = 0)
  {
    return ClipRegionTransform{ax, ay, {a, b, c, d}, 0, 0};
  }
  static ClipRegionTransform quarter_turn()
  {
    ClipRegionTransform t{};
    make_scale_rotate_matrix(t.matrix, 0, 0, 1, 1, 1, 1, 90, nullptr);
    return t;
  }

  ClipRegion* source_ = nullptr;
  ClipRegion* made_ = nullptr;
};

// (x, y) -> (y, -x): the 6 x 3 box becomes 3 x 6 reaching 5 rows up, and the
// rows above the picture are cut off.
TEST_F(ClipRegionTransformTest, AQuarterTurnedBoxIsAPolygonMask)
{
  ClipRegion* r = transform(10, 2, 6, 3, nullptr, quarter_turn());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(box(r), (std::vector<int>{10, 0, 3, 3}));
  ASSERT_NE(r->mask, nullptr);
  EXPECT_EQ(read_mask(r->mask, 3, 3), (Rows{"###", "###", "###"}));
  EXPECT_GT(r->mask_modulo, 0);
}

// X = x + y: the 3 x 3 box leans into a parallelogram of its corners
// (0, 0), (2, 0), (4, 2), (2, 2), each row filled between its edges.
TEST_F(ClipRegionTransformTest, AShearedBoxIsAParallelogram)
{
  ClipRegion* r = transform(7, 8, 3, 3, nullptr, with_matrix(1, 0, 1, 1));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(box(r), (std::vector<int>{7, 8, 5, 3}));
  EXPECT_EQ(read_mask(r->mask, 5, 3), (Rows{"###..", ".###.", "..###"}));
}

TEST_F(ClipRegionTransformTest, APureScaleMultipliesTheBox)
{
  ClipRegion* r = transform(3, 4, 5, 6, nullptr, with_matrix(2, 0, 0, 2));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(box(r), (std::vector<int>{6, 8, 10, 12}));
  EXPECT_EQ(r->mask, nullptr);
}

TEST_F(ClipRegionTransformTest, AMaskedRegionTurnsItsMask)
{
  const Rows mask = {"#..", "##."};
  ClipRegion* r = transform(5, 5, 3, 2, &mask, quarter_turn());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(box(r), (std::vector<int>{5, 3, 2, 3}));
  EXPECT_EQ(read_mask(r->mask, 2, 3), (Rows{"..", ".#", "##"}));
}

TEST_F(ClipRegionTransformTest, TheDisplaysScaleFactors)
{
  DisplayRecord d{};
  d.ev.scale_x = 2.0;
  d.ev.scale_y = 3.0;
  display_set_current(&d);
  struct Case {
    const char* name;
    ClipRegionTransform t;
    std::vector<int> want;
  } cases[] = {
      {"the display pass scales the box", {0, 0, {1, 0, 0, 1}, 1, 0}, {20, 30, 8, 12}},
      {"placed in display coordinates", {0, 0, {1, 0, 0, 1}, 0, 1}, {20, 30, 4, 4}},
      // Scaled by 2 about its centre the box starts 2 pixels further up and
      // left; that corner is what the display scale places.
      {"a scaled box placed about its anchor", {0.5, 0.5, {2, 0, 0, 2}, 0, 1}, {16, 24, 8, 8}},
  };
  for (const Case& c : cases) {
    ClipRegion* r = transform(10, 10, 4, 4, nullptr, c.t);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(box(r), c.want) << c.name;
    clip_region_free(nullptr, made_);
    clip_region_free(nullptr, source_);
    made_ = source_ = nullptr;
  }
  // A masked region's place scales with the picture too, whatever its anchor.
  const Rows mask = {"#..#", "....", "....", "#..#"};
  ClipRegion* r = transform(10, 10, 4, 4, &mask, {0.5, 0.5, {1, 0, 0, 1}, 1, 0});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(box(r), (std::vector<int>{20, 30, 8, 12}));
}

// Regions that a layer uses are orphaned when freed and purged once no
// layer uses them; every picture that held one in force lets go of it.
class ClipRegionOrphans : public ::testing::Test {
 protected:
  static int uses(const ClipRegion* r) { return r == g_used; }
  static void sprites_forget(VmState*, ClipRegion* r) { g_forgotten.push_back(r); }

  void SetUp() override
  {
    static const bool opened = clip_regions_open() == ERR_NONE;
    ASSERT_TRUE(opened);
    vm_ = vm_open();
    saved_ = display_client();
    display_client().layer_uses_clip_region = uses;
    display_client().sprites_forget_clip_region = sprites_forget;
    g_used = nullptr;
    g_forgotten.clear();
  }
  void TearDown() override
  {
    clip_regions_free_all(vm_);
    display_client() = saved_;
    output_windowless_reset();
    vm_close(vm_);
  }

  static inline const ClipRegion* g_used = nullptr;
  static inline std::vector<ClipRegion*> g_forgotten;
  VmState* vm_ = nullptr;
  DisplayClient saved_{};
};

TEST_F(ClipRegionOrphans, AUsedRegionIsOrphanedUntilNoLayerUsesIt)
{
  ClipRegion* r = nullptr;
  ASSERT_EQ(clip_region_add(ObjectRef{1, nullptr}, 0, 0, 10, 10, nullptr, &r), ERR_NONE);
  BgPicRecord* picture = output_windowless()->current_bgpic;
  picture->clip_region = r;
  g_used = r;

  ASSERT_EQ(clip_region_release(vm_, ObjectRef{1, nullptr}, 1), ERR_NONE);
  EXPECT_EQ(picture->clip_region, nullptr);
  EXPECT_EQ(g_forgotten, std::vector<ClipRegion*>{r});
  ClipRegion* found = nullptr;
  EXPECT_EQ(clip_region_find(ObjectRef{1, nullptr}, 0, &found), ERR_FINDCLIPREGION);
  EXPECT_EQ(clip_region_find(ObjectRef{0, r}, 0, &found), ERR_FINDARRAY);
  ASSERT_EQ(clip_region_find(ObjectRef{0, r}, LOOKUP_ORPHANS, &found), ERR_NONE);
  EXPECT_EQ(found, r);
  EXPECT_EQ(clip_region_release(vm_, ObjectRef{1, nullptr}, 1), ERR_FINDCLIPREGION);
  EXPECT_EQ(clip_region_release(vm_, ObjectRef{1, nullptr}, 0), ERR_NONE);

  free_orphan_clip_regions(vm_);
  EXPECT_EQ(clip_region_find(ObjectRef{0, r}, LOOKUP_ORPHANS, &found), ERR_NONE);
  g_used = nullptr;
  free_orphan_clip_regions(vm_);
  EXPECT_EQ(clip_region_find(ObjectRef{0, r}, LOOKUP_ORPHANS, &found), ERR_FINDARRAY);
}

TEST_F(ClipRegionOrphans, ALockedRegionRefusesModification)
{
  ClipRegion* r = nullptr;
  ASSERT_EQ(clip_region_add(ObjectRef{2, nullptr}, 0, 0, 4, 4, nullptr, &r), ERR_NONE);
  r->locked = 1;
  ClipRegion* found = nullptr;
  EXPECT_EQ(clip_region_find(ObjectRef{2, nullptr}, LOOKUP_MODIFY, &found), ERR_LOCKEDOBJ);
  EXPECT_EQ(clip_region_find(ObjectRef{2, nullptr}, 0, &found), ERR_NONE);
}

}  // namespace
