// Plain copies through the central blit into a given bitmap: every pixel
// lands where a per-pixel model of the clipping says (the rectangle cut to
// the sizes the caller gives, to the bitmaps' own sizes and to the clip box),
// whether the rectangle needs clipping or not, and bitmaps a display adapter
// owns or copies for itself still go to the adapter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "display/clip_region.h"
#include "display/safe_blit.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/support/fake_adapter.h"

namespace {

// The target is 8 pixels larger each way than the source, so a whole source copied to 0,0 leaves a
// border that must stay black.
constexpr int kSrc = 24, kDst = 32;

// The + 1 keeps the first pixel from being black, which stands for "not written": pixel 0,0 gives
// 0x010203. The factor is odd, so the low 24 bits differ for each of the 576 pixels and a copy
// shifted by even one pixel shows. Larger products run into the alpha byte, which at() and
// expected() mask off.
uint32_t source_colour(int x, int y) { return 0xFF000000u | static_cast<uint32_t>((y * kSrc + x + 1) * 0x010203); }

// Each case gets fresh bitmaps, so no pixel of an earlier blit can pass for one of this case.
struct Bitmaps {
  BitmapHandle* src = bitmap_new(kSrc, kSrc, 0, nullptr);
  BitmapHandle* dst = bitmap_new(kDst, kDst, 0, nullptr);
  Bitmaps()
  {
    for (int y = 0; y < kSrc; y++)
      for (int x = 0; x < kSrc; x++) bitmap_fill_rect(src, x, y, 1, 1, source_colour(x, y));
    // Opaque black all over: expected() returns 0 for each pixel the blit must leave alone.
    bitmap_fill_rect(dst, 0, 0, kDst, kDst, 0xFF000000u);
  }
  ~Bitmaps()
  {
    bitmap_free(src);
    bitmap_free(dst);
  }
  // Alpha is cut off here and in expected(), so the two compare by colour alone.
  uint32_t at(int x, int y) const { return bitmap_read_pixel(dst, x, y, 0) & 0xFFFFFFu; }
};

// One safe_blit call and its limits. The clip box fields count only when clip is set.
struct Case {
  const char* what;
  int sx, sy, dx, dy, w, h;
  int src_w, src_h, dst_w, dst_h;  // as the caller states them
  bool clip;
  int cx, cy, cw, ch;
};

// What a destination pixel holds after the blit: the source pixel it maps
// to when every limit lets it through, else the black it had.
uint32_t expected(const Case& c, int x, int y)
{
  // Widened to 64 bits so that start plus size cannot overflow an int.
  const bool in_rect = x >= c.dx && y >= c.dy && x < int64_t{c.dx} + c.w && y < int64_t{c.dy} + c.h;
  // Only the stated size is tested: the callers walk x and y below kDst, which already keeps them
  // inside the real bitmap.
  const bool in_target = x < c.dst_w && y < c.dst_h;
  const bool in_box = !c.clip || (x >= c.cx && y >= c.cy && x < c.cx + c.cw && y < c.cy + c.ch);
  // The source pixel that lands on x, y. With dx = -3 and sx = 4, target column 0 shows source
  // column 0 + 3 + 4 = 7.
  const int64_t u = int64_t{x} - c.dx + c.sx, v = int64_t{y} - c.dy + c.sy;
  // The start itself is tested, not u and v: a negative source start copies nothing at all. With
  // sx = -1 and dx = 4, column 5 would map to source column 0, yet it stays black. The upper ends,
  // in contrast, only trim.
  const bool in_source = c.sx >= 0 && c.sy >= 0 && u < c.src_w && v < c.src_h && u < kSrc && v < kSrc;
  if (!in_rect || !in_target || !in_box || !in_source) return 0;
  return source_colour(static_cast<int>(u), static_cast<int>(v)) & 0xFFFFFFu;
}

// In "cut by the clip box" the rectangle starts at 2,3 and the box covers columns 6 to 14 and rows
// 7 to 11. Target pixel 6,7 must therefore show source pixel 6 - 2 + 1, 7 - 3 + 1 = 5,5.
const Case kCases[] = {
    {"wholly inside", 2, 3, 5, 6, 16, 16, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0},
    {"the whole source", 0, 0, 0, 0, kSrc, kSrc, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0},
    {"left of and above the target", 4, 4, -3, -2, 16, 16, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0},
    {"past the right and bottom", 0, 0, 20, 25, 16, 16, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0},
    {"past the source's end", 10, 12, 1, 1, 20, 20, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0},
    {"a stated source larger than the bitmap", 10, 10, 0, 0, 30, 30, 100, 100, kDst, kDst, false, 0, 0, 0, 0},
    {"a stated target larger than the bitmap", 0, 0, 20, 20, 16, 16, kSrc, kSrc, 200, 200, false, 0, 0, 0, 0},
    {"a stated target smaller than the bitmap", 0, 0, 4, 4, 16, 16, kSrc, kSrc, 12, 10, false, 0, 0, 0, 0},
    {"inside the clip box", 1, 1, 8, 8, 8, 8, kSrc, kSrc, kDst, kDst, true, 4, 4, 20, 20},
    {"cut by the clip box", 1, 1, 2, 3, 16, 16, kSrc, kSrc, kDst, kDst, true, 6, 7, 9, 5},
    {"a clip box reaching past the target", 0, 0, 20, 20, 16, 16, kSrc, kSrc, kDst, kDst, true, 10, 10, 90, 90},
    {"outside the clip box", 0, 0, 0, 0, 8, 8, kSrc, kSrc, kDst, kDst, true, 16, 16, 8, 8},
    {"wholly outside the target", 0, 0, 40, 2, 8, 8, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0},
    {"a negative source start", -1, 0, 4, 4, 8, 8, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0},
    {"no width", 0, 0, 4, 4, 0, 8, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0},
};

TEST(PlainBlit, EveryPixelWhereTheClippingSays)
{
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Bitmaps b;
    ClipRegion region{};
    region.x = c.cx, region.y = c.cy, region.width = c.cw, region.height = c.ch;
    // Cases without clipping pass a null region, not an empty one.
    ASSERT_EQ(safe_blit(nullptr, b.src, c.sx, c.sy, b.dst, c.dx, c.dy, c.w, c.h, c.src_w, c.src_h, c.dst_w, c.dst_h,
                        SBLIT_KEEP_PLANES | SBLIT_NO_SPRITES, nullptr, nullptr, c.clip ? &region : nullptr),
              ERR_NONE);
    // The count limits the report to three pixels a case, since one wrong offset would otherwise
    // list hundreds.
    int wrong = 0;
    for (int y = 0; y < kDst; y++)
      for (int x = 0; x < kDst; x++)
        if (b.at(x, y) != expected(c, x, y) && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
  }
}

TEST(PlainBlit, AnAdapterThatCopiesGetsTheBlit)
{
  pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, ADAPTER_CAP_BLIT);
  BitmapHandle* src = bitmap_new(kSrc, kSrc, 0, nullptr);
  BitmapHandle* dst = bitmap_new(kDst, kDst, 0, nullptr);
  ASSERT_TRUE(src && dst);
  // Drops whatever setting up the bitmaps logged, so the one blit counted below is that of
  // safe_blit.
  fake.blits.clear();
  ASSERT_EQ(safe_blit(nullptr, src, 2, 3, dst, -1, 4, 10, 10, kSrc, kSrc, kDst, kDst,
                      SBLIT_KEEP_PLANES | SBLIT_NO_SPRITES, nullptr, nullptr, nullptr),
            ERR_NONE);
  // The adapter gets the rectangle already clipped: target column -1 is cut, which moves the
  // source start from 2 to 3 and the width from 10 to 9, while the rows stay as given.
  ASSERT_EQ(fake.blits.size(), 1u);
  const AdapterBlit& got = fake.blits[0].blit;
  EXPECT_EQ(std::to_string(got.src_x) + "," + std::to_string(got.src_y) + " " + std::to_string(got.dst_x) + "," +
                std::to_string(got.dst_y) + " " + std::to_string(got.width) + "x" + std::to_string(got.height),
            "3,3 0,4 9x10");
  bitmap_free(src);
  bitmap_free(dst);
}

