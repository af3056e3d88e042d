// Scaling and transforming bitmaps with their masks and alpha planes through
// handles: sizes and planes of the results, clipped rectangles, the
// adapter's video bitmaps and their software fallback, and failures that
// leave the out-parameters alone and nothing allocated.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "core/events/draw_attrs.h"
#include "base/affine_matrix.h"
#include "base/mem.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/support/fake_adapter.h"
#include "pixel/support/picture.h"

namespace {

using pm_test::FakeAdapter;
using pm_test::Handles;
using pm_test::Picture;

using pm_test::Outs;

// Passing null for the target bitmap makes bitmap_resize create new handles;
// IntoAGivenBitmapScalesOnlyTheColour calls it directly to supply one.
ErrorCode resize(const Handles& s, int x, int y, int sw, int sh, int dw, int dh, int smooth, Outs* o) {
  ErrorCode code = bitmap_resize(s.bitmap, s.mask, s.alpha, x, y, nullptr, sw, sh, dw, dh, smooth, 0, &o->bitmap,
                                 &o->mask, &o->alpha);
  if (!o->untouched()) o->w = dw, o->h = dh;
  return code;
}

// Unlike resize, the result's size follows from the matrix, so bitmap_transform itself writes it
// to o->w and o->h.
ErrorCode transform(const Handles& s, int x, int y, int w, int h, const double m[4], int smooth, Outs* o) {
  return bitmap_transform(s.bitmap, s.mask, s.alpha, x, y, w, h, m, smooth, 0, &o->bitmap, &o->mask, &o->alpha, &o->w,
                          &o->h);
}

// Each pixel of the picture doubled in both directions.
Picture doubled(const Picture& p) {
  // Planes the source lacks stay empty, so the result can be compared with read() directly.
  // Halving the target position picks the source pixel: for a 3 x 2 picture, target (5, 3) reads
  // (2, 1).
  Picture d;
  d.w = p.w * 2, d.h = p.h * 2;
  for (int y = 0; y < d.h; y++)
    for (int x = 0; x < d.w; x++) {
      const size_t i = p.at(x / 2, y / 2);
      if (!p.rgb.empty()) d.rgb.push_back(p.rgb[i]);
      if (!p.mask.empty()) d.mask.push_back(p.mask[i]);
      if (!p.alpha.empty()) d.alpha.push_back(p.alpha[i]);
    }
  return d;
}

// Scaling clips the rectangle first and stretches what remains over the whole target, where
// bitmap_copy_convert keeps the parts outside. Asking for 5 x 5 from (6, 4) of the 9 x 6 picture
// leaves columns 6 to 8 and rows 4 to 5, so a 6 x 4 target is an exact doubling of 3 x 2 pixels.
TEST(BitmapResize, ScalesTheRectangleOfAllThreePlanes) {
  const Picture pic = pm_test::numbered_picture(9, 6, true, true);
  Handles src;
  make_handles(pic, &src);
  struct Case {
    const char* what;
    int x, y, w, h;  // the rectangle asked for
    int cx, cy, cw, ch;  // the part of it inside the picture
  } cases[] = {
      {"the whole picture", 0, 0, 9, 6, 0, 0, 9, 6},
      {"a rectangle off the byte grid of the mask", 3, 2, 5, 3, 3, 2, 5, 3},
      {"a rectangle reaching past the picture is clipped", 6, 4, 5, 5, 6, 4, 3, 2},
      {"a negative start is clipped", -2, -1, 4, 3, 0, 0, 2, 2},
  };
  for (const Case& c : cases) {
    Outs o;
    ASSERT_EQ(resize(src, c.x, c.y, c.w, c.h, c.cw * 2, c.ch * 2, 0, &o), ERR_NONE) << c.what;
    EXPECT_EQ(o.read(), doubled(crop(pic, c.cx, c.cy, c.cw, c.ch))) << c.what;
  }
}

// ERR_NONE alone does not promise a result: with a target side of zero or less the call succeeds
// and writes no handle, so callers have to look at the outputs as well.
TEST(BitmapResize, EmptyTargetSucceedsWithNothingMade) {
  Handles src;
  make_handles(pm_test::numbered_picture(4, 4, true, false), &src);
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 3}}) {
    Outs o;
    EXPECT_EQ(resize(src, 0, 0, 4, 4, w, h, 1, &o), ERR_NONE);
    EXPECT_TRUE(o.untouched());
  }
}

