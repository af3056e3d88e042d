#include "plugins/adapter_bridges.h"

#include <cstring>
#include <vector>

#include "base/mem.h"
#include "display/display_adapter_ops.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_argb_masked.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/formats/image_memory.h"

namespace {

// Frees an ARGB buffer the bridge made, whatever way the call ends.
struct OwnedPixels {
  uint32_t* pixels = nullptr;
  ~OwnedPixels() { mem_free(pixels); }
};

}  // namespace

void* adapter_alloc_video_bitmap_bridge(int width, int height, int flags, int32_t* has_alpha, const void* request)
{
  if (has_alpha) *has_alpha = 0;
  const DisplayAdapterOps* ops = display_adapter_callable();
  if (!ops || !ops->AllocVideoBitMap) return nullptr;
  const auto* r = static_cast<const VideoBitmapRequest*>(request);
  std::vector<BitmapTag> tags;
  OwnedPixels read;
  VideoMatrixRecord matrix{};
  uint32_t call_flags = static_cast<uint32_t>(flags);
  if (r) {
    if (r->display) tags.push_back({VIDEOTAG_DISPLAY, reinterpret_cast<uintptr_t>(
                                                          static_cast<const DisplayRecord*>(r->display)->ev.handle)});
    if (r->pixels) {
      tags.push_back({VIDEOTAG_PIXELS, reinterpret_cast<uintptr_t>(r->pixels)});
    } else if (bitmap_is_video_store(r->bitmap)) {
      tags.push_back({VIDEOTAG_PIXELS, reinterpret_cast<uintptr_t>(r->bitmap->store)});
      call_flags |= VIDEOFLAG_FROM_VIDEO;
    } else if (r->bitmap) {
      // The mask's set bits, or the alpha plane's bytes, become the alpha.
      read.pixels = bitmap_read_argb_masked(r->bitmap, r->x, r->y, r->width, r->height, r->mask, r->alpha, -1,
                                            r->mask ? 1 : 0, 0);
      if (!read.pixels) return nullptr;
      tags.push_back({VIDEOTAG_PIXELS, reinterpret_cast<uintptr_t>(read.pixels)});
      if (r->mask || r->alpha) call_flags |= VIDEOFLAG_TRANSPARENT;
    }
    if (r->has_matrix) {
      matrix = VideoMatrixRecord{r->matrix[0], r->matrix[1], r->matrix[2], r->matrix[3], {}};
      tags.push_back({VIDEOTAG_WIDTH, static_cast<uint64_t>(width)});
      tags.push_back({VIDEOTAG_HEIGHT, static_cast<uint64_t>(height)});
      tags.push_back({VIDEOTAG_MATRIX, reinterpret_cast<uintptr_t>(&matrix)});
      tags.push_back({VIDEOTAG_SMOOTH, static_cast<uint64_t>(r->smooth)});
    } else if (r->width != width || r->height != height) {
      tags.push_back({VIDEOTAG_WIDTH, static_cast<uint64_t>(width)});
      tags.push_back({VIDEOTAG_HEIGHT, static_cast<uint64_t>(height)});
      tags.push_back({VIDEOTAG_SMOOTH, static_cast<uint64_t>(r->smooth)});
    }
  }
  tags.push_back({BMTAG_END, 0});
  void* handle = ops->AllocVideoBitMap(width, height, static_cast<int>(call_flags), tags.data());
  if (handle && has_alpha && (call_flags & VIDEOFLAG_TRANSPARENT)) *has_alpha = 1;
  return handle;
}

ErrorCode adapter_bitmap_from_pixels_bridge(const uint32_t* pixels, int key, int width, int height,
                                            int pixels_per_row, int transparency, const BitmapHandle*,
                                            BitmapHandle** out_bitmap, BitmapHandle** out_alpha, int* use_software)
{
  *use_software = 0;
  *out_bitmap = nullptr;
  OwnedPixels copy;
  const uint32_t* given = pixels;
  bool with_alpha = transparency == 2;
  if (transparency == 3 || pixels_per_row != width) {
    // A packed copy whose alpha tells the mask colour's pixels apart.
    copy.pixels = image_argb_alloc(width, height);
    if (!copy.pixels) return ERR_MEM;
    for (int y = 0; y < height; y++) {
      const uint32_t* s = pixels + static_cast<size_t>(y) * pixels_per_row;
      uint32_t* d = copy.pixels + static_cast<size_t>(y) * width;
      for (int x = 0; x < width; x++) {
        const uint32_t rgb = s[x] & 0xFFFFFF;
        if (transparency == 3 && key != -1)
          d[x] = rgb | (rgb == (static_cast<uint32_t>(key) & 0xFFFFFF) ? 0u : 0xFF000000u);
        else if (with_alpha)
          d[x] = s[x];
        else
          d[x] = rgb | 0xFF000000u;
      }
    }
    with_alpha = with_alpha || (transparency == 3 && key != -1);
    given = copy.pixels;
  }
  VideoBitmapRequest request{};
  request.kind = 1;
  request.pixels = given;
  request.width = width;
  request.height = height;
  BitmapHandle* bitmap = bitmap_new(width, height, BMNEW_VIDEO | (with_alpha ? 1 : 0), &request);
  if (!bitmap || !bitmap_is_video_store(bitmap)) {
    bitmap_free(bitmap);
    if (display_adapter_flags() & ADAPTER_SOFTWARE_FALLBACK) {
      *use_software = 1;
      return ERR_NONE;
    }
    return ERR_BITMAP;
  }
  *out_bitmap = bitmap;
  if (out_alpha) *out_alpha = nullptr;
  return ERR_NONE;
}