TEST(PlainBlit, StoresAnAdapterOwnsAreCopiedThroughItsLocks)
{
  // The same ownership as above but without the blit capability, so the copy has to reach the
  // pixels through locks.
  pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  Bitmaps b;
  ASSERT_TRUE(b.src && b.dst);
  fake.log.clear();
  ASSERT_EQ(safe_blit(nullptr, b.src, 2, 3, b.dst, 5, 6, 10, 10, kSrc, kSrc, kDst, kDst,
                      SBLIT_KEEP_PLANES | SBLIT_NO_SPRITES, nullptr, nullptr, nullptr),
            ERR_NONE);
  EXPECT_NE(fake.joined().find("LockBitMap"), std::string::npos) << fake.joined();
  // Each lock taken during the blit and the set-up has been released again.
  EXPECT_EQ(fake.locks_open, 0);
  // Repeats the arguments of the call above, so the clipping model can say what each pixel holds.
  const Case c{"", 2, 3, 5, 6, 10, 10, kSrc, kSrc, kDst, kDst, false, 0, 0, 0, 0};
  for (int y = 0; y < kDst; y++)
    for (int x = 0; x < kDst; x++) ASSERT_EQ(b.at(x, y), expected(c, x, y)) << x << "," << y;
}

}  // namespace