TEST(BitmapResize, IntoAGivenBitmapScalesOnlyTheColour) {
  const Picture pic = pm_test::numbered_picture(3, 2, true, true);
  Handles src, dst;
  make_handles(pic, &src);
  dst.bitmap = bitmap_new(6, 4, 0, nullptr);
  Outs o;
  // The colour goes straight into dst.bitmap, already 6 x 4. The source's mask and alpha are
  // passed in, yet no planes are made from them and the output handles are not written.
  ASSERT_EQ(bitmap_resize(src.bitmap, src.mask, src.alpha, 0, 0, dst.bitmap, 3, 2, 6, 4, 0, 0, &o.bitmap, &o.mask,
                          &o.alpha),
            ERR_NONE);
  EXPECT_TRUE(o.untouched());
  Picture colour = pic;
  colour.mask.clear();
  colour.alpha.clear();
  EXPECT_EQ(read_handles(dst, 6, 4), doubled(colour));
}

TEST(BitmapResize, SmoothScaleOfMaskAndAlphaKeepsBothPlanesWritten) {
  Handles src;
  Picture pic = pm_test::numbered_picture(4, 4, true, true);
  make_handles(pic, &src);
  Outs o;
  ASSERT_EQ(resize(src, 0, 0, 4, 4, 8, 8, 1, &o), ERR_NONE);
  // Positions step by 3/8 of a pixel; the alpha is read where the mask is.
  const Picture out = o.read();
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      // The step is (4 - 1) / 8, which keeps the right neighbour needed for blending inside the
      // picture. Column 7 reads 21 / 8 = 2. Mask and alpha take that pixel's value unblended, so
      // they can be compared exactly, while the blended colour is left out.
      const size_t from = pic.at(x * 3 / 8, y * 3 / 8);
      EXPECT_EQ(out.mask[out.at(x, y)], pic.mask[from]) << x << ", " << y;
      EXPECT_EQ(out.alpha[out.at(x, y)], pic.alpha[from]) << x << ", " << y;
    }
}

