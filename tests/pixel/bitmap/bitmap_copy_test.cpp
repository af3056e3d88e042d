// Copying a rectangle of a bitmap with its mask and alpha plane into new
// handles: on the heap, through an adapter that makes video bitmaps (with
// and without its software fallback), and from video memory read back.
#include <gtest/gtest.h>

#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/support/fake_adapter.h"
#include "pixel/support/picture.h"

namespace {

using pm_test::FakeAdapter;
using pm_test::Handles;
using pm_test::Picture;

using pm_test::Outs;

// The copy's code; its handles in out (w x h when it set any).
ErrorCode copy(const Handles& src, int x, int y, int w, int h, int hardware, const void* from, const void* to,
               Outs* out) {
  ErrorCode code = bitmap_copy_convert(src.bitmap, src.mask, src.alpha, x, y, w, h, hardware, from, to, &out->bitmap,
                                       &out->mask, &out->alpha);
  // The call reports no size, so the requested one is noted here for read(), which takes no
  // arguments. When the outputs stay untouched, w and h do too.
  if (!out->untouched()) out->w = w, out->h = h;
  return code;
}

// Rectangles are not clipped here: the copy keeps the size asked for even where it leaves the
// picture. With 4 x 3 from (-2, -1), source pixel (0, 0) lands at (2, 1) of the copy.
TEST(BitmapCopyConvert, CopiesTheRectangleOfAllThreePlanes) {
  const Picture pic = pm_test::numbered_picture(7, 5, true, true);
  Handles src;
  make_handles(pic, &src);
  struct Case {
    const char* what;
    int x, y, w, h;
  } cases[] = {
      {"inside", 2, 1, 4, 3},
      {"the whole picture", 0, 0, 7, 5},
      {"reaching past the right and bottom edges", 5, 3, 4, 4},
      {"starting left of and above it", -2, -1, 4, 3},
  };
  for (const Case& k : cases) {
    Outs c;
    const ErrorCode code = copy(src, k.x, k.y, k.w, k.h, 0, nullptr, nullptr, &c);
    ASSERT_EQ(code, ERR_NONE) << k.what;
    EXPECT_EQ(c.read(), crop(pic, k.x, k.y, k.w, k.h)) << k.what;
  }
}

TEST(BitmapCopyConvert, PlanesWithoutAColourSource) {
  Picture pic = pm_test::numbered_picture(9, 2, true, false);
  Handles src;
  make_handles(pic, &src);
  // The colour handle is freed and then cleared, so that copy() gets null instead of a dangling
  // pointer.
  bitmap_free(src.bitmap);
  src.bitmap = nullptr;
  Outs c;
  // Starting at column 1 takes the eight mask bits from two source bytes (columns 1 to 7, then
  // column 8), so copying whole bytes would give a wrong mask.
  const ErrorCode code = copy(src, 1, 0, 8, 2, 0, nullptr, nullptr, &c);
  ASSERT_EQ(code, ERR_NONE);
  EXPECT_EQ(c.got(c.bitmap), nullptr);
  EXPECT_EQ(c.got(c.alpha), nullptr);
  pic.rgb.clear();
  EXPECT_EQ(c.read(), crop(pic, 1, 0, 8, 2));
}

class AdapterCopy : public ::testing::Test {
 protected:
  static constexpr uint32_t kVideo = ADAPTER_VIDEO_BITMAPS | ADAPTER_OWN_BITMAPS;
};

// The adapter gets the source handles and the rectangle's origin, while pixels stays null. Its one
// video bitmap is the whole result, so no separate mask or alpha plane comes back.
TEST_F(AdapterCopy, HardwareCopyIsAskedOfTheAdapterWithTheSourceTriple) {
  FakeAdapter fake(kVideo, 0);
  Handles src;
  make_handles(pm_test::numbered_picture(6, 4, true, true), &src);
  fake.log.clear();
  Outs c;
  // Just the address matters: passing it twice makes source and target share a display, unlike a
  // and b in VideoSourceOfAnotherDisplayTravelsAsArgb.
  int display = 0;
  const ErrorCode code = copy(src, 1, 2, 3, 2, 1, &display, &display, &c);
  ASSERT_EQ(code, ERR_NONE);
  ASSERT_EQ(fake.log.size(), 1u) << fake.joined();
  EXPECT_EQ(fake.log[0], "AllocVideoBitMap 3x2 flags=0x8 #4");
  EXPECT_EQ(c.got(c.mask), nullptr);
  EXPECT_EQ(c.got(c.alpha), nullptr);
  EXPECT_EQ(c.got(c.bitmap)->video, 1);
  const VideoBitmapRequest* r = &fake.last_request;
  EXPECT_EQ(r->kind, 1);
  EXPECT_EQ(r->bitmap, src.bitmap);
  EXPECT_EQ(r->mask, src.mask);
  EXPECT_EQ(r->alpha, src.alpha);
  EXPECT_EQ(r->pixels, nullptr);
  EXPECT_EQ(r->x, 1);
  EXPECT_EQ(r->y, 2);
  EXPECT_EQ(r->display, &display);
}

TEST_F(AdapterCopy, RefusalFailsUnlessTheAdapterAllowsTheSoftwareFallback) {
  const Picture pic = pm_test::numbered_picture(6, 4, true, false);
  for (uint32_t fallback : {0u, uint32_t{ADAPTER_SOFTWARE_FALLBACK}}) {
    FakeAdapter fake(kVideo | fallback, 0);
    fake.fail_video = true;
    Handles src;
    make_handles(pic, &src);
    Outs c;
    const ErrorCode code = copy(src, 2, 1, 4, 3, 1, nullptr, nullptr, &c);
    if (!fallback) {
      EXPECT_EQ(code, ERR_BITMAP);
      EXPECT_TRUE(c.untouched()) << "the out-parameters stay as they were";
      // Stores made minus stores freed are the live ones. The 2 are the colour and the mask of
      // src, whose picture has no alpha plane.
      EXPECT_EQ(fake.stores.size(), fake.freed.size() + 2) << "nothing made is left: " << fake.joined();
      continue;
    }
    ASSERT_EQ(code, ERR_NONE);
    EXPECT_EQ(c.got(c.bitmap)->video, 0);
    EXPECT_EQ(c.read(), crop(pic, 2, 1, 4, 3));
  }
}

// A video bitmap of the fake adapter holding the picture's colours in the
// adapter's format (format 10 words with the given alpha byte).
BitmapHandle* video_bitmap(FakeAdapter& fake, const Picture& p, uint8_t alpha) {
  // Needs a fake adapter that grants video bitmaps. Without one the handle gets a heap store,
  // which FakeAdapter::store() does not describe.
  BitmapHandle* v = bitmap_new(p.w, p.h, BMNEW_VIDEO, nullptr);
  FakeAdapter::Store* s = FakeAdapter::store(v->store);
  // Rows are stepped by row_bytes because a store's row may be longer than the picture's. The
  // alpha byte is widened to unsigned first, since 0x80 shifted by 24 does not fit a signed int.
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++)
      reinterpret_cast<uint32_t*>(s->pixels + static_cast<size_t>(s->row_bytes) * y)[x] =
          uint32_t(alpha) << 24 | p.rgb[p.at(x, y)];
  return v;
}

