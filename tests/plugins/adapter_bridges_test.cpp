// The bitmap bridges of a display adapter, against a fake adapter installed
// through the plug-in slot: the AllocVideoBitMap tag lists, ARGB arrays
// offered as video bitmaps (mask colour, software fallback), and pixels read
// back with their alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "core/runtime/runtime_tags.h"
#include "display/display_adapter_ops.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "plugins/adapter_bridges.h"
#include "plugins/adapter_installers.h"
#include "plugins/entry_points.h"

namespace {

struct Call {
  int width, height, flags;
  std::vector<uint32_t> tags;
  std::vector<uint32_t> pixels;  // tag 1's first pixels when they are ARGB
  VideoMatrixRecord matrix{};
};
std::vector<Call> g_calls;
bool g_refuse = false;
int g_store_marker = 0;
// What ReadVideoPixels hands out.
std::vector<uint8_t> g_read;
int32_t g_read_alpha = 0, g_read_format = 10;
int g_freed_pixels = 0;

void* fake_alloc(int width, int height, int flags, const BitmapTag* tags)
{
  Call c{width, height, flags, {}, {}, {}};
  for (const BitmapTag* t = tags; ; t++) {
    c.tags.push_back(t->tag);
    if (t->tag == VIDEOTAG_PIXELS && !(flags & VIDEOFLAG_FROM_VIDEO)) {
      const auto* p = reinterpret_cast<const uint32_t*>(t->value);
      c.pixels.assign(p, p + std::min(width * height, 4));  // every source here has 4 pixels
    }
    if (t->tag == VIDEOTAG_MATRIX) std::memcpy(&c.matrix, reinterpret_cast<const void*>(t->value), sizeof c.matrix);
    if (t->tag == 0) break;
  }
  g_calls.push_back(c);
  return g_refuse ? nullptr : &g_store_marker;
}
void fake_free_video(void*) {}
void* fake_read(void*, const BitmapTag* tags)
{
  for (const BitmapTag* t = tags; t->tag; t++) {
    if (t->tag == BMTAG_READ_HAS_ALPHA) *reinterpret_cast<int32_t*>(t->value) = g_read_alpha;
    if (t->tag == BMTAG_READ_FORMAT) *reinterpret_cast<int32_t*>(t->value) = g_read_format;
  }
  return g_read.data();
}
void fake_free_pixels(void*) { g_freed_pixels++; }

class AdapterBridges : public ::testing::Test {
 protected:
  void install(uint32_t flags)
  {
    display_adapter_remove();
    info_ = PluginInfo{};
    info_.capabilities = PLUGINCAPS_DISPLAYADAPTER;
    info_.modulename = "fakeadapter";
    info_.entrypoints[SLOT_AllocVideoBitMap] = reinterpret_cast<void*>(fake_alloc);
    info_.entrypoints[SLOT_FreeVideoBitMap] = reinterpret_cast<void*>(fake_free_video);
    info_.entrypoints[SLOT_ReadVideoPixels] = reinterpret_cast<void*>(fake_read);
    info_.entrypoints[SLOT_FreeVideoPixels] = reinterpret_cast<void*>(fake_free_pixels);
    set_plugin_init_phase(1);
    ASSERT_EQ(api_set_display_adapter(&info_, flags, nullptr), ERR_NONE);
    set_plugin_init_phase(0);
    g_calls.clear();
    g_refuse = false;
    g_freed_pixels = 0;
  }
  void TearDown() override { display_adapter_remove(); }