TEST(BitmapResize, ThreadsScaleAtTheSameTimeWithTablesOfTheirOwn) {
  // Each thread grows its tables to other sizes while the other scales: with
  // one shared set a thread would read tables freed under it.
  const Picture pic = pm_test::numbered_picture(40, 30, true, true);
  const int sizes[][2] = {{97, 61}, {13, 170}, {211, 9}, {55, 55}};
  Picture want[4];
  {
    Handles src;
    make_handles(pic, &src);
    // The expected pictures are made on one thread before the others start, so a mismatch later
    // can only come from the scaling done side by side.
    for (int k = 0; k < 4; k++) {
      Outs o;
      ASSERT_EQ(resize(src, 0, 0, 40, 30, sizes[k][0], sizes[k][1], 1, &o), ERR_NONE);
      want[k] = o.read();
    }
  }
  // Each thread writes just its own element, and the results are checked after both joins, so the
  // flags need no lock.
  bool same[2] = {true, true};
  auto work = [&](int id) {
    Handles src;
    make_handles(pic, &src);
    for (int round = 0; round < 60; round++) {
      // The threads run two entries apart: in round 0 one scales to 97 x 61 and the other to 211 x
      // 9. Sizes change every round, so tables keep being regrown while the other thread works.
      const int k = (round + id * 2) % 4;
      Outs o;
      // The first failure sticks: once same[id] is false, the short circuit skips the remaining
      // scaling.
      same[id] = same[id] && resize(src, 0, 0, 40, 30, sizes[k][0], sizes[k][1], 1, &o) == ERR_NONE &&
                 o.read() == want[k];
    }
    // The tables belong to the calling thread, so they have to be released here, before it ends;
    // another thread's call would not reach them.
    bitmap_scale_tables_free();
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_TRUE(same[0]);
  EXPECT_TRUE(same[1]);
}

// Turning a square by 45 degrees needs a box of 10 times the square root of 2, about 14.142, on
// each side. The corners of that box show nothing of the source, so a mask is made to hide them
// although the source has none.
TEST(BitmapTransform, GeneralTurnHasTheBoxAndInvisibleCorners) {
  Handles src;
  make_handles(pm_test::numbered_picture(10, 10, false, false), &src);
  std::array<double, 4> m;
  make_scale_rotate_matrix(m.data(), 0, 0, 10, 10, 1, 1, 45, nullptr);
  Outs o;
  ASSERT_EQ(transform(src, 0, 0, 10, 10, m.data(), 1, &o), ERR_NONE);
  EXPECT_EQ(o.w, 14);  // ceil(14.142 - 0.5)
  EXPECT_EQ(o.h, 14);
  ASSERT_NE(o.mask, nullptr);
  EXPECT_EQ(o.alpha, nullptr);
  const Picture p = o.read();
  for (auto [x, y] : {std::pair{0, 0}, std::pair{13, 0}, std::pair{0, 13}, std::pair{13, 13}})
    EXPECT_EQ(p.mask[p.at(x, y)], 0) << x << ", " << y;
  EXPECT_EQ(p.mask[p.at(7, 7)], 1);
}

// The shear fixes the matrix layout: the second entry adds half of x to y, so the height is 4 + 6
// * 0.5 = 7 while the width stays 6. The source's alpha plane can hide the empty corners itself,
// which makes a mask unnecessary.
TEST(BitmapTransform, AlphaSourceGetsAnAlphaPlaneInsteadOfAMask) {
  Handles src;
  make_handles(pm_test::numbered_picture(6, 4, false, true), &src);
  const double shear[4] = {1, 0.5, 0, 1};
  Outs o;
  ASSERT_EQ(transform(src, 0, 0, 6, 4, shear, 0, &o), ERR_NONE);
  EXPECT_EQ(o.mask, nullptr);
  ASSERT_NE(o.alpha, nullptr);
  EXPECT_EQ(o.w, 6);
  EXPECT_EQ(o.h, 7);
}

// The determinant is 1 * 1 - 1 * 1 = 0, so no inverse exists to lead a target pixel back to the
// source. The call still succeeds, with one black pixel that its mask hides.
TEST(BitmapTransform, SingularMatrixGivesAClearedPixel) {
  Handles src;
  make_handles(pm_test::numbered_picture(5, 5, false, false), &src);
  const double flat[4] = {1, 1, 1, 1};  // TransformBrush {1, 1, 1, 1}
  Outs o;
  ASSERT_EQ(transform(src, 0, 0, 5, 5, flat, 1, &o), ERR_NONE);
  EXPECT_EQ(o.w, 1);
  EXPECT_EQ(o.h, 1);
  Picture want;
  want.w = want.h = 1;
  want.rgb = {0};
  want.mask = {0};
  EXPECT_EQ(o.read(), want);
}

// The first box would be 5e12 pixels wide, the second overflows a double to infinity, and the
// third is not a number. Converting such values to int is undefined in C++, so the size has to be
// rejected before the conversion. NaN makes ordered comparisons false, so a plain "too large" test
// would let it through.
TEST(BitmapTransform, BoxesThatCannotBeMadeFailFirst) {
  Handles src;
  make_handles(pm_test::numbered_picture(5, 5, false, false), &src);
  const double huge[4] = {1e12, 0, 0, 1};
  const double wild[4] = {1e308, 1e308, -1e308, 1e308};
  const double nan[4] = {std::nan(""), 0, 0, 1};
  for (const double* m : {huge, wild, nan}) {
    Outs o;
    EXPECT_EQ(transform(src, 0, 0, 5, 5, m, 0, &o), ERR_BITMAP);
    EXPECT_TRUE(o.untouched());
  }
}

TEST(BitmapTransform, ScriptRotationsTakeTheExactQuarterTurn) {
  // The matrix a script's rotate option builds is the very one the quarter
  // turns were made with, so the turn is a permutation, not a resampling.
  const Picture pic = pm_test::numbered_picture(7, 3, true, false);
  Handles src;
  make_handles(pic, &src);
  TransformRecord t{};
  t.scalex = t.scaley = 1;
  // A turn of 450 degrees reduces to 90, so the 7 x 3 picture becomes 3 x 7.
  t.rotate = std::fmod(450.0, 360.0);
  make_scale_rotate_matrix(&t, 7, 3);
  Outs o;
  ASSERT_EQ(transform(src, 0, 0, 7, 3, t.matrix, 1, &o), ERR_NONE);
  ASSERT_EQ(o.w, 3);
  const Picture p = o.read();
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 3; x++) {
      // Target (0, 0) takes source (6, 0), the upper right corner: a counterclockwise turn. Exact
      // equality is expected although smoothing is on, which a blending path could not give.
      EXPECT_EQ(p.rgb[p.at(x, y)], pic.rgb[pic.at(6 - y, x)]);
      EXPECT_EQ(p.mask[p.at(x, y)], pic.mask[pic.at(6 - y, x)]);
    }
}

