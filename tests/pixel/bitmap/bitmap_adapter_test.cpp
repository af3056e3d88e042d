// The bitmap layer with a display adapter installed (the fake of
// support/fake_adapter.h, which logs every entry point): who allocates, locks
// and frees each store, the BltBitMap record and flags, the drawing calls and
// their colours, and adapters of the foreign code kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_heap.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/support/fake_adapter.h"

namespace {

using pm_test::FakeAdapter;
using Log = std::vector<std::string>;

TEST(AdapterStores, TheAllocatingPartyLocksAndFrees) {
  // Installed before the first bitmap is made, so that the stores come from it. Its log then holds
  // their whole life, numbered in order of creation.
  FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  BitmapHandle* b = bitmap_new(9, 3, 0, nullptr);
  ASSERT_NE(b, nullptr);
  std::vector<uint8_t> bytes(64);
  BitmapHandle* m = mask_new(b, 9, 3, 1, nullptr, 0);
  // The plane lies in the caller's memory: two rows of 8 bytes need 16 of the 64. bytes must
  // therefore outlive the plane.
  BitmapHandle* a = alpha_plane_new(6, 2, 0, bytes.data(), 8);
  // The copy gets a store of its own, #4. Making it locks #3 for reading and #4 for writing, and
  // releases them in reverse order.
  BitmapHandle* a2 = alpha_duplicate(a, 6, 2);
  BitmapLock lock;
  EXPECT_NE(bitmap_lock(b, BMLOCK_READ_ONLY, &lock), nullptr);
  EXPECT_EQ(lock.format, PIXFMT_ARGB32);
  EXPECT_EQ(lock.modulo, 16) << "the adapter's own row (16 pixels), not the heap's (12)";
  bitmap_unlock(&lock);
  EXPECT_NE(bitmap_lock(a, 0, &lock), nullptr);
  EXPECT_EQ(lock.format, PIXFMT_ALPHA8);
  // The adapter must hand back the caller's own memory, not a copy of it.
  EXPECT_EQ(lock.pixels, bytes.data());
  bitmap_unlock(&lock);
  // The bitmap goes before the mask that was made with it as friend; the mask's store is still
  // freed by its own call.
  bitmap_free(b);
  plane_free(m);
  plane_free(a);
  plane_free(a2);
  EXPECT_EQ(fake.log, (Log{
                          "AllocBitMap 0 9x3 clear=0 #1",
                          "AllocBitMap 2 9x3 clear=1 tag1=#1 #2",
                          "AllocBitMap 1 6x2 clear=0 tag2 tag3=8 #3",
                          "AllocBitMap 1 6x2 clear=0 #4",
                          "LockBitMap #3 ro=1",
                          "LockBitMap #4 ro=0",
                          "UnLockBitMap #4",
                          "UnLockBitMap #3",
                          "LockBitMap #1 ro=1",
                          "UnLockBitMap #1",
                          "LockBitMap #3 ro=0",
                          "UnLockBitMap #3",
                          "FreeBitMap #1",
                          "FreeBitMap #2",
                          "FreeBitMap #3",
                          "FreeBitMap #4",
                      }))
      << fake.joined();
  EXPECT_EQ(fake.locks_open, 0);
}

TEST(AdapterStores, VideoBitmapsAndTheHeapBesideThem) {
  // The adapter takes video bitmaps but not ordinary ones, so v comes from it and h from the heap.
  // That is why the log below has no entry for h, neither its allocation nor its free.
  FakeAdapter fake(ADAPTER_VIDEO_BITMAPS, 0, PIXFMT_RGB565, 0, PIXFMT_RGB565);
  BitmapHandle* v = bitmap_new(4, 4, BMNEW_VIDEO, nullptr);
  BitmapHandle* h = bitmap_new(4, 4, 0, nullptr);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(bitmap_is_video_store(v));
  EXPECT_EQ(bitmap_query(v, BMATTR_EMULATED_VIDEO), 0);
  EXPECT_EQ(bitmap_query(h, BMATTR_FORMAT), PIXFMT_RGB565) << "heap stores take the screen format";
  video_bitmap_enable_alpha(v, 42);
  video_bitmap_enable_alpha(v, 42);  // already has alpha: nothing more
  BitmapLock lock;
  // The refusal is made without asking the adapter: no lock appears in the log.
  EXPECT_EQ(bitmap_lock(v, 0, &lock), nullptr) << "a video bitmap has no heap view";
  bitmap_free(v);
  bitmap_free(h);
  EXPECT_EQ(fake.log, (Log{"AllocVideoBitMap 4x4 flags=0x8 #1", "DoVideoBitMapMethod #1 1 1 42", "FreeVideoBitMap #1"}))
      << fake.joined();
  EXPECT_EQ(adapter_hardware_bitmap_flags(0x8 | 0x4 | 0x20 | 0x1), 0x8);
}

TEST(AdapterStores, HardwareCreationFlags) {
  struct Case {
    uint32_t flags, bitmap_caps;
    // granted is the part of requested that the adapter's flags and bitmap_caps allow. The second
    // case asks for 0x2C and with no caps gets 0x8; the last asks for 0x91 and loses 0x1 although
    // its four low caps are set.
    int requested, granted;
  } cases[] = {
      {0, 0xF, 0xFC, 0},  // no video bitmaps: nothing
      {ADAPTER_VIDEO_BITMAPS, 0, 0x8 | 0x20 | 0x4, 0x8},
      {ADAPTER_VIDEO_BITMAPS | ADAPTER_DISPLAY_BITMAPS, 0x1 | 0x4, 0x8 | 0x20 | 0x4 | 0x10 | 0x40 | 0x80, 0x8 | 0x20 | 0x4 | 0x40},
      {ADAPTER_VIDEO_BITMAPS, 0xF, 0x10 | 0x80 | 0x1, 0x10 | 0x80},
  };
  for (const Case& c : cases) {
    // Made anew in each round, so one case's adapter is gone before the next is installed.
    FakeAdapter fake(c.flags, 0, PIXFMT_ARGB32, 0, -1, c.bitmap_caps);
    EXPECT_EQ(adapter_hardware_bitmap_flags(c.requested), c.granted) << c.flags << " " << c.bitmap_caps;
  }
}

TEST(AdapterQuery, AttributesComeFromTheAdapter) {
  FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0, PIXFMT_RGB565);
  BitmapHandle* b = bitmap_new(5, 2, 0, nullptr);
  BitmapHandle* a = alpha_plane_new(5, 2, 1, nullptr, 0);
  // The two allocations are dropped, which leaves just the queries' calls in the log.
  fake.log.clear();
  // Five bytes of alpha lie in a row of 8, the adapter's figure.
  EXPECT_EQ(bitmap_query(a, BMATTR_ALPHA_ROW_BYTES), 8);
  EXPECT_EQ(bitmap_query(b, BMATTR_ROW_PIXELS), 8) << "16 bytes of 2-byte pixels";
  // Answered without a call to the adapter, as the log below shows.
  EXPECT_EQ(bitmap_query(b, BMATTR_FORMAT), PIXFMT_RGB565);
  // The address is learnt by locking the plane, and the lock is released again before the answer
  // is given.
  EXPECT_EQ(bitmap_query(a, BMATTR_ALPHA_PIXELS), reinterpret_cast<intptr_t>(FakeAdapter::store(a->store)->pixels));
  EXPECT_EQ(fake.log, (Log{"GetBitMapAttr #2 2", "GetBitMapAttr #1 2", "LockBitMap #2 ro=0", "UnLockBitMap #2"}))
      << fake.joined();
  fake.fail_locks = true;
  EXPECT_EQ(bitmap_query(a, BMATTR_ALPHA_PIXELS), 0) << "a failed lock gives 0";
  // A heap-style mask for a friend takes the adapter's row length.
  HeapBitmap* m = mask_heap_new(b, 5, 2, 1);
  // Five one-bit pixels would fit in one byte; the 2 shows that the row was not worked out from
  // the width.
  EXPECT_EQ(m->bytes_per_row, 2);
  heap_bitmap_free(m);
  bitmap_free(b);
  plane_free(a);
}

