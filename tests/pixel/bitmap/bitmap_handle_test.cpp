// Bitmap handles on the heap store (no display adapter): row lengths, size
// limits, locks, queries, planes over caller memory, ARGB conversion, single
// pixels, the picture cache and the runtime tags of the mask mode and the
// alpha intensity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/runtime_tags.h"
#include "base/mem.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_heap.h"
#include "pixel/bitmap/bitmap_picture_cache.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_state.h"
#include "pixel/kernels/mask_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/support/fake_adapter.h"

namespace {

// Holds a lock for the length of a scope. The destructor also runs after a failed lock or an
// unlock done by hand, so bitmap_unlock has to accept a lock twice. Tests that free the bitmap in
// the same scope unlock by hand first, since the destructor would come after the free.
struct Lock {
  explicit Lock(const void* h, int flags = 0) { token = bitmap_lock(h, flags, &lock); }
  ~Lock() { bitmap_unlock(&lock); }
  BitmapLock lock{};
  // Null when the lock failed; check it before using lock.pixels.
  void* token;
};

// Mask rows are rounded up to 16 bits: 17 pixels need 3 bytes and get 4. The sizes near 524272
// cross 65535 bytes, where a 16-bit row length would wrap. Alpha rows are rounded up to 4 bytes.
TEST(BitmapRows, RowLengthsOfMasksPlanesAndColour) {
  struct Case {
    int64_t n, mask_bytes;
  } masks[] = {{1, 2}, {16, 2}, {17, 4}, {0, 0}, {524272, 65534}, {524273, 65536}, {600000, 75000}, {-1, -1}};
  for (const Case& c : masks) EXPECT_EQ(mask_row_bytes(c.n), c.mask_bytes) << c.n;
  EXPECT_EQ(mask_row_bytes(int64_t{1} << 40), -1) << "a row that does not fit an int";
  EXPECT_EQ(alpha_row_bytes(5), 8);
  EXPECT_EQ(alpha_row_bytes(8), 8);

  BitmapHandle* colour = bitmap_new(5, 3, 0, nullptr);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(bitmap_query(colour, BMATTR_ROW_PIXELS), 8);
  EXPECT_EQ(bitmap_query(colour, BMATTR_FORMAT), PIXFMT_ARGB32);
  // The 5-pixel row is rounded up to 8 pixels of 4 bytes each.
  EXPECT_EQ(static_cast<HeapBitmap*>(colour->store)->bytes_per_row, 32);
  BitmapHandle* alpha = alpha_plane_new(5, 3, 1, nullptr, 0);
  EXPECT_EQ(bitmap_query(alpha, BMATTR_ALPHA_ROW_BYTES), 8);
  // With a friend, the mask row covers the longer of the friend's row and the mask's own width,
  // then rounds up to two bytes. The friend's 8 pixels need 1 byte and get 2, 40 pixels need 5 and
  // get 6, and a width of 70 beats the 8-pixel friend with 9 bytes, rounded to 10.
  BitmapHandle* mask = mask_new(colour, 5, 3, 1, nullptr, 0);
  EXPECT_EQ(bitmap_query(mask, BMATTR_MASK_ROW_BYTES), 2) << "from the friend's 8-pixel row";
  BitmapHandle* wide_friend = bitmap_new(40, 1, 0, nullptr);
  BitmapHandle* mask2 = mask_new(wide_friend, 5, 1, 1, nullptr, 0);
  EXPECT_EQ(bitmap_query(mask2, BMATTR_MASK_ROW_BYTES), 6) << "40 pixels of the friend";
  BitmapHandle* mask3 = mask_new(colour, 70, 1, 1, nullptr, 0);
  EXPECT_EQ(bitmap_query(mask3, BMATTR_MASK_ROW_BYTES), 10) << "never narrower than its own width";
  for (BitmapHandle* h : {alpha, mask, mask2, mask3}) plane_free(h);
  bitmap_free(colour);
  bitmap_free(wide_friend);
}

// Seven pixels make an 8-pixel row, so the visible block is 8 * 4 * 5 = 160 bytes, and all of it,
// padding included, must start as zero.
TEST(BitmapRows, HeapStoresAreClearedAndKeepASpareRow) {
  BitmapHandle* b = bitmap_new(7, 5, 0, nullptr);
  ASSERT_NE(b, nullptr);
  Lock l(b);
  ASSERT_NE(l.token, nullptr);
  const uint8_t* p = static_cast<const uint8_t*>(l.lock.pixels);
  for (int i = 0; i < 8 * 4 * 5; i++) ASSERT_EQ(p[i], 0) << i;
  // The spare row after the last one belongs to the block (AddressSanitizer
  // would report a write past it).
  std::memset(static_cast<uint8_t*>(l.lock.pixels) + 8 * 4 * 5, 0x5A, 8 * 4);
  bitmap_unlock(&l.lock);
  bitmap_free(b);
}

TEST(BitmapRows, WideMasksGetWholeRows) {
  // 600000 pixels: the row is 75000 bytes on the full int (a 16-bit cut of the
  // row length would leave 9464, and every write past that out of the block).
  BitmapHandle* m = mask_new(nullptr, 600000, 2, 1, nullptr, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(bitmap_query(m, BMATTR_MASK_ROW_BYTES), 75000);
  // Fills the last ten pixels of the last row. Pixel 599999 checks the far end, and 599989, just
  // left of the rectangle, checks that the fill starts at the right bit.
  mask_fill_rect(m, 599990, 1, 10, 1, MASKVISIBLE);
  EXPECT_EQ(bitmap_read_pixel(m, 599999, 1, 1), 1u);
  EXPECT_EQ(bitmap_read_pixel(m, 599989, 1, 1), 0u);
  plane_free(m);
}

// Sizes are limited to what an int can count, spare row included. For 16384 x 32767 a row takes
// 65536 bytes, and with the spare row there are 32768 of them, which is 2^31, one more than the
// largest int.
TEST(BitmapRows, ImpossibleSizesGiveNull) {
  struct Case {
    const char* what;
    int w, h;
  } cases[] = {{"negative width", -1, 10}, {"negative height", 10, -5}, {"70000 x 70000", 70000, 70000},
               {"2^31 bytes exactly", 16384, 32767}};
  for (const Case& c : cases) {
    EXPECT_EQ(bitmap_new(c.w, c.h, 0, nullptr), nullptr) << c.what;
    if (c.w < 0 || c.h < 0) {
      EXPECT_EQ(alpha_plane_new(c.w, c.h, 1, nullptr, 0), nullptr) << c.what;
      EXPECT_EQ(mask_new(nullptr, c.w, c.h, 1, nullptr, 0), nullptr) << c.what;
    }
  }
  EXPECT_EQ(alpha_plane_new(50000, 50000, 0, nullptr, 0), nullptr) << "2.5e9 bytes";
  EXPECT_EQ(mask_new(nullptr, 2000000, 20000, 0, nullptr, 0), nullptr) << "5e9 bytes";
  // The limit on both sides: 65536 * 32768 is 2^31 and is refused, while 65535 * 32768 =
  // 2147450880 still fits.
  EXPECT_EQ(plane_block_bytes(65536, 32768), -1);
  EXPECT_EQ(plane_block_bytes(65535, 32768), 65535 * 32768);
}

// The modulo has two units: pixels for the colour bitmap, whose 8 means 32 bytes, and bytes for
// the planes. Code that steps through rows has to multiply by bytes_per_pixel.
TEST(BitmapLocks, FieldsOfHeapAndPlaneLocks) {
  BitmapHandle* b = bitmap_new(5, 3, 0, nullptr);
  BitmapHandle* a = alpha_plane_new(5, 3, 1, nullptr, 0);
  BitmapHandle* m = mask_new(b, 5, 3, 1, nullptr, 0);
  {
    Lock l(b);
    EXPECT_EQ(l.token, BITMAP_HEAP_TOKEN);
    EXPECT_EQ(l.lock.format, PIXFMT_ARGB32);
    EXPECT_EQ(l.lock.bytes_per_pixel, 4);
    EXPECT_EQ(l.lock.modulo, 8);
    EXPECT_EQ(l.lock.width, 5);
    EXPECT_EQ(l.lock.height, 3);
    EXPECT_EQ(l.lock.software, 0);
  }
  struct Case {
    BitmapHandle* h;
    int format, modulo;
  } planes[] = {{a, PIXFMT_ALPHA8, 8}, {m, PIXFMT_MASK1, 2}};
  for (const Case& c : planes) {
    // bitmap_lock takes an untyped pointer, so BMLOCK_STORE has to tell it that a store is passed
    // and not a handle. Both ways must describe the same memory.
    Lock by_handle(c.h), by_store(c.h->store, BMLOCK_STORE);
    for (const BitmapLock* l : {&by_handle.lock, &by_store.lock}) {
      EXPECT_EQ(l->token, BITMAP_HEAP_TOKEN);
      EXPECT_EQ(l->software, 1);
      EXPECT_EQ(l->format, c.format);
      EXPECT_EQ(l->bytes_per_pixel, 1);
      EXPECT_EQ(l->modulo, c.modulo);
      EXPECT_EQ(l->pixels, static_cast<HeapBitmap*>(c.h->store)->pixels);
    }
  }
  HeapBitmap odd{};
  odd.kind = 7;
  Lock bad(&odd, BMLOCK_STORE), none(nullptr);
  EXPECT_EQ(bad.token, nullptr) << "a store of an unknown kind";
  EXPECT_EQ(none.token, nullptr);
  bitmap_unlock(&bad.lock);  // unlocking a failed lock is harmless, twice too
  plane_free(a);
  plane_free(m);
  bitmap_free(b);
}

// Without an adapter the video bitmap has a heap store but still counts as video, so both
// BMATTR_VIDEO and BMATTR_EMULATED_VIDEO are 1. An unknown code such as 99 answers 0.
TEST(BitmapQuery, CodesWithoutAnAdapter) {
  EXPECT_EQ(bitmap_query(nullptr, BMATTR_WIDTH), 0);
  EXPECT_EQ(bitmap_query(nullptr, BMATTR_EMULATED_VIDEO), 0);
  EXPECT_EQ(bitmap_query(nullptr, 16), 0) << "screen attributes go to the display floor (none here)";
  BitmapHandle* v = bitmap_new(4, 2, BMNEW_VIDEO, nullptr);
  ASSERT_NE(v, nullptr);
  struct Case {
    int code;
    int64_t value;
  } cases[] = {{BMATTR_WIDTH, 4}, {BMATTR_HEIGHT, 2}, {BMATTR_VIDEO, 1}, {BMATTR_VIDEO_ALPHA, 0},
               {BMATTR_EMULATED_VIDEO, 1}, {BMATTR_ROW_PIXELS, 4}, {BMATTR_FORMAT, 10}, {99, 0}};
  for (const Case& c : cases) EXPECT_EQ(bitmap_query(v, c.code), c.value) << c.code;
  // The pointer attributes come back as integers, which is why the query returns 64 bits.
  EXPECT_EQ(bitmap_query(v, BMATTR_STORE), reinterpret_cast<intptr_t>(v->store));
  EXPECT_EQ(bitmap_query(v, BMATTR_PIXELS), reinterpret_cast<intptr_t>(static_cast<HeapBitmap*>(v->store)->pixels));
  EXPECT_EQ(plugin_info_of(v), v->store);
  video_bitmap_enable_alpha(v, 0);
  EXPECT_EQ(v->video_alpha, 1);
  bitmap_free(v);

  // The display floor's fallback answers the screen attributes.
  bitmap_set_query_fallback([](const void* h, int code) -> int64_t { return h == nullptr && code == 16 ? 1 : -7; });
  EXPECT_EQ(bitmap_query(nullptr, 16), 1);
  BitmapHandle* b = bitmap_new(2, 2, 0, nullptr);
  // Once a fallback is installed it also answers the row length of a plain bitmap, here with -7,
  // while the width still comes from the handle.
  EXPECT_EQ(bitmap_query(b, BMATTR_ROW_PIXELS), -7);
  EXPECT_EQ(bitmap_query(b, BMATTR_WIDTH), 2) << "answered here";
  // The fallback is global, so it has to be removed before later tests make queries.
  bitmap_set_query_fallback(nullptr);
  bitmap_free(b);
}

TEST(CallerMemory, PlanesOverCallerBytesAreNeverFreed) {
  std::vector<uint8_t> bytes(12 * 3, 0x33);
  BitmapHandle* a = alpha_plane_new(10, 3, 1, bytes.data(), 12);
  ASSERT_NE(a, nullptr);
  // Row 1 starts at byte 12 and the fill covers bytes 12 to 21. Bytes 22 and 23 are padding,
  // because the caller's rows are 12 bytes for 10 pixels.
  alpha_fill_rect(a, 0, 1, 10, 1, 0x44);
  EXPECT_EQ(bytes[12], 0x44);
  EXPECT_EQ(bytes[22], 0x33) << "padding of the caller's row";
  plane_free(a);
  EXPECT_EQ(bytes[0], 0x33) << "the memory stays the caller's";
  std::vector<uint8_t> bits(8, 0);
  BitmapHandle* m = mask_new(nullptr, 20, 2, 0, bits.data(), 0);  // 0: the standard row of 4 bytes
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(bitmap_query(m, BMATTR_MASK_ROW_BYTES), 4);
  plane_free(m);
  EXPECT_EQ(alpha_plane_new(10, 3, 0, bytes.data(), 9), nullptr) << "rows shorter than the width";
  EXPECT_EQ(mask_new(nullptr, 20, 2, 0, bits.data(), 2), nullptr) << "20 bits need 3 bytes";

  // The static pseudo handle of the central blit.
  BitmapHandle h;
  HeapBitmap s;
  std::vector<uint8_t> scratch(4 * 4, 0);
  // Handle, store description and pixels all belong to this function; plane_wrap merely ties them
  // together, so no plane_free follows. With 4-byte rows, row 3 begins at byte 12.
  plane_wrap(&h, &s, BITMAP_MASK, scratch.data(), 30, 4, 4);
  mask_fill_rect(&h, 0, 3, 30, 1, MASKVISIBLE);
  EXPECT_EQ(scratch[12], 0xFF);
}

TEST(PlaneCopies, DuplicatesAndAlphaFromArgb) {
  const uint32_t argb[6] = {0x10000000, 0x20000000, 0x30000000, 0x40000000, 0x50000000, 0x60000000};
  // Only the top byte of each word is kept, so the plane holds 0x10 to 0x60 in steps of 0x10.
  BitmapHandle* a = alpha_from_argb(argb, 3, 2, 3);
  ASSERT_NE(a, nullptr);
  BitmapHandle* copy = alpha_duplicate(a, 3, 2);
  ASSERT_NE(copy, nullptr);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) {
      Lock l(copy);
      // Rows are stepped by the lock's modulo and not by the width, as the 3-byte rows are padded
      // to 4. Pixel (2, 1) expects (3 + 2 + 1) * 0x10 = 0x60.
      EXPECT_EQ(static_cast<uint8_t*>(l.lock.pixels)[y * l.lock.modulo + x], (y * 3 + x + 1) * 0x10);
    }
  // At a width of 17 the last column is alone in the third byte, so a duplicate that rounded the
  // row down would lose pixel 16.
  BitmapHandle* b = bitmap_new(17, 2, 0, nullptr);
  BitmapHandle* m = mask_new(b, 17, 2, 1, nullptr, 0);
  bitmap_write_pixel(m, 16, 1, MASKVISIBLE, 1);
  BitmapHandle* mcopy = mask_duplicate(b, m, 17, 2);
  EXPECT_EQ(bitmap_read_pixel(mcopy, 16, 1, 1), 1u);
  EXPECT_EQ(bitmap_read_pixel(mcopy, 15, 1, 1), 0u);
  for (BitmapHandle* h : {a, copy, m, mcopy}) plane_free(h);
  bitmap_free(b);
}

TEST(BitmapFromPixels, ColourKeyAndAlpha) {
  const uint32_t argb[4] = {0xFF123456, 0x00123456, 0x80ABCDEF, 0x00000000};
  BitmapHandle *b = nullptr, *m = nullptr, *a = nullptr;
  ASSERT_EQ(bitmap_from_pixels(argb, -1, 2, 2, 2, 0, 1, nullptr, &b, &m, &a), ERR_NONE);
  EXPECT_EQ(m, nullptr) << "key -1: no mask";
  EXPECT_EQ(a, nullptr);
  // Pixel (0, 1) is the third word, 0x80ABCDEF; reading the colour bitmap gives it without the
  // alpha byte.
  EXPECT_EQ(bitmap_read_pixel(b, 0, 1, 0), 0xABCDEFu);
  bitmap_free(b);
  ASSERT_EQ(bitmap_from_pixels(argb, 0x7F123456, 2, 2, 2, 1, 2, nullptr, &b, &m, &a), ERR_NONE);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(bitmap_read_pixel(m, 0, 0, 1), 0u) << "the key's low 24 bits, whatever the alpha byte";
  EXPECT_EQ(bitmap_read_pixel(m, 1, 0, 1), 0u);
  EXPECT_EQ(bitmap_read_pixel(m, 0, 1, 1), 1u);
  EXPECT_EQ(bitmap_read_pixel(m, 1, 1, 1), 1u);
  ASSERT_NE(a, nullptr) << "hardware with transparency 2 makes the alpha plane";
  Lock l(a);
  EXPECT_EQ(static_cast<uint8_t*>(l.lock.pixels)[0], 0xFF);
  EXPECT_EQ(static_cast<uint8_t*>(l.lock.pixels)[l.lock.modulo], 0x80);
  // Unlocked by hand because l outlives the plane freed on the next line.
  bitmap_unlock(&l.lock);
  plane_free(a);
  plane_free(m);
  bitmap_free(b);
  EXPECT_EQ(bitmap_from_pixels(argb, -1, -2, 2, 2, 0, 1, nullptr, &b, &m, &a), ERR_BITMAP);
}

// With no own bitmaps, the adapter merely sets the screen format and the stores stay on the heap.
// Each colour therefore goes through the conversion into that format and back.
TEST(BitmapArgb, WriteAndReadBackInEachFormat) {
  const uint32_t argb[6] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456, 0x00FFFFFF, 0x00808080};
  for (int format : {10, 11, 12, 13, 4, 1, 6}) {
    SCOPED_TRACE(format);
    pm_test::FakeAdapter screen(0, 0, format, 0, format);  // no own bitmaps: heap stores in this format
    BitmapHandle* b = bitmap_new(4, 3, 0, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bitmap_query(b, BMATTR_FORMAT), format);
    bitmap_write_argb(argb, 0, 0, 12, b, 1, 1, 3, 2);
    uint32_t* back = bitmap_read_argb(b, 1, 1, 3, 2, BMLOCK_READ_ONLY);
    ASSERT_NE(back, nullptr);
    // The bits that survive: all of them in the 32-bit formats, 5-6-5 when bit 2 of the format is
    // set, and 5-5-5 otherwise. 0x123456 comes back as 0x103450 in 5-6-5 and as 0x103050 in 5-5-5.
    uint32_t keep = format >= 10 ? 0xFFFFFF : (format & 4) ? 0xF8FCF8 : 0xF8F8F8;
    for (int i = 0; i < 6; i++) EXPECT_EQ(back[i] & 0xFFFFFF, argb[i] & keep) << i;
    // Bitmap pixel (2, 2) is (1, 1) of the rectangle written at (1, 1), so it holds word 3 + 1 =
    // 4.
    EXPECT_EQ(bitmap_read_pixel(b, 2, 2, 0), argb[4] & keep);
    EXPECT_EQ(bitmap_read_pixel(b, 0, 0, 0), 0u) << "outside the written rectangle";
    mem_free(back);
    // The rectangle would end at column 5 of 4. This reader refuses it with null, where
    // video_bitmap_read_argb fills the outside with zeros.
    EXPECT_EQ(bitmap_read_argb(b, 2, 2, 3, 2, 0), nullptr) << "a rectangle leaving the bitmap";
    EXPECT_EQ(bitmap_read_argb(b, -1, 0, 1, 1, 0), nullptr);
    bitmap_free(b);
  }
}