// ---- Through an adapter ----------------------------------------------------------

struct Op {
  // One signature for the operations lets the failure and adapter tests loop over them. The
  // lambdas capture nothing, so they convert to the plain function pointer.
  const char* name;
  ErrorCode (*call)(const Handles& s, Outs* o);
};
// A true rotation, as 0.8 * 0.8 + 0.6 * 0.6 = 1, but not by a quarter turn, so it takes the
// general path. A 6 x 4 source spans 7.2 x 6.8, and ceil(size - 0.5) makes both sides 7.
const double kTurn[4] = {0.8, 0.6, -0.6, 0.8};
// VideoSourcesAskTheAdapterFirst picks entries by index, so resize has to stay at 0 and transform
// at 1.
const Op kOps[] = {
    {"resize", [](const Handles& s, Outs* o) { return resize(s, 0, 0, 6, 4, 9, 5, 1, o); }},
    {"transform", [](const Handles& s, Outs* o) { return transform(s, 0, 0, 6, 4, kTurn, 1, o); }},
    {"quarter turn",
     [](const Handles& s, Outs* o) {
       std::array<double, 4> m;
       make_scale_rotate_matrix(m.data(), 0, 0, 1, 1, 1, 1, 90, nullptr);
       return transform(s, 0, 0, 6, 4, m.data(), 0, o);
     }},
};

TEST(GeometryFailures, EachCodeLeavesTheOutputsAloneAndNothingAllocated) {
  // The source has all three planes so that each operation must ask for a colour bitmap, a mask
  // and an alpha plane, and each refusal below is really reached.
  const Picture pic = pm_test::numbered_picture(6, 4, true, true);
  struct Case {
    const char* what;
    void (*arm)(FakeAdapter&);
    ErrorCode code;
  } cases[] = {
      {"locks refused", [](FakeAdapter& f) { f.fail_locks = true; }, ERR_LOCKBMAP},
      {"colour bitmaps refused", [](FakeAdapter& f) { f.fail_kind = 0; }, ERR_BITMAP},
      {"masks refused", [](FakeAdapter& f) { f.fail_kind = 2; }, ERR_ALLOCMASK},
      {"alpha planes refused", [](FakeAdapter& f) { f.fail_kind = 1; }, ERR_ALLOCALPHA},
  };
  for (const Op& op : kOps)
    for (const Case& c : cases) {
      // A new adapter for each pairing keeps a switch armed by one case from reaching the next.
      FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
      Handles src;
      make_handles(pic, &src);
      // The baseline is taken after the sources are made and before the failure is armed. Arming
      // earlier would make the sources fail instead of the operation under test.
      const size_t live = fake.stores.size() - fake.freed.size();
      c.arm(fake);
      Outs o;
      EXPECT_EQ(op.call(src, &o), c.code) << op.name << ": " << c.what;
      EXPECT_TRUE(o.untouched()) << op.name << ": " << c.what;
      EXPECT_EQ(fake.stores.size() - fake.freed.size(), live) << op.name << ": " << c.what << "\n" << fake.joined();
      EXPECT_EQ(fake.locks_open, 0) << op.name << ": " << c.what;
    }
}

