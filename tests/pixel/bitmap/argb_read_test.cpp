// Reading bitmaps as ARGB words with their transparency from a mask or an
// alpha plane, on the heap and through a display adapter's locks, and the
// size of a bitmap as its store reports it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_argb_masked.h"
#include "pixel/bitmap/bitmap_backend_size.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/support/fake_adapter.h"

namespace {

constexpr int W = 3, H = 2;
// Row by row, without an alpha byte. The colours all differ, so a pixel read from the wrong place
// shows up.
const uint32_t kColours[W * H] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
// Mask bits (and alpha bytes) of the picture: visible where non-zero.
const uint8_t kAlpha[W * H] = {0xFF, 0, 0x80, 0, 0x40, 0xFF};

// A bitmap of kColours with a mask and an alpha plane made from kAlpha.
struct Picture {
  // The members are initialised in this order, and the mask needs the finished bitmap as its
  // friend.
  BitmapHandle* bitmap = bitmap_new(W, H, 0, nullptr);
  BitmapHandle* mask = mask_new(bitmap, W, H, 1, nullptr, 0);
  BitmapHandle* alpha = alpha_plane_new(W, H, 1, nullptr, 0);
  Picture() {
    for (int i = 0; i < W * H; i++) {
      bitmap_write_pixel(bitmap, i % W, i / W, kColours[i], 0);
      // A mask has one bit a pixel, so 0x80 and 0x40 become fully visible here, while the alpha
      // plane keeps their values. That is how the cases tell which of the two was used.
      if (kAlpha[i]) bitmap_write_pixel(mask, i % W, i / W, MASKVISIBLE, 1);
    }
    BitmapLock l;
    if (bitmap_lock(alpha, 0, &l)) {
      // Rows are l.modulo bytes apart, not W: pixel 4 goes to byte l.modulo + 1.
      for (int i = 0; i < W * H; i++) static_cast<uint8_t*>(l.pixels)[(i / W) * l.modulo + i % W] = kAlpha[i];
      bitmap_unlock(&l);
    }
  }
  ~Picture() {
    plane_free(alpha);
    plane_free(mask);
    bitmap_free(bitmap);
  }
  // Copies the words into a vector and frees the block, which the caller of
  // bitmap_read_argb_masked owns. An empty vector stands for a null result.
  std::vector<uint32_t> read(bool with_mask, bool with_alpha, int key, int mask_to_alpha, int x = 0, int y = 0,
                             int w = W, int h = H) const {
    uint32_t* p = bitmap_read_argb_masked(bitmap, x, y, w, h, with_mask ? mask : nullptr,
                                          with_alpha ? alpha : nullptr, key, mask_to_alpha, BMLOCK_READ_ONLY);
    if (!p) return {};
    std::vector<uint32_t> v(p, p + static_cast<size_t>(w) * h);
    mem_free(p);
    return v;
  }
};

TEST(ArgbMasked, AlphaComesFromTheMaskOrThePlane) {
  // Not one of kColours, so where it appears in a result it was put there as the key.
  constexpr int K = 0x00FF00;
  using V = std::vector<uint32_t>;
  struct Case {
    const char* what;
    bool mask, alpha;
    // A key of -1 means none. The mask counts when there is a key or mask_to_alpha is set, and
    // then wins over the plane; otherwise the plane is used if given. Pixel 1, 0x445566 and
    // hidden, becomes 0xFF00FF00 by key alone, 0x0000FF00 with mask_to_alpha as well, and
    // 0x00445566 with mask_to_alpha alone.
    int key, mask_to_alpha;
    V expected;
  } cases[] = {
      {"mask to alpha", true, false, -1, 1,
       V{0xFF112233, 0x00445566, 0xFF778899, 0x00AABBCC, 0xFFDDEEFF, 0xFF010203}},
      {"key through the mask", true, false, K, 0,
       V{0xFF112233, 0xFF00FF00, 0xFF778899, 0xFF00FF00, 0xFFDDEEFF, 0xFF010203}},
      {"mask to alpha with a key", true, true, K, 1,
       V{0xFF112233, 0x0000FF00, 0xFF778899, 0x0000FF00, 0xFFDDEEFF, 0xFF010203}},
      {"alpha plane with a key", false, true, K, 0,
       V{0xFF112233, 0x0000FF00, 0x80778899, 0x0000FF00, 0x40DDEEFF, 0xFF010203}},
      {"alpha plane without a key", false, true, -1, 0,
       V{0xFF112233, 0x00445566, 0x80778899, 0x00AABBCC, 0x40DDEEFF, 0xFF010203}},
      {"an unused mask gives way to the plane", true, true, -1, 0,
       V{0xFF112233, 0x00445566, 0x80778899, 0x00AABBCC, 0x40DDEEFF, 0xFF010203}},
      {"neither", false, false, K, 1,
       V{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF010203}},
      {"a mask without key or mask-to-alpha", true, false, -1, 0,
       V{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF010203}},
  };
  Picture pic;
  for (const Case& c : cases) EXPECT_EQ(pic.read(c.mask, c.alpha, c.key, c.mask_to_alpha), c.expected) << c.what;
  // Covers pixels 4 and 5. The mask must be read at the same offset: taken from its own corner,
  // its second bit is hidden and would give 0x00010203.
  EXPECT_EQ(pic.read(true, false, -1, 1, 1, 1, 2, 1), (V{0xFFDDEEFF, 0xFF010203})) << "a rectangle inside";
}

TEST(ArgbMasked, BadSizesAndRectanglesGiveNull) {
  Picture pic;
  EXPECT_TRUE(pic.read(false, false, -1, 0, 0, 0, -1, 2).empty());
  EXPECT_TRUE(pic.read(false, false, -1, 0, 0, 0, 2, -5).empty());
  // Called directly, with sides whose product does not fit in 32 bits; the rectangle must be
  // refused before a buffer of that size is worked out.
  EXPECT_EQ(bitmap_read_argb_masked(pic.bitmap, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, nullptr, nullptr, -1, 0, 0), nullptr)
      << "larger than the bitmap";
  // Asks for columns 2 and 3, where the last column is 2.
  EXPECT_TRUE(pic.read(false, true, -1, 0, 2, 0, 2, 1).empty()) << "leaves the plane";
  // One pixel of alpha cannot serve a 3 x 2 read, so the answer is null and not a read past the
  // plane.
  BitmapHandle* small = alpha_plane_new(1, 1, 1, nullptr, 0);
  EXPECT_EQ(bitmap_read_argb_masked(pic.bitmap, 0, 0, W, H, nullptr, small, -1, 0, 0), nullptr);
  plane_free(small);
}

TEST(ArgbMasked, AdapterPlanesAreReadThroughItsLocks) {
  // Must be in place before the Picture is made, so that the adapter allocates its bitmaps, and is
  // destroyed after it, so that it also frees them.
  pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  Picture pic;
  // Building the picture has already logged its allocations and locks.
  fake.log.clear();
  EXPECT_EQ(pic.read(false, true, -1, 0)[2], 0x80778899u);
  // Stores are numbered as created: #1 the bitmap, #2 the mask, #3 the alpha plane. The plane is
  // locked first and released last.
  EXPECT_EQ(fake.joined(), "LockBitMap #3 ro=1\nLockBitMap #1 ro=1\nUnLockBitMap #1\nUnLockBitMap #3\n");
  EXPECT_EQ(fake.locks_open, 0);

  fake.fail_locks = true;
  fake.log.clear();
  EXPECT_TRUE(pic.read(true, false, -1, 1).empty()) << "the mask's lock fails";
  EXPECT_TRUE(pic.read(false, false, -1, 0).empty()) << "the bitmap's lock fails";
  EXPECT_EQ(fake.locks_open, 0);
  // One entry for each read: the mask's failure ends the first before the bitmap is tried, and a
  // lock that failed is not unlocked.
  EXPECT_EQ(fake.log.size(), 2u) << fake.joined();
}

TEST(BackendSize, TheAdapterAnswersForItsOwnBitmaps) {
  // Made and freed before the fake is installed, so this bitmap lives on the heap.
  BitmapHandle* heap = bitmap_new(7, 5, 0, nullptr);
  EXPECT_EQ(bitmap_backend_size(heap, BACKEND_WIDTH), 7);
  EXPECT_EQ(bitmap_backend_size(heap, BACKEND_HEIGHT), 5);
  // An attribute other than width and height gives 0.
  EXPECT_EQ(bitmap_backend_size(heap, 2), 0);
  EXPECT_EQ(bitmap_backend_size(nullptr, BACKEND_WIDTH), 0);
  bitmap_free(heap);

  pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  BitmapHandle* b = bitmap_new(9, 4, 0, nullptr);
  ASSERT_NE(b, nullptr);
  pm_test::FakeAdapter::store(b->store)->width = 12;  // the adapter's store may be larger
  fake.log.clear();
  EXPECT_EQ(bitmap_backend_size(b, BACKEND_WIDTH), 12);
  EXPECT_EQ(bitmap_backend_size(b, BACKEND_HEIGHT), 4);
  // The second number is the attribute asked for: 0 the width, 1 the height.
  EXPECT_EQ(fake.joined(), "GetBitMapAttr #1 0\nGetBitMapAttr #1 1\n");
  bitmap_free(b);
}

}  // namespace