TEST(BitmapPixels, SinglePixelsAndMaskModes) {
  BitmapHandle* m = mask_new(nullptr, 9, 2, 1, nullptr, 0);
  struct Case {
    int mode, before, after;
  } cases[] = {{MASKVISIBLE, 0, 1}, {MASKVANILLACOPY, 0, 1}, {MASKOR, 0, 1}, {MASKINVISIBLE, 1, 0},
               {MASKXOR, 1, 0},     {MASKXOR, 0, 1},         {MASKAND, 1, 1}, {MASKAND, 0, 0}, {8, 1, 1}};
  for (const Case& c : cases) {
    // The bit is brought to a known state first, because XOR and AND depend on it. Column 8 is the
    // first bit of the second byte, which exercises the byte offset too. The unknown mode 8 leaves
    // the bit as it is.
    bitmap_write_pixel(m, 8, 1, c.before ? MASKVISIBLE : MASKINVISIBLE, 1);
    bitmap_write_pixel(m, 8, 1, static_cast<uint32_t>(c.mode), 1);
    EXPECT_EQ(bitmap_read_pixel(m, 8, 1, 1), static_cast<uint32_t>(c.after)) << "mode " << c.mode;
  }
  bitmap_write_pixel(m, 9, 1, MASKVISIBLE, 1);  // outside: dropped
  bitmap_write_pixel(m, -1, 0, MASKVISIBLE, 1);
  EXPECT_EQ(bitmap_read_pixel(m, 9, 1, 1), 0u);
  plane_free(m);

  // Three-byte formats: the converted colour high byte first.
  for (int format : {8, 9}) {
    pm_test::FakeAdapter screen(0, 0, format, 0, format);
    BitmapHandle* b = bitmap_new(3, 1, 0, nullptr);
    bitmap_write_pixel(b, 1, 0, 0xFF112233, 0);
    Lock l(b);
    // Skips the three bytes of pixel 0. Format 8 stores red, green, blue in memory and format 9
    // the reverse; the alpha byte 0xFF is dropped in both.
    const uint8_t* p = static_cast<const uint8_t*>(l.lock.pixels) + 3;
    if (format == 8) {
      EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    } else {
      EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{0x33, 0x22, 0x11}));
    }
    EXPECT_EQ(pixel_fetch_rgb(&l.lock, 1, 0), 0x112233u);
    bitmap_unlock(&l.lock);
    bitmap_free(b);
  }
}