// Flipping works in place and returns no handles, so the code and the number of open locks are all
// there is to check.
TEST(GeometryFailures, FlipReportsARefusedLock) {
  FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  Handles t;
  make_handles(pm_test::numbered_picture(4, 3, true, false), &t);
  fake.fail_locks = true;
  EXPECT_EQ(bitmap_flip(t.bitmap, t.mask, nullptr, 4, 3, 1), ERR_LOCKBMAP);
  EXPECT_EQ(fake.locks_open, 0);
}

// Blanks the colour wherever the mask hides it. A picture without a mask passes through unchanged,
// and working on a copy leaves the caller's picture as it was.
Picture visible(Picture p) {
  for (size_t i = 0; i < p.mask.size(); i++)
    if (!p.mask[i]) p.rgb[i] = 0;
  return p;
}

TEST(GeometryOnAdapter, ResultsMatchTheHeapResults) {
  const Picture pic = pm_test::numbered_picture(6, 4, true, true);
  for (const Op& op : kOps) {
    // The heap result is kept as a plain Picture. Its handles end with the inner block, before the
    // adapter is installed, so heap stores are not released while the adapter is in charge.
    Picture heap;
    {
      Handles src;
      make_handles(pic, &src);
      Outs o;
      ASSERT_EQ(op.call(src, &o), ERR_NONE) << op.name;
      heap = o.read();
    }
    FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
    Handles src;
    make_handles(pic, &src);
    Outs o;
    ASSERT_EQ(op.call(src, &o), ERR_NONE) << op.name;
    // Adapter bitmaps come uncleared: only what the mask shows must agree.
    EXPECT_EQ(visible(o.read()), visible(heap)) << op.name << " on stores with rows of another length";
  }
}

// A video bitmap of the fake adapter showing the picture (format 10).
BitmapHandle* video_of(const Picture& p) {
  // Copying whole rows works because the store's format is the picture's own 32-bit word. As in
  // the copy tests, a fake adapter granting video bitmaps has to exist first.
  BitmapHandle* v = bitmap_new(p.w, p.h, BMNEW_VIDEO, nullptr);
  FakeAdapter::Store* s = FakeAdapter::store(v->store);
  for (int y = 0; y < p.h; y++)
    std::memcpy(s->pixels + static_cast<size_t>(s->row_bytes) * y, &p.rgb[p.at(0, y)], static_cast<size_t>(p.w) * 4);
  return v;
}

TEST(GeometryOnAdapter, VideoSourcesAskTheAdapterFirst) {
  const Picture pic = pm_test::numbered_picture(6, 4, false, false);
  struct Case {
    const char* what;
    uint32_t bitmap_caps;  // 0x1 grants scaled video bitmaps, 0x2 transformed ones
    int op;
    const char* alloc;
  } cases[] = {
      {"scaled", 0x1, 0, "AllocVideoBitMap 9x5 flags=0x8 #2"},
      {"transformed", 0x2, 1, "AllocVideoBitMap 7x7 flags=0x8 #2"},
  };
  for (const Case& c : cases) {
    FakeAdapter fake(ADAPTER_VIDEO_BITMAPS | ADAPTER_OWN_BITMAPS, 0, PIXFMT_ARGB32, 0, -1, c.bitmap_caps);
    Handles src;
    src.bitmap = video_of(pic);
    fake.log.clear();
    Outs o;
    ASSERT_EQ(kOps[c.op].call(src, &o), ERR_NONE) << c.what;
    ASSERT_FALSE(fake.log.empty());
    // The request must be the very first entry, so nothing was read back before it. The sizes come
    // from kOps: 9 x 5 is the resize target and 7 x 7 the box of kTurn.
    EXPECT_EQ(fake.log[0], c.alloc) << c.what;
    EXPECT_EQ(o.mask, nullptr) << c.what;
    EXPECT_EQ(o.alpha, nullptr) << c.what;
    EXPECT_EQ(fake.last_request.bitmap, src.bitmap) << c.what;
    EXPECT_EQ(fake.last_request.smooth, 1) << c.what;
    // A matrix travels just with the transform; a resize is described by its sizes alone.
    EXPECT_EQ(fake.last_request.has_matrix, c.op == 1) << c.what;
  }
}