// The output device the display floor reports, for the flag tests.
OutputTargetState g_target{};
// Copies g_target at the moment of asking, so a test changes the reported device by assigning to
// it before the next drawing call.
void report_target(OutputTargetState* out) { *out = g_target; }

TEST(AdapterBlits, RecordAndFlags) {
  // With these three blit capabilities the calls go to BltBitMap, whose record the fake keeps,
  // instead of being drawn in software.
  FakeAdapter fake(ADAPTER_OWN_BITMAPS | ADAPTER_VIDEO_BITMAPS, ADAPTER_CAP_BLIT | ADAPTER_CAP_BLIT_MASKED |
                                                                    ADAPTER_CAP_BLIT_ALPHA);
  BitmapHandle* plain = bitmap_new(8, 8, 0, nullptr);
  BitmapHandle* video = bitmap_new(8, 8, BMNEW_VIDEO, nullptr);  // #2, without alpha
  BitmapHandle* video_alpha = bitmap_new(8, 8, BMNEW_VIDEO | 0x80, nullptr);  // the fake gives it alpha
  BitmapHandle* mask = mask_new(plain, 8, 8, 1, nullptr, 0);
  BitmapHandle* alpha = alpha_plane_new(8, 8, 1, nullptr, 0);
  bitmap_set_output_target_query(report_target);
  struct Case {
    const char* what;
    // Chooses the call: 0 a plain blit, 1 through the mask, 2 through the alpha plane.
    int kind;
    BitmapHandle *src, *dst;
    OutputTargetState target;
    // In these cases 0x2 goes with a plain destination and 0x4 with a video one. A video source
    // adds 0x1 to a plain blit but not to an alpha blit, and 0x8 too when it has no alpha.
    uint32_t flags;
  } cases[] = {
      {"heap to heap", 0, plain, plain, {}, 0x2},
      {"from a video bitmap without alpha", 0, video, plain, {}, 0x1 | 0x2 | 0x8},
      {"from a video bitmap with alpha", 0, video_alpha, plain, {}, 0x1 | 0x2},
      {"into a video bitmap", 0, plain, video, {}, 0x4},
      {"into the output target with its mask and alpha", 0, plain, video, {video, 3, 0, 1}, 0x4 | 0x8},
      {"the same while double buffering", 0, plain, video, {video, 3, 1, 1}, 0x4},
      {"into the target of a MASK device", 0, plain, video, {video, 28, 1, 0}, 0x4 | 0x10},
      {"masked into the target of an ALPHACHANNEL device", 1, plain, video, {video, 30, 0, 0}, 0x4 | 0x10},
      {"masked, double buffering", 1, plain, video, {video, 30, 1, 0}, 0x4},
      {"alpha, from a video bitmap", 2, video, plain, {}, 0x2},
      {"not the target", 0, plain, video, {plain, 28, 0, 1}, 0x4},
  };
  for (const Case& c : cases) {
    // Must be set before the blit, which asks for the target while it works out its flags.
    g_target = c.target;
    fake.blits.clear();
    // The six numbers all differ, so two fields swapped in the record would be noticed.
    if (c.kind == 0) bitmap_blit(c.src, 1, 2, c.dst, 3, 4, 5, 6);
    if (c.kind == 1) bitmap_blit_masked(c.src, 1, 2, c.dst, 3, 4, 5, 6, mask);
    if (c.kind == 2) bitmap_alpha_blit(c.src, 1, 2, c.dst, 3, 4, 5, 6, alpha);
    ASSERT_EQ(fake.blits.size(), 1u) << c.what;
    const FakeAdapter::Call& call = fake.blits[0];
    EXPECT_EQ(call.flags, c.flags) << c.what;
    const AdapterBlit& r = call.blit;
    EXPECT_EQ(r.src_x, 1);
    EXPECT_EQ(r.src_y, 2);
    EXPECT_EQ(r.dst_x, 3);
    EXPECT_EQ(r.dst_y, 4);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 6);
    // Read as raw bytes so that the reserved ones, which no field reaches, are covered as well.
    for (int i = 24; i < 40; i++) EXPECT_EQ(call.raw[i], 0) << "scaled size, smooth flag and reserved bytes, " << i;
    // The adapter is given the plane's store, not the handle around it, and null where the call
    // has no mask.
    EXPECT_EQ(r.mask, c.kind == 1 ? mask->store : nullptr) << c.what;
    EXPECT_EQ(r.alpha, c.kind == 2 ? alpha->store : nullptr) << c.what;
  }
  // The query is shared by the whole program and would otherwise still be asked by later tests,
  // with g_target pointing at a freed bitmap.
  bitmap_set_output_target_query(nullptr);
  for (BitmapHandle* h : {plain, video, video_alpha}) bitmap_free(h);
  plane_free(mask);
  plane_free(alpha);
}