// ---- The picture cache -------------------------------------------------------------------
struct Picture {
  // Starts at 1 for the test's own reference, so the counts below show exactly what the cache adds
  // and releases.
  int refs = 1;
};
void ref(void* p) { static_cast<Picture*>(p)->refs++; }
// Counts down without deleting, because the pictures are locals of the test.
void unref(void* p) { static_cast<Picture*>(p)->refs--; }

TEST(PictureCache, FindsByWholeNameWithoutRegardToCase) {
  PictureRefOps ops{ref, unref};
  image_cache_set_picture_ops(&ops);
  Picture one, two;
  BitmapHandle* alpha = alpha_plane_new(3, 2, 1, nullptr, 0);
  alpha_fill_rect(alpha, 0, 0, 3, 2, 0x66);
  // The two names differ only after 1500 equal characters, so a lookup that compared a
  // fixed-length prefix would take one for the other.
  std::string long_a(1500, 'x'), long_b(1500, 'x');
  long_a += "A.png";
  long_b += "B.png";
  ASSERT_EQ(image_cache_add("Pics/Brush.PNG", 3, 2, 11, &one, alpha, 1), ERR_NONE);
  ASSERT_EQ(image_cache_add(long_a.c_str(), 5, 5, 21, &two, nullptr, 0), ERR_NONE);
  EXPECT_EQ(one.refs, 2);
  plane_free(alpha);  // the cache keeps its own copy

  int w = 0, h = 0, v = 0, v2 = 0;
  void* pic = nullptr;
  BitmapHandle* got = nullptr;
  ASSERT_EQ(image_cache_find("pics/brush.png", 1, &w, &h, &v, &pic, &got, &v2), ERR_NONE);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(v, 11);
  EXPECT_EQ(v2, 1);
  EXPECT_EQ(pic, &one);
  // Three references: the test's, the cache's and a new one handed to the caller by the successful
  // lookup.
  EXPECT_EQ(one.refs, 3);
  ASSERT_NE(got, nullptr);
  {
    Lock l(got);
    EXPECT_EQ(static_cast<uint8_t*>(l.lock.pixels)[l.lock.modulo + 2], 0x66);
  }
  // The alpha plane returned is the caller's to free; a later lookup does not depend on it.
  plane_free(got);

  EXPECT_EQ(image_cache_find(long_b.c_str(), 0, &w, &h, &v, &pic, &got, &v2), ERR_CACHEERROR)
      << "names that share their first 1,024 bytes are different names";
  ASSERT_EQ(image_cache_find(long_a.c_str(), 0, &w, &h, &v, &pic, &got, &v2), ERR_NONE);
  EXPECT_EQ(v, 21);
  EXPECT_EQ(got, nullptr);
  // The failed lookup of the other long name took no reference: the count is the test's, the
  // cache's and that of the one successful find.
  EXPECT_EQ(two.refs, 3);
  EXPECT_EQ(image_cache_find(long_a.c_str(), 1, &w, &h, &v, &pic, &got, &v2), ERR_CACHEERROR)
      << "the entry has no alpha copy";
  EXPECT_EQ(image_cache_find("missing", 0, &w, &h, &v, &pic, &got, &v2), ERR_CACHEERROR);

  // Empties the cache while the ops are still registered, since dropping its references calls
  // unref. The counts fall from 3 to 2, leaving the test's reference and the one each successful
  // lookup gave out.
  pixel_free_all();
  EXPECT_EQ(one.refs, 2) << "the cache let go of its own reference";
  EXPECT_EQ(two.refs, 2);
  EXPECT_EQ(image_cache_find("pics/brush.png", 0, &w, &h, &v, &pic, &got, &v2), ERR_CACHEERROR);
  // The ops are a local of this test, so they are unregistered before it goes out of scope.
  image_cache_set_picture_ops(nullptr);
}