TEST(GeometryOnAdapter, RefusedVideoBitmapFallsBackToSoftwareOnlyWhenAllowed) {
  const Picture pic = pm_test::numbered_picture(6, 4, false, false);
  for (uint32_t fallback : {0u, uint32_t{ADAPTER_SOFTWARE_FALLBACK}}) {
    FakeAdapter fake(ADAPTER_VIDEO_BITMAPS | ADAPTER_OWN_BITMAPS | fallback, 0, PIXFMT_ARGB32, 0, -1, 0x3);
    Handles src;
    src.bitmap = video_of(pic);
    // Set after the source is made, because the source is a video bitmap too and would be refused
    // as well.
    fake.fail_video = true;
    Outs o;
    ErrorCode code = resize(src, 0, 0, 6, 4, 12, 8, 0, &o);
    if (!fallback) {
      EXPECT_EQ(code, ERR_BITMAP);
      EXPECT_TRUE(o.untouched());
      continue;
    }
    ASSERT_EQ(code, ERR_NONE);
    // Software scaling cannot reach video memory directly, so the source, store #1, has to be read
    // back first.
    EXPECT_NE(fake.joined().find("ReadVideoPixels #1"), std::string::npos) << "read back: " << fake.joined();
    EXPECT_EQ(o.read(), doubled(pic));
  }
}

TEST(VideoReadArgb, EveryFormatConvertsToArgb) {
  // The same colour 0x80C04020 (alpha 0x80) stored in each layout.
  struct Case {
    // The components 0xC0, 0x40 and 0x20 have their low three bits clear, so even the 5-bit fields
    // hold them without loss and one colour serves all the formats. Formats without alpha give
    // zero in the top byte.
    int format;
    std::vector<uint8_t> stored;  // bytes in memory (little-endian words)
    uint32_t argb;
  } cases[] = {
      {PIXFMT_ARGB32, {0x20, 0x40, 0xC0, 0x80}, 0x80C04020},
      {PIXFMT_BGRA32, {0x80, 0xC0, 0x40, 0x20}, 0x80C04020},   // word 0x2040C080
      {PIXFMT_RGBA32, {0x80, 0x20, 0x40, 0xC0}, 0x80C04020},   // word 0xC0402080
      {PIXFMT_ABGR32, {0xC0, 0x40, 0x20, 0x80}, 0x80C04020},   // word 0x802040C0
      {PIXFMT_RGB24, {0xC0, 0x40, 0x20}, 0x00C04020},
      {PIXFMT_BGR24, {0x20, 0x40, 0xC0}, 0x00C04020},
      {PIXFMT_RGB565, {0x04, 0xC2}, 0x00C04020},                // 0xC204: 11000 010000 00100
      {PIXFMT_BGR565_SWAPPED, {0x22, 0x18}, 0x00C04020},       // word 0x1822 swapped: 0x2218 = 00100 010000 11000
      {PIXFMT_RGB555, {0x04, 0x61}, 0x00C04020},                // 0x6104: 11000 01000 00100
  };
  for (const Case& c : cases) {
    FakeAdapter fake(ADAPTER_VIDEO_BITMAPS | ADAPTER_OWN_BITMAPS, 0, c.format);
    // Only the 32-bit formats carry an alpha byte to report.
    const int with_alpha = c.format >= PIXFMT_ARGB32 && c.format <= PIXFMT_ABGR32;
    fake.read_alpha = with_alpha;
    BitmapHandle* v = bitmap_new(2, 1, BMNEW_VIDEO, nullptr);
    FakeAdapter::Store* s = FakeAdapter::store(v->store);
    // Both pixels get the same bytes, packed at the format's own pixel size. With a single row,
    // the row length does not matter.
    for (int x = 0; x < 2; x++) std::memcpy(s->pixels + x * c.stored.size(), c.stored.data(), c.stored.size());
    int has_alpha = 0;
    uint32_t* out = nullptr;
    // The 2 x 2 rectangle starts at column 1 of a 2 x 1 bitmap, so just out[0] lies inside. The
    // rest is filled with zeros instead of being clipped away or refused.
    ASSERT_EQ(video_bitmap_read_argb(v, 1, 0, 2, 2, &has_alpha, &out), ERR_NONE) << c.format;
    EXPECT_EQ(has_alpha, with_alpha);
    EXPECT_EQ(out[0], c.argb) << "format " << c.format;
    EXPECT_EQ(out[1], 0u) << "outside the bitmap";
    EXPECT_EQ(out[2], 0u) << "outside the bitmap";
    // The pixel buffer belongs to the caller and goes back through mem_free. The bitmap is freed
    // while the adapter that made its store is still installed.
    mem_free(out);
    bitmap_free(v);
  }
}