TEST_F(AdapterCopy, VideoSourceOfAnotherDisplayTravelsAsArgb) {
  FakeAdapter fake(kVideo, 0);
  fake.read_alpha = 1;
  Handles src;
  src.bitmap = video_bitmap(fake, pm_test::numbered_picture(5, 3, false, false), 0x80);
  int a = 0, b = 0;
  fake.log.clear();
  Outs c;
  const ErrorCode code = copy(src, 1, 1, 3, 2, 1, &a, &b, &c);
  ASSERT_EQ(code, ERR_NONE);
  // The source is read back, the adapter's buffer is released, and then the new bitmap is
  // requested from pixels alone. The order shows that the request cannot point into the buffer
  // that was read.
  EXPECT_EQ(fake.joined(), "ReadVideoPixels #1\nFreeVideoPixels\nAllocVideoBitMap 3x2 flags=0x9 #2\n");
  const VideoBitmapRequest& r = fake.last_request;
  EXPECT_EQ(r.bitmap, nullptr);
  EXPECT_EQ(r.width, 3);
  EXPECT_EQ(r.height, 2);
  const Picture pic = pm_test::numbered_picture(5, 3, false, false);
  std::vector<uint32_t> want;
  for (int y = 1; y < 3; y++)
    for (int x = 1; x < 4; x++) want.push_back(0x80000000u | pic.rgb[pic.at(x, y)]);
  EXPECT_EQ(fake.last_request_pixels, want) << "the rectangle with its alpha bytes";
}

TEST_F(AdapterCopy, SoftwareCopyOfVideoMemoryReadsItBackWithItsAlpha) {
  const Picture pic = pm_test::numbered_picture(5, 3, false, false);
  for (int with_alpha : {0, 1}) {
    FakeAdapter fake(kVideo, 0);
    fake.read_alpha = with_alpha;
    Handles src;
    src.bitmap = video_bitmap(fake, pic, 0xC4);
    Outs c;
    const ErrorCode code = copy(src, 1, 0, 4, 3, 0, nullptr, nullptr, &c);
    ASSERT_EQ(code, ERR_NONE);
    Picture want = crop(pic, 1, 0, 4, 3);
    // The picture has no alpha of its own, so the plane comes from the stored bytes: 4 x 3 pixels
    // make 12 entries of 0xC4. Without reported alpha no plane may appear.
    if (with_alpha) want.alpha.assign(12, 0xC4);
    EXPECT_EQ(c.read(), want);
  }
}

TEST_F(AdapterCopy, FailedReadBackFreesWhatWasMade) {
  FakeAdapter fake(kVideo, 0);
  fake.fail_reads = true;
  Handles src;
  src.bitmap = video_bitmap(fake, pm_test::numbered_picture(4, 2, false, false), 0);
  Outs c;
  const ErrorCode code = copy(src, 0, 0, 4, 2, 0, nullptr, nullptr, &c);
  EXPECT_EQ(code, ERR_READVIDEOPIXELS);
  EXPECT_EQ(c.got(c.bitmap), nullptr);
  // The one live store is the video source; a target begun before the failed read must be gone.
  EXPECT_EQ(fake.stores.size(), fake.freed.size() + 1) << fake.joined();
}

}  // namespace