TEST(AdapterDrawing, FillsPixelsAndLinesWithTheirColours) {
  // With inverted alpha the adapter receives 255 minus the colour's alpha: 0xFFFF0000 arrives as
  // 0x00FF0000, 0x0000FF00 as 0xFF00FF00 and 0x80123456 as 0x7F123456.
  FakeAdapter fake(ADAPTER_OWN_BITMAPS | ADAPTER_VIDEO_BITMAPS | ADAPTER_INVERTED_ALPHA,
                   ADAPTER_CAP_RECT_FILL | ADAPTER_CAP_WRITE_PIXEL | ADAPTER_CAP_LINE);
  BitmapHandle* plain = bitmap_new(8, 8, 0, nullptr);  // #1
  BitmapHandle* video = bitmap_new(8, 8, BMNEW_VIDEO, nullptr);  // #2
  bitmap_set_output_target_query(report_target);
  fake.log.clear();
  // An earlier test may have left its target here.
  g_target = {};
  bitmap_fill_rect(plain, 1, 2, 3, 4, 0xFFFF0000);
  bitmap_write_pixel(video, 5, 6, 0x0000FF00, 0);
  bitmap_draw_line(plain, 0, 0, 7, 7, 0x80123456);
  g_target = {video, 28, 0, 0};  // a MASK device drawing into the video target: colours as they are
  // Drawing into this target leaves the alpha uninverted, so the colour arrives as 0xFFFF0000, and
  // flag 4 joins the 2 of a video bitmap.
  bitmap_fill_rect(video, 0, 0, 1, 1, 0xFFFF0000);
  g_target = {video, 28, 1, 0};  // double buffering: no flag 4
  // With double buffering the inversion is back: 0xFF000000 arrives as 0x00000000.
  bitmap_draw_line(video, 1, 1, 2, 2, 0xFF000000);
  EXPECT_EQ(fake.log, (Log{
                          "RectFill #1 1,2 3x4 0x00FF0000 flags=0x1",
                          "WritePixel #2 5,6 0xFF00FF00 flags=0x2",
                          "Line #1 0,0-7,7 0x7F123456 flags=0x1",
                          "RectFill #2 0,0 1x1 0xFFFF0000 flags=0x6",
                          "Line #2 1,1-2,2 0x00000000 flags=0x2",
                      }))
      << fake.joined();
  bitmap_set_output_target_query(nullptr);
  bitmap_free(plain);
  bitmap_free(video);
}