TEST(VideoReadArgb, EmulatedVideoBitmapsReadThroughALock) {
  BitmapHandle* v = bitmap_new(3, 2, BMNEW_VIDEO, nullptr);  // no adapter: a heap store
  const uint32_t px[6] = {1, 2, 3, 4, 5, 6};
  bitmap_write_argb(px, 0, 0, 12, v, 0, 0, 3, 2);
  // An emulated bitmap has no adapter to report alpha, so this field of the handle decides what
  // has_alpha becomes.
  v->video_alpha = 1;
  int has_alpha = 0;
  uint32_t* out = nullptr;
  ASSERT_EQ(video_bitmap_read_argb(v, 1, 0, 2, 2, &has_alpha, &out), ERR_NONE);
  EXPECT_EQ(has_alpha, 1);
  // Rows of 1 2 3 and 4 5 6, read from column 1, give 2 3 and 5 6, packed without the source's row
  // length.
  EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{2, 3, 5, 6}));
  mem_free(out);
  bitmap_free(v);
}

TEST(VideoReadArgb, FailuresGiveTheirCodes) {
  {
    FakeAdapter fake(ADAPTER_VIDEO_BITMAPS | ADAPTER_OWN_BITMAPS, 0);
    fake.fail_reads = true;
    BitmapHandle* v = bitmap_new(2, 2, BMNEW_VIDEO, nullptr);
    // The 5 is a marker: a failed read must leave it alone and hand out no buffer, so the caller
    // has nothing to free.
    int has_alpha = 5;
    uint32_t* out = nullptr;
    EXPECT_EQ(video_bitmap_read_argb(v, 0, 0, 2, 2, &has_alpha, &out), ERR_READVIDEOPIXELS);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(has_alpha, 5);
    bitmap_free(v);
  }
  FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);  // no video bitmaps: an emulated one
  BitmapHandle* v = bitmap_new(2, 2, BMNEW_VIDEO, nullptr);
  // The emulated bitmap is read through a lock, so the same call now fails with the lock's code
  // instead of the read's.
  fake.fail_locks = true;
  int has_alpha = 0;
  uint32_t* out = nullptr;
  EXPECT_EQ(video_bitmap_read_argb(v, 0, 0, 2, 2, &has_alpha, &out), ERR_LOCKBMAP);
  EXPECT_EQ(out, nullptr);
  bitmap_free(v);
}

// Mask bit 0 marks a match with the key. The comparison has to drop the alpha byte and work in the
// bitmap's own format: there blue 0x47 and 0x40 both become 8 in five bits, so in 16-bit formats
// the near colour counts as the key.
TEST(MaskFromColorKey, ComparesTheColourBytesOfEachFormat) {
  for (int format : {PIXFMT_ARGB32, PIXFMT_RGBA32, PIXFMT_BGRA32, PIXFMT_ABGR32, PIXFMT_RGB565, PIXFMT_BGR555}) {
    FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0, format);
    BitmapHandle* b = bitmap_new(3, 1, 0, nullptr);
    const uint32_t px[3] = {0x10FF8040, 0x00FF8040, 0x00FF8047};  // the key with and without an alpha byte, a near colour
    bitmap_write_argb(px, 0, 0, 12, b, 0, 0, 3, 1);
    BitmapHandle* m = mask_from_color_key(b, 3, 1, 0xFF8040);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(bitmap_read_pixel(m, 0, 0, 1), 0u) << format;
    EXPECT_EQ(bitmap_read_pixel(m, 1, 0, 1), 0u) << format;
    EXPECT_EQ(bitmap_read_pixel(m, 2, 0, 1), pixel_format_bytes(format) == 2 ? 0u : 1u)
        << format << ": 16-bit formats lose the low bits that tell the two apart";
    plane_free(m);
    bitmap_free(b);
  }
}

}  // namespace
