// Distortion of a bitmap with its planes: the argument rules, boxes that
// cannot be made, pictures that come back unchanged, a perspective through
// the horizon, the planes of the result, and every kind, plain and smooth,
// against the Python reference of the same arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_distort.h"
#include "pixel/geometry/distort_mapping.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/support/fake_adapter.h"
#include "pixel/support/geometry_reference.h"
#include "pixel/support/picture.h"

namespace {

using pm_test::Handles;
using pm_test::Picture;

using pm_test::Outs;

// Builds fresh source handles from the picture for each call and passes the planes with the
// argument count taken from the vector, so a test can write the numbers as a braced list. The
// outcome is left in o and the error code is returned. Tests that must arm a failing adapter, or
// choose the stored format, call bitmap_distort themselves, because the handles made here are out
// of their reach.
ErrorCode distort(const Picture& p, int kind, std::vector<double> args, int smooth, Outs* o) {
  Handles src;
  make_handles(p, &src);
  return bitmap_distort(src.bitmap, src.mask, src.alpha, p.w, p.h, kind, static_cast<int>(args.size()), args.data(),
                        smooth, &o->bitmap, &o->mask, &o->alpha, &o->w, &o->h);
}

TEST(Distort, BadNumbersAndBoxesFailWithNothingSet) {
  const Picture p = pm_test::numbered_picture(8, 6, false, false);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two kinds of failure are told apart: ERR_WRONGUSAGE for numbers that break a rule of the kind,
  // and ERR_BITMAP for a result box that cannot be made. An arc angle of 0 is the first kind, but
  // a NaN angle gets past the argument rules and fails on the box.
  struct Case {
    const char* what;
    int kind;
    std::vector<double> args;
    ErrorCode code;
  } cases[] = {
      {"arc angle 0", DISTORT_ARC, {0}, ERR_WRONGUSAGE},
      {"arc with an outer radius of 0", DISTORT_ARC, {90, 0, 0}, ERR_WRONGUSAGE},
      {"arc with 5 numbers", DISTORT_ARC, {90, 0, 10, 5, 1}, ERR_WRONGUSAGE},
      {"polar with 3 numbers", DISTORT_POLAR, {10, 2, 3}, ERR_WRONGUSAGE},
      {"polar with 7 numbers", DISTORT_POLAR, {10, 2, 3, 3, 0, 90, 1}, ERR_WRONGUSAGE},
      {"polar inner radius beyond the outer", DISTORT_POLAR, {5, 8}, ERR_WRONGUSAGE},
      {"polar with a negative inner radius", DISTORT_POLAR, {5, -1}, ERR_WRONGUSAGE},
      {"barrel with 5 numbers", DISTORT_BARREL, {0, 0, 0, 1, 2}, ERR_WRONGUSAGE},
      {"barrel with 3 numbers", DISTORT_BARREL, {0, 0, 1}, ERR_WRONGUSAGE},
      {"perspective with 12 numbers", DISTORT_PERSPECTIVE, std::vector<double>(12, 1), ERR_WRONGUSAGE},
      {"perspective onto a point", DISTORT_PERSPECTIVE, {0, 0, 1, 1, 8, 0, 1, 1, 8, 6, 1, 1, 0, 6, 1, 1},
       ERR_WRONGUSAGE},
      {"an unknown kind", 5, {1, 2, 3, 4}, ERR_WRONGUSAGE},
      // Boxes that are not finite or do not fit an int fail before any allocation.
      {"an arc of a huge radius", DISTORT_ARC, {90, 0, 1e300, 1}, ERR_BITMAP},
      {"a polar of a radius beyond int", DISTORT_POLAR, {3e9}, ERR_BITMAP},
      {"an arc of a NaN angle", DISTORT_ARC, {nan}, ERR_BITMAP},
  };
  for (const Case& c : cases)
    for (int smooth : {0, 1}) {
      // A new Outs for each run lets untouched() judge this call alone.
      Outs o;
      EXPECT_EQ(distort(p, c.kind, c.args, smooth, &o), c.code) << c.what;
      EXPECT_TRUE(o.untouched()) << c.what;
    }
}

TEST(Distort, IdentityMappingsGiveThePictureBack) {
  const Picture p = pm_test::numbered_picture(8, 6, true, false);
  // Hidden pixels keep their colours in a plain distortion but turn black in a smooth one, so the
  // smooth results are compared with this copy.
  Picture shown = p;  // colours where the mask shows them
  for (size_t i = 0; i < p.rgb.size(); i++)
    if (!p.mask[i]) shown.rgb[i] = 0;
  for (int smooth : {0, 1}) {
    Outs barrel;
    // The first three coefficients are 0 and the last is 1, which leaves every radius as it is, so
    // the box stays that of the picture.
    ASSERT_EQ(distort(p, DISTORT_BARREL, {0, 0, 0, 1}, smooth, &barrel), ERR_NONE);
    ASSERT_EQ(barrel.w, 8);
    Picture got = barrel.read();
    if (smooth) {  // averaged colours are written black where nothing shows
      EXPECT_EQ(got, shown) << "barrel, smooth";
    } else {
      EXPECT_EQ(got, p) << "barrel";
    }
    // The corners onto themselves: the box grows by the half-pixel margins
    // to 10 x 8 at (-1, -1), and the picture sits inside a clear border.
    Outs persp;
    // The numbers come in fours, a point of the picture and then the point it goes to. Each
    // corner, such as (8, 6), is paired with itself.
    ASSERT_EQ(distort(p, DISTORT_PERSPECTIVE, {0, 0, 0, 0, 8, 0, 8, 0, 8, 6, 8, 6, 0, 6, 0, 6}, smooth, &persp), ERR_NONE);
    ASSERT_EQ(persp.w, 10);
    ASSERT_EQ(persp.h, 8);
    got = persp.read();
    // The picture's pixel (0, 0) lies at (1, 1) of the larger box, hence the offset of the crop.
    EXPECT_EQ(crop(got, 1, 1, 8, 6), smooth ? shown : p) << "perspective " << smooth;
    // The OR is 0 only if both the top and the bottom pixel of the column are hidden.
    for (int x = 0; x < 10; x++) EXPECT_EQ(got.mask[got.at(x, 0)] | got.mask[got.at(x, 7)], 0) << x;
  }
}

// A plane of the source is kept in the result. With neither, the pixels outside the shape still
// need marking, so a plain distortion adds a mask and a smooth one an alpha plane, which can hold
// soft edges.
TEST(Distort, PlanesOfTheResult) {
  struct Case {
    bool mask, alpha;
    int smooth;
    bool want_mask, want_alpha;
  } cases[] = {
      {false, false, 0, true, false}, {false, false, 1, false, true}, {true, false, 0, true, false},
      {true, false, 1, true, false},  {false, true, 0, false, true},  {false, true, 1, false, true},
      {true, true, 1, true, true},
  };
  for (const Case& c : cases) {
    Outs o;
    ASSERT_EQ(distort(pm_test::numbered_picture(6, 6, c.mask, c.alpha), DISTORT_POLAR, {3}, c.smooth, &o), ERR_NONE);
    EXPECT_EQ(o.got(o.mask) != nullptr, c.want_mask) << c.mask << c.alpha << c.smooth;
    EXPECT_EQ(o.got(o.alpha) != nullptr, c.want_alpha) << c.mask << c.alpha << c.smooth;
  }
}

TEST(Distort, FailuresOfTheHandlesLeaveNothing) {
  const Picture p = pm_test::numbered_picture(6, 4, true, false);
  struct Case {
    void (*arm)(pm_test::FakeAdapter&);
    ErrorCode code;
  } cases[] = {
      {[](pm_test::FakeAdapter& f) { f.fail_locks = true; }, ERR_LOCKBMAP},
      {[](pm_test::FakeAdapter& f) { f.fail_kind = 0; }, ERR_BITMAP},
      {[](pm_test::FakeAdapter& f) { f.fail_kind = 2; }, ERR_ALLOCMASK},
  };
  for (const Case& c : cases) {
    // The adapter must exist before the handles are made and outlive them; as locals are destroyed
    // in reverse order, src goes first.
    pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
    Handles src;
    make_handles(p, &src);
    // Counted after the source is made and before the failure is armed, so an equal count after
    // the call means that whatever the call created was freed again, and that the source was left
    // alone.
    const size_t live = fake.stores.size() - fake.freed.size();
    // Arming any earlier could make the set-up of the source fail instead of the call under test.
    c.arm(fake);
    Outs o;
    const double args[] = {0.1, 0, 0, 1};
    EXPECT_EQ(bitmap_distort(src.bitmap, src.mask, nullptr, 6, 4, DISTORT_BARREL, 4, args, 0, &o.bitmap, &o.mask,
                             &o.alpha, &o.w, &o.h),
              c.code);
    EXPECT_TRUE(o.untouched());
    EXPECT_EQ(fake.stores.size() - fake.freed.size(), live) << fake.joined();
  }
}

// Runs a case through bitmap_distort and writes it as a line for the reference. Both sides work on
// stored words in the case's format, not on converted colours, so the comparison shows exact pixel
// values.
class DistortReference : public pm_test::GeometryReferenceTest {
 protected:
  struct Case {
    int kind;
    std::vector<double> args;
    int smooth;
    int format;
    // The rgb list holds words as stored in the format, so an RGB565 case uses only the low 16
    // bits of each.
    Picture pic;
  };

