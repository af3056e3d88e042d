// The bitmap slots of the graphics table a display adapter's plug-in calls
// on the bitmaps it is handed: locks, sizes, and rectangles read as ARGB
// through an alpha plane or a mask.
#include <gtest/gtest.h>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "plugins/api/api_tables.h"

namespace {

struct Bitmaps {
  BitmapHandle* colour = bitmap_new(3, 2, 0, nullptr);
  BitmapHandle* alpha = alpha_plane_new(3, 2, 1, nullptr, 0);
  ~Bitmaps()
  {
    bitmap_free(colour);
    plane_free(alpha);
  }
};

PluginTagItem tag(uint32_t t, uint64_t value)
{
  PluginTagItem item{};
  item.tag = t;
  item.value = value;
  return item;
}

TEST(GraphicsSlots, ABitmapLocksWithItsSizeAndFormat)
{
  const GraphicsApiTable* g = graphics_api_table();
  Bitmaps b;
  ASSERT_TRUE(b.colour && b.alpha);
  bitmap_fill_rect(b.colour, 0, 0, 3, 2, 0xFF336699u);
  PluginBitmapLock lock{};
  const PluginTagItem read_only[] = {tag(1, 1), tag(0, 0)};
  void* token = g->api_lock_bitmap(b.colour, nullptr, &lock, read_only);
  ASSERT_NE(token, nullptr);
  EXPECT_GE(lock.width, 3u);
  EXPECT_EQ(lock.height, 2u);
  EXPECT_GE(lock.row_pixels, 3u);
  EXPECT_EQ(lock.bytes_per_pixel, lock.format >= 10 ? 4u : 2u);
  if (lock.format == 10) {
    EXPECT_EQ(static_cast<uint32_t*>(lock.pixels)[lock.row_pixels + 2] & 0xFFFFFFu, 0x336699u);
  }
  g->api_unlock_bitmap(token);
  EXPECT_EQ(g->api_lock_bitmap(nullptr, nullptr, &lock, nullptr), nullptr);

  EXPECT_EQ(g->api_bitmap_attr(b.colour, 0), 3);
  EXPECT_EQ(g->api_bitmap_attr(b.colour, 1), 2);
  EXPECT_EQ(g->api_bitmap_attr(b.colour, 2), 0);
}

TEST(GraphicsSlots, ARectangleReadsAsArgbWithItsAlpha)
{
  const GraphicsApiTable* g = graphics_api_table();
  Bitmaps b;
  ASSERT_TRUE(b.colour && b.alpha);
  bitmap_fill_rect(b.colour, 0, 0, 3, 2, 0xFF336699u);
  alpha_fill_rect(b.alpha, 2, 1, 1, 1, 0x80);
  const PluginTagItem rect[] = {tag(1, 1), tag(2, 0), tag(3, 2), tag(4, 2), tag(0, 0)};
  uint32_t* argb = g->api_read_argb(b.colour, nullptr, b.alpha, rect);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb[0], 0x00336699u);  // (1, 0): alpha 0
  EXPECT_EQ(argb[3], 0x80336699u);  // (2, 1)
  mem_free(argb);
  // Without tags the whole bitmap, opaque without planes.
  argb = g->api_read_argb(b.colour, nullptr, nullptr, nullptr);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb[5], 0xFF336699u);
  mem_free(argb);
  const PluginTagItem outside[] = {tag(1, 2), tag(3, 5), tag(0, 0)};
  EXPECT_EQ(g->api_read_argb(b.colour, nullptr, nullptr, outside), nullptr);
}

}  // namespace