TEST(AdapterDrawing, SoftwarePathsLockAdapterBitmapsAndReleaseThem) {
  // The adapter owns the stores but offers no drawing calls, so the operations below lock its
  // bitmaps and draw in software.
  FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  BitmapHandle* src = bitmap_new(6, 4, 0, nullptr);
  BitmapHandle* dst = bitmap_new(6, 4, 0, nullptr);
  BitmapHandle* alpha = alpha_plane_new(6, 4, 1, nullptr, 0);
  BitmapHandle* mask = mask_new(src, 6, 4, 1, nullptr, 0);
  bitmap_fill_rect(src, 0, 0, 6, 4, 0x00FF00);
  bitmap_fill_rect(dst, 0, 0, 6, 4, 0x000000);  // the fake hands out uncleared memory
  alpha_fill_rect(alpha, 0, 0, 6, 4, 255);
  // Shows columns 0 to 2, so column 2 is the last one copied and column 3 the first left black.
  mask_fill_rect(mask, 0, 0, 3, 4, MASKVISIBLE);
  bitmap_blit_masked(src, 0, 0, dst, 0, 0, 6, 4, mask);
  EXPECT_EQ(bitmap_read_pixel(dst, 2, 3, 0), 0x00FF00u);
  EXPECT_EQ(bitmap_read_pixel(dst, 3, 3, 0), 0x000000u) << "outside the mask";
  // Alpha is 255 everywhere, so the source replaces the destination completely and column 5, black
  // until now, turns green.
  bitmap_alpha_blit(src, 0, 0, dst, 0, 0, 6, 4, alpha);
  EXPECT_EQ(bitmap_read_pixel(dst, 5, 3, 0), 0x00FF00u);
  EXPECT_EQ(fake.locks_open, 0);
  // A lock that fails makes an operation do nothing, and every lock it did
  // take is released.
  fake.fail_locks = true;
  bitmap_blit(src, 0, 0, dst, 0, 0, 6, 4);
  bitmap_fill_rect(dst, 0, 0, 6, 4, 0xFF0000);
  // Source and destination are the same plane here, and a failed lock must still leave none open.
  alpha_copy(alpha, 0, 0, alpha, 1, 1, 2, 2, 0, 0);
  EXPECT_EQ(bitmap_read_pixel(dst, 0, 0, 0), 0u) << "reads fail too";
  EXPECT_EQ(fake.locks_open, 0);
  // Locks must work again before the pixel is read, since a failed read also gives 0. Green means
  // that the red fill did not reach the bitmap.
  fake.fail_locks = false;
  EXPECT_EQ(bitmap_read_pixel(dst, 0, 0, 0), 0x00FF00u) << "nothing was drawn";
  for (BitmapHandle* h : {src, dst}) bitmap_free(h);
  plane_free(alpha);
  plane_free(mask);
}