  // The result as the reference lists it: 0, width, height, pixels as
  // stored, then the mask bits and the alpha bytes the result has.
  static std::vector<int64_t> run(const Case& c) {
    pm_test::FakeAdapter fake(0, 0, PIXFMT_ARGB32, 0, c.format);  // heap bitmaps in the format
    Handles src;
    // The adapter above decides the format of new bitmaps, so it has to be in place before this
    // call.
    make_handles_raw(c, &src);
    Outs r;
    const ErrorCode code =
        bitmap_distort(src.bitmap, src.mask, src.alpha, c.pic.w, c.pic.h, c.kind, static_cast<int>(c.args.size()),
                       c.args.data(), c.smooth, &r.bitmap, &r.mask, &r.alpha, &r.w, &r.h);
    // A failure is a list of one element, which can't be mistaken for a result with its leading 0,
    // width and height.
    if (code) return {code};
    std::vector<int64_t> out{0, r.w, r.h};
    BitmapLock l;
    bitmap_lock(r.bitmap, BMLOCK_READ_ONLY, &l);
    for (int y = 0; y < r.h; y++)
      for (int x = 0; x < r.w; x++) {
        // Only bytes_per_pixel bytes are copied, so the word starts at 0 to keep the upper half of
        // a 16-bit pixel clear.
        uint32_t v = 0;
        // The modulo counts pixels, not bytes: with a modulo of 12 and 2 bytes per pixel, (3, 2)
        // is at (2 * 12 + 3) * 2 = 54.
        std::memcpy(&v, static_cast<uint8_t*>(l.pixels) + (static_cast<size_t>(y) * l.modulo + x) * l.bytes_per_pixel,
                    l.bytes_per_pixel);
        out.push_back(v);
      }
    bitmap_unlock(&l);
    // The colours were read above as raw words, so no bitmap is passed and only the planes are
    // fetched.
    const Picture planes = pm_test::read_picture(nullptr, r.got(r.mask), r.got(r.alpha), r.w, r.h);
    out.insert(out.end(), planes.mask.begin(), planes.mask.end());
    out.insert(out.end(), planes.alpha.begin(), planes.alpha.end());
    return out;
  }
  // The picture's numbers are stored words of the format.
  static void make_handles_raw(const Case& c, Handles* h) {
    Picture planes = c.pic;
    // With no colours left, the helper is used for the mask and alpha plane; the bitmap is made
    // below so that its words can be written unconverted.
    planes.rgb.clear();
    make_handles(planes, h);
    h->bitmap = bitmap_new(c.pic.w, c.pic.h, 0, nullptr);
    BitmapLock l;
    bitmap_lock(h->bitmap, 0, &l);
    for (int y = 0; y < c.pic.h; y++)
      for (int x = 0; x < c.pic.w; x++)
        std::memcpy(static_cast<uint8_t*>(l.pixels) + (static_cast<size_t>(y) * l.modulo + x) * l.bytes_per_pixel,
                    &c.pic.rgb[c.pic.at(x, y)], l.bytes_per_pixel);
    bitmap_unlock(&l);
  }
  static pm_test::CaseLine line(const Case& c) {
    pm_test::CaseLine l("distort");
    // The argument count goes before the arguments because it varies by case, and the two plane
    // flags go before the data for the same reason.
    l.num(c.kind).num(c.smooth).num(c.format).num(c.pic.w).num(c.pic.h).num(static_cast<long long>(c.args.size()));
    for (double v : c.args) l.real(v);
    l.num(!c.pic.mask.empty()).num(!c.pic.alpha.empty()).add(c.pic.rgb);
    if (!c.pic.mask.empty()) l.add(c.pic.mask);
    if (!c.pic.alpha.empty()) l.add(c.pic.alpha);
    return l;
  }
};

TEST_F(DistortReference, EveryKindPlainAndSmoothAgrees) {
  const std::vector<std::pair<int, std::vector<double>>> mappings = {
      {DISTORT_PERSPECTIVE, {0, 0, 2, 1, 12, 0, 10, 0, 12, 9, 12, 9, 0, 9, 0, 8}},       // a trapezoid
      {DISTORT_PERSPECTIVE, {0, 0, 3, 0, 12, 0, 12, 4, 12, 9, 8, 12, 0, 9, -1, 6}},     // turned and skewed
      {DISTORT_PERSPECTIVE, {0, 0, 0, 0, 12, 0, 12, 0, 12, 9, 4, 9, 0, 9, 8, 9}},       // through the horizon
      {DISTORT_PERSPECTIVE, {0, 0, 4, 4, 12, 0, 8, 4, 12, 9, 30, 20, 0, 9, -18, 20}},   // shrunk far away, widened near
      {DISTORT_ARC, {}},
      {DISTORT_ARC, {360}},
      {DISTORT_ARC, {120, 30}},
      {DISTORT_ARC, {200, 45, 14, 4}},
      {DISTORT_ARC, {90, -100, 20}},
      {DISTORT_POLAR, {}},
      {DISTORT_POLAR, {6}},
      {DISTORT_POLAR, {7, 2}},
      {DISTORT_POLAR, {5, 1, 4, 3}},
      {DISTORT_POLAR, {6, 0, 6, 4, -90, 90}},
      {DISTORT_POLAR, {-1, 0, 3, 3, 10}},
      {DISTORT_BARREL, {0.2, 0, 0, 1}},
      {DISTORT_BARREL, {0, 0, -0.3, 1.3}},
      {DISTORT_BARREL, {0.1, 0.05, 0, 0.9, 3, 4}},
      {DISTORT_BARREL, {0, 0.2, 0, 1, 0.3, 0, 0, 0.7}},
      {DISTORT_BARREL, {0, 0.2, 0, 1, 0.3, 0, 0, 0.7, 5.5, 4.5}},
  };
  std::mt19937 rng(3);
  std::vector<Case> cases;
  // Each mapping yields six cases in a row, two smooth settings by three plane choices. The check
  // for the horizon further down relies on that number.
  for (const auto& [kind, args] : mappings)
    for (int smooth : {0, 1})
      for (int planes = 0; planes < 3; planes++) {
        // Plane choice 0 has neither plane, 1 has a mask and is the one stored as RGB565, and 2
        // has an alpha plane.
        const int format = planes == 1 ? PIXFMT_RGB565 : PIXFMT_ARGB32;
        Case c{kind, args, smooth, format, pm_test::numbered_picture(12, 9, planes == 1, planes == 2)};
        // Random words replace the numbered colours, cut to the bits the format stores for colour;
        // the mask and alpha plane stay as numbered_picture made them.
        for (auto& v : c.pic.rgb) v = rng() & (format == PIXFMT_RGB565 ? 0xFFFF : 0xFFFFFF);
        cases.push_back(c);
      }
  std::vector<pm_test::CaseLine> lines;
  for (const Case& c : cases) lines.push_back(line(c));
  const auto want = reference_of(lines);
  int through_horizon_hidden = 0;
  for (size_t i = 0; i < cases.size(); i++) {
    const Case& c = cases[i];
    const std::vector<int64_t> got = run(c);
    EXPECT_EQ(got, want[i]) << "case " << i << ": kind " << c.kind << " smooth " << c.smooth << " format " << c.format
                            << " mask " << !c.pic.mask.empty() << " alpha " << !c.pic.alpha.empty();
    // Cases 12 to 17 belong to mapping 2, so moving that entry or changing the loops above changes
    // this test. The size check skips the one-element list of a failed run.
    if (i / 6 == 2 && got.size() > 3) {  // the perspective through the horizon
      const size_t n = static_cast<size_t>(got[1] * got[2]);
      // The first plane follows the 3 leading numbers and n pixels, so a 20 x 10 result has it at
      // index 203. It may be a mask or an alpha plane; 0 means hidden in both.
      for (size_t k = 0; k < n; k++) through_horizon_hidden += got[3 + n + k] == 0;
    }
  }
  EXPECT_GT(through_horizon_hidden, 0) << "the far side of the horizon stays transparent";
}

}  // namespace