  PluginInfo info_{};
};

TEST_F(AdapterBridges, TagListsComeInTheirOrder)
{
  install(ADAPTER_VIDEO_BITMAPS);
  EXPECT_EQ(info_.AdapterFlags, ADAPTER_VIDEO_BITMAPS);
  DisplayRecord display{};
  display.ev.handle = &display;
  const uint32_t argb[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  BitmapHandle* source = bitmap_new(2, 2, 0, nullptr);
  ASSERT_NE(source, nullptr);
  bitmap_write_argb(argb, 0, 0, 8, source, 0, 0, 2, 2);
  // A mask whose first row is set: alpha 255 there, 0 below.
  BitmapHandle* mask = mask_new(source, 2, 2, 1, nullptr, 0);
  ASSERT_NE(mask, nullptr);
  bitmap_write_pixel(mask, 0, 0, 0, 1);
  bitmap_write_pixel(mask, 1, 0, 0, 1);

  VideoBitmapRequest with_pixels{};
  with_pixels.kind = 1;
  with_pixels.pixels = argb;
  with_pixels.width = with_pixels.height = 2;
  with_pixels.display = &display;
  int32_t alpha = -1;
  EXPECT_EQ(adapter_alloc_video_bitmap_bridge(2, 2, BMNEW_VIDEO, &alpha, &with_pixels), &g_store_marker);
  EXPECT_EQ(alpha, 0);

  VideoBitmapRequest masked{};
  masked.kind = 1;
  masked.bitmap = source;
  masked.mask = mask;
  masked.width = masked.height = 2;
  EXPECT_NE(adapter_alloc_video_bitmap_bridge(2, 2, BMNEW_VIDEO, &alpha, &masked), nullptr);
  EXPECT_EQ(alpha, 1);

  VideoBitmapRequest scaled = with_pixels;
  scaled.display = nullptr;
  scaled.smooth = 1;
  adapter_alloc_video_bitmap_bridge(4, 6, BMNEW_VIDEO, &alpha, &scaled);
  VideoBitmapRequest turned = scaled;
  turned.has_matrix = 1;
  const double m[4] = {0, 1, -1, 0};
  std::memcpy(turned.matrix, m, sizeof m);
  adapter_alloc_video_bitmap_bridge(2, 2, BMNEW_VIDEO, &alpha, &turned);
  // From a video bitmap: its adapter handle and flag 2.
  BitmapHandle* video = bitmap_new(2, 2, BMNEW_VIDEO, &with_pixels);
  ASSERT_TRUE(bitmap_is_video_store(video));
  VideoBitmapRequest from_video{};
  from_video.kind = 1;
  from_video.bitmap = video;
  from_video.width = from_video.height = 2;
  adapter_alloc_video_bitmap_bridge(2, 2, BMNEW_VIDEO, &alpha, &from_video);

  ASSERT_EQ(g_calls.size(), 6u);
  EXPECT_EQ(g_calls[0].tags, (std::vector<uint32_t>{6, 1, 0}));
  EXPECT_EQ(g_calls[0].flags, BMNEW_VIDEO);
  EXPECT_EQ(g_calls[1].tags, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(g_calls[1].flags, BMNEW_VIDEO | VIDEOFLAG_TRANSPARENT);
  EXPECT_EQ(g_calls[1].pixels, (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0x00000003, 0x00000004}));
  EXPECT_EQ(g_calls[2].tags, (std::vector<uint32_t>{1, 2, 3, 4, 0}));
  EXPECT_EQ(g_calls[3].tags, (std::vector<uint32_t>{1, 2, 3, 5, 4, 0}));
  EXPECT_EQ(g_calls[3].matrix.m12, 1.0);
  EXPECT_EQ(g_calls[3].matrix.m21, -1.0);
  EXPECT_EQ(g_calls[5].tags, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(g_calls[5].flags, BMNEW_VIDEO | VIDEOFLAG_FROM_VIDEO);
  bitmap_free(video);
  plane_free(mask);
  bitmap_free(source);
}

TEST_F(AdapterBridges, MaskColourBlackMakesBlackTransparent)
{
  install(ADAPTER_VIDEO_BITMAPS);
  const uint32_t argb[4] = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0x80FFFFFF};
  BitmapHandle* out = nullptr;
  int software = -1;
  ASSERT_EQ(adapter_bitmap_from_pixels_bridge(argb, 0x000000, 2, 2, 2, 3, nullptr, &out, nullptr, &software), ERR_NONE);
  EXPECT_EQ(software, 0);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].flags, BMNEW_VIDEO | 1);
  EXPECT_EQ(g_calls[0].pixels, (std::vector<uint32_t>{0x00000000, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF}));
  bitmap_free(out);
}

TEST_F(AdapterBridges, ARefusedVideoBitmapFallsBackOnlyWhenTheAdapterAllowsIt)
{
  const uint32_t argb[2] = {1, 2};
  for (uint32_t flags : {uint32_t{ADAPTER_VIDEO_BITMAPS | ADAPTER_SOFTWARE_FALLBACK}, uint32_t{ADAPTER_VIDEO_BITMAPS}}) {
    install(flags);
    g_refuse = true;
    BitmapHandle* out = nullptr;
    int software = -1;
    const ErrorCode code = adapter_bitmap_from_pixels_bridge(argb, -1, 2, 1, 2, 1, nullptr, &out, nullptr, &software);
    EXPECT_EQ(out, nullptr);
    if (flags & ADAPTER_SOFTWARE_FALLBACK) {
      EXPECT_EQ(code, ERR_NONE);
      EXPECT_EQ(software, 1);
    } else {
      EXPECT_EQ(code, ERR_BITMAP);
    }
  }
}

// Alpha is byte 3 of formats 10 and 13 and byte 0 of 11 and 12; any other
// format that reports alpha is refused, and its pixels still go back.
TEST_F(AdapterBridges, ReadPixelsTakeAlphaFromItsByte)
{
  install(ADAPTER_VIDEO_BITMAPS);
  const uint32_t argb[1] = {0xFF000000};
  VideoBitmapRequest r{};
  r.kind = 1;
  r.pixels = argb;
  r.width = r.height = 1;
  BitmapHandle* video = bitmap_new(1, 1, BMNEW_VIDEO, &r);
  ASSERT_TRUE(bitmap_is_video_store(video));
  const struct {
    int32_t format;
    uint8_t bytes[4];
    uint32_t want;
  } cases[] = {
      {10, {0x33, 0x22, 0x11, 0x80}, 0x80112233},
      {13, {0x11, 0x22, 0x33, 0x40}, 0x40112233},  // word 0xAABBGGRR
      {11, {0x20, 0x33, 0x22, 0x11}, 0x20332211},  // word 0xBBGGRRAA
      {12, {0x10, 0x33, 0x22, 0x11}, 0x10112233},  // word 0xRRGGBBAA
  };
  for (const auto& c : cases) {
    g_read.assign(c.bytes, c.bytes + 4);
    g_read_alpha = 1;
    g_read_format = c.format;
    int has_alpha = 0;
    uint32_t* pixels = nullptr;
    ASSERT_EQ(video_bitmap_read_argb(video, 0, 0, 1, 1, &has_alpha, &pixels), ERR_NONE) << c.format;
    EXPECT_EQ(has_alpha, 1);
    EXPECT_EQ(pixels[0], c.want) << c.format;
    mem_free(pixels);
  }
  g_freed_pixels = 0;
  g_read.assign(3, 0x55);
  g_read_format = 8;
  int has_alpha = 0;
  uint32_t* pixels = nullptr;
  EXPECT_EQ(video_bitmap_read_argb(video, 0, 0, 1, 1, &has_alpha, &pixels), ERR_WRONGUSAGE);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(g_freed_pixels, 1);
  bitmap_free(video);
}

}  // namespace
