/*
 * Moves brushes between video bitmaps bound to a display and plain ARGB pixels as displays close,
 * reopen and go away. Unrealizing reads a video bitmap into saved_pixels and drops bitmap and
 * display; realizing looks for saved_pixels and rebuilds the planes, in software if no video
 * bitmap results. That field is thus the one mark of a waiting brush. When a display is freed its
 * hardware brushes go too, except those a layer still uses, which become orphaned software
 * brushes.
 */
#include "layers/brush_hardware.h"

#include "core/error/error.h"
#include "base/mem.h"
#include "layers/brush_store.h"
#include "layers/layer_use.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/formats/image_memory.h"

namespace {

// The mask kind bitmap_from_pixels rebuilds a hardware brush's planes with.
int transparency_kind(uint32_t plane_flags) { return plane_flags & 1 ? 3 : plane_flags & 2 ? 2 : 1; }

// A hardware brush of a display that goes while layers still show it: its
// pixels come back into software bitmaps and it is orphaned, so that the
// layers keep pixels of their own.
void orphan_to_software(BrushRecord* b)
{
  int has_alpha = 0;
  uint32_t* argb = nullptr;
  BitmapHandle *bitmap = nullptr, *alpha = nullptr;
  if (b->bitmap && !video_bitmap_read_argb(b->bitmap, 0, 0, b->width, b->height, &has_alpha, &argb)) {
    if (bitmap_from_pixels(argb, -1, b->width, b->height, b->width, 0, 1, nullptr, &bitmap, nullptr, nullptr))
      bitmap = nullptr;
    if (bitmap && has_alpha) alpha = alpha_from_argb(argb, b->width, b->height, b->width);
  }
  mem_free(argb);
  brush_replace_planes(b, bitmap, nullptr, alpha, b->width, b->height);
  b->hardware = 0;
  b->plane_flags = 0;
  b->display = nullptr;
  // The record takes id 0 and its own address as handle, which gives up the old id. The search for
  // a layer using the brush must therefore run before this, with the old reference.
  b->header.ref = ObjectRef{0, b};
  b->orphaned = 1;
}

}  // namespace

ErrorCode hardware_bitmap_new(int width, int height, uint32_t colour, int clear, int planes, void* display,
                              BitmapHandle** out)
{
  *out = nullptr;
  uint32_t* argb = image_argb_alloc(width, height);
  if (!argb) return ERR_MEM;
  // Colour 0x123456 becomes 0xFF123456, or 0x00123456 with clear, whatever the top byte of the
  // argument was.
  const uint32_t word = (colour & 0xFFFFFF) | (clear ? 0u : 0xFF000000u);
  for (size_t i = 0, n = size_t(width) * height; i < n; i++) argb[i] = word;
  VideoBitmapRequest request{};
  request.kind = 1;
  request.pixels = argb;
  request.width = width;
  request.height = height;
  request.display = display;
  *out = bitmap_new(width, height, BMNEW_VIDEO | (planes ? 1 : 0), &request);
  mem_free(argb);
  if (!*out && display_adapter_record() && !(display_adapter_flags() & ADAPTER_SOFTWARE_FALLBACK)) return ERR_BITMAP;
  return ERR_NONE;
}

ErrorCode brushes_unrealize_for_display(void* display)
{
  for (BrushRecord* b = brush_first(); b; b = brush_next(b)) {
    if (!b->hardware || b->display != display || !b->bitmap) continue;
    int has_alpha = 0;
    // The pixels are read before the bitmap is freed, so a failed read leaves this brush intact,
    // though earlier ones in the list are already converted. hardware and plane_flags stay set,
    // because realizing needs them to rebuild the same planes.
    ErrorCode code = video_bitmap_read_argb(b->bitmap, 0, 0, b->width, b->height, &has_alpha, &b->saved_pixels);
    if (code) return code;
    bitmap_free(b->bitmap);
    b->bitmap = nullptr;
    b->display = nullptr;
  }
  return ERR_NONE;
}

ErrorCode brushes_realize_for_display(void* display)
{
  for (BrushRecord* b = brush_first(); b; b = brush_next(b)) {
    // The former display was cleared when the pixels were saved, so each waiting brush is bound to
    // the display given here.
    if (!b->saved_pixels) continue;
    BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
    const int key = b->plane_flags & 1 ? b->transparent_color : -1;
    ErrorCode code = bitmap_from_pixels(b->saved_pixels, key, b->width, b->height, b->width, b->hardware,
                                        transparency_kind(b->plane_flags), nullptr, &bitmap, &mask, &alpha);
    if (code) return code;
    // The old planes are released after the rebuild has succeeded. The colour bitmap needs no
    // freeing, as it went when the pixels were saved.
    plane_free(b->mask);
    plane_free(b->alpha);
    b->bitmap = bitmap;
    b->mask = mask;
    b->alpha = alpha;
    // A hardware request can still end in a software bitmap. The brush then becomes an ordinary
    // software brush, so that no later display change touches it.
    if (bitmap_is_video_store(bitmap)) {
      b->display = display;
    } else {
      b->hardware = 0;
      b->plane_flags = 0;
      b->display = nullptr;
    }
    mem_free(b->saved_pixels);
    b->saved_pixels = nullptr;
  }
  return ERR_NONE;
}

void brushes_free_hardware_of_display(VmState* s, void* display)
{
  BrushRecord* b = brush_first();
  while (b) {
    // The successor is fetched first, because the current record may be freed below.
    BrushRecord* next = brush_next(b);
    if (b->hardware && b->display == display) {
      if (find_layer_using(OBJ_BRUSH, b->header.ref, nullptr, nullptr, nullptr))
        orphan_to_software(b);
      else
        brush_free_record(s, b);
    }
    b = next;
  }
}

const void* brush_video_bitmap_lookup(ObjectRef* ref, const void* plugin)
{
  for (BrushRecord* b = brush_first(); b; b = brush_next(b)) {
    if (b->orphaned || !b->hardware || !b->bitmap) continue;
    const void* owner = plugin_info_of(b->bitmap->store);
    if (plugin) {
      if (owner != plugin) continue;
      *ref = b->header.ref;
      return plugin;
    }
    if (object_ref_equal(b->header.ref, *ref)) return owner;
  }
  if (!plugin && !ref->handle) set_error_arg_index(ref->id);
  return nullptr;
}