TEST(RuntimeTags, MaskModeAndAlphaIntensity) {
  // The tags reach the pixel code only through these handlers, so they are added before the first
  // runtime_get_attr. A result of 1 means that a handler took the tag.
  ASSERT_EQ(runtime_set_handler_add(graphics_attr_set), ERR_NONE);
  ASSERT_EQ(runtime_get_handler_add(graphics_attr_get), ERR_NONE);
  int32_t v = 0;
  EXPECT_EQ(runtime_get_attr(nullptr, RTTAG_ALPHA_INTENSITY, &v), 1);
  EXPECT_EQ(v, 128);
  EXPECT_EQ(runtime_get_attr(nullptr, RTTAG_MASK_MODE, &v), 1);
  EXPECT_EQ(v, MASKVISIBLE);
  EXPECT_EQ(runtime_set_attr(nullptr, RTTAG_MASK_MODE, MASKXOR), 1);
  EXPECT_EQ(runtime_set_attr(nullptr, RTTAG_ALPHA_INTENSITY, ALPHA_VANILLACOPY), 1);
  EXPECT_EQ(bitmap_mask_mode(), MASKXOR);
  // ALPHA_VANILLACOPY is stored as -1, outside the range of real intensities, so users of the
  // value have to test for it before calculating.
  EXPECT_EQ(bitmap_alpha_intensity(), -1);
  EXPECT_EQ(graphics_attr_set(nullptr, 7, 1), 0) << "other tags are not taken";
  EXPECT_EQ(graphics_attr_get(nullptr, 7, &v), 0);
  // Freeing the pixel state also puts both settings back to their defaults, so the next test
  // starts from MASKVISIBLE and 128.
  pixel_free_all();
  EXPECT_EQ(bitmap_mask_mode(), MASKVISIBLE);
  EXPECT_EQ(bitmap_alpha_intensity(), 128);
  // The handler list is shared by the whole program, so it is cleared for the tests that follow.
  runtime_handlers_free();
}

}  // namespace