TEST(AdapterForeign, EntriesOfTheForeignKindAnswerZero) {
  FakeAdapter fake(ADAPTER_OWN_BITMAPS | ADAPTER_VIDEO_BITMAPS, ADAPTER_CAP_BLIT | ADAPTER_CAP_RECT_FILL,
                   PIXFMT_ARGB32, /*foreign=*/1);
  EXPECT_EQ(bitmap_new(4, 4, 0, nullptr), nullptr);
  EXPECT_EQ(bitmap_new(4, 4, BMNEW_VIDEO, nullptr), nullptr);
  EXPECT_EQ(alpha_plane_new(4, 4, 1, nullptr, 0), nullptr);
  EXPECT_EQ(mask_new(nullptr, 4, 4, 1, nullptr, 0), nullptr);
  // Built by hand because no bitmap can be allocated here. The store is just an address that is
  // not null; it lets the lock and the query get as far as the adapter, and it is not freed.
  BitmapHandle fake_handle{BITMAP_ALPHA, &fake, 4, 4, 0, 0};
  BitmapLock lock;
  EXPECT_EQ(bitmap_lock(&fake_handle, 0, &lock), nullptr);
  EXPECT_EQ(bitmap_query(&fake_handle, BMATTR_ALPHA_ROW_BYTES), 0);
  EXPECT_EQ(adapter_blit(nullptr, nullptr, nullptr, 0), 0);
  // Not one of the fake's functions ran: the foreign entries were answered with 0 without being
  // called.
  EXPECT_TRUE(fake.log.empty()) << fake.joined();
}

}  // namespace
