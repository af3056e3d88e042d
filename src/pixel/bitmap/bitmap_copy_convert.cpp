/*
 * Copies a rectangle of a bitmap and its planes into new ones, as a video bitmap when hardware is
 * set and the adapter can make one, else as a plain store. The results gather in made and reach
 * the out pointers through give once every step has succeeded; an error return leaves those
 * pointers unwritten. Without src, just the planes supplied are copied.
 */
#include "base/mem.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/bitmap_triple.h"

namespace {

// Frees the pixels on every way out of the hardware branch, yet keeps them alive while bitmap_new
// reads them through the request.
struct ArgbBuffer {
  uint32_t* pixels = nullptr;
  ~ArgbBuffer() { mem_free(pixels); }
};

}  // namespace

ErrorCode bitmap_copy_convert(const BitmapHandle* src, const BitmapHandle* src_mask, const BitmapHandle* src_alpha,
                              int srcx, int srcy, int w, int h, int hardware, const void* src_display,
                              const void* dst_display, BitmapHandle** out_bitmap, BitmapHandle** out_mask,
                              BitmapHandle** out_alpha) {
  OwnedTriple made;
  const bool video_source = bitmap_is_video_store(src);
  if (hardware && src) {
    VideoBitmapRequest request = source_request(src, src_mask, src_alpha, srcx, srcy, w, h, 0, 0);
    request.display = dst_display;
    int flags = BMNEW_VIDEO;
    ArgbBuffer argb;
    if (video_source && dst_display && src_display != dst_display) {
      // Another display's video memory: hand the adapter plain pixels.
      int has_alpha = 0;
      if (ErrorCode code = video_bitmap_read_argb(src, srcx, srcy, w, h, &has_alpha, &argb.pixels)) return code;
      request.bitmap = request.mask = request.alpha = nullptr;
      request.pixels = argb.pixels;
      // The array begins at the rectangle's corner, so the source offset is already used up.
      request.x = request.y = 0;
      if (has_alpha) flags |= 1;
    }
    made.bitmap = bitmap_new(w, h, flags, &request);
    if (made.bitmap && bitmap_is_video_store(made.bitmap)) {
      made.give(out_bitmap, out_mask, out_alpha);
      return ERR_NONE;
    }
    // An emulated video bitmap is a plain store: the software path fills it.
    if (!made.bitmap) {
      // A failed video allocation is retried as a plain bitmap only when the adapter allows the
      // software fallback.
      if (!(display_adapter_flags() & ADAPTER_SOFTWARE_FALLBACK)) return ERR_BITMAP;
      if (!(made.bitmap = bitmap_new(w, h, 0, nullptr))) return ERR_BITMAP;
    }
  } else if (src) {
    if (!(made.bitmap = bitmap_new(w, h, 0, nullptr))) return ERR_BITMAP;
  }
  if (video_source) {
    // A video source yields its transparency as an alpha plane from the adapter; src_mask and
    // src_alpha are not copied on this route.
    if (ErrorCode code = adapter_read_pixels(src, srcx, srcy, made.bitmap, w, h, &made.alpha)) return code;
  } else {
    // New planes are cleared, so a rectangle reaching past the source
    // leaves its outside part invisible.
    if (src_mask) {
      if (!(made.mask = mask_new(made.bitmap, w, h, 1, nullptr, 0))) return ERR_ALLOCMASK;
      mask_copy_rect(src_mask, srcx, srcy, made.mask, 0, 0, w, h, MASKVANILLACOPY, nullptr, 0);
    }
    if (src_alpha) {
      if (!(made.alpha = alpha_plane_new(w, h, 1, nullptr, 0))) return ERR_ALLOCALPHA;
      alpha_copy(src_alpha, srcx, srcy, made.alpha, 0, 0, w, h, ALPHA_COPY, 0);
    }
    if (src) bitmap_blit(src, srcx, srcy, made.bitmap, 0, 0, w, h);
  }
  made.give(out_bitmap, out_mask, out_alpha);
  return ERR_NONE;
}
