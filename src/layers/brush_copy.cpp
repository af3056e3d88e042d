/*
 * Duplicates a brush record with its planes, object data and picture reference, either for a given
 * display or as a plain software copy for the layers. Planes and data are copied first and
 * attached to a new record last, so a failure on the way can release them and leave no half-built
 * brush.
 */
#include "core/objects/object_data.h"
#include "layers/brush_store.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/picture.h"

ErrorCode brush_copy_record(VmState* s, const BrushRecord* source, ObjectRef* ref, int hardware, void* display,
                            BrushRecord** out)
{
  // Without video bitmaps in the adapter, a hardware request quietly becomes a software copy.
  if (!adapter_hardware_bitmap_flags(BMNEW_VIDEO)) hardware = 0;
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  ErrorCode code = bitmap_copy_convert(source->bitmap, source->mask, source->alpha, 0, 0, source->width,
                                       source->height, hardware, source->display, display, &bitmap, &mask, &alpha);
  if (code) return code;
  ObjectDataEntry* data = nullptr;
  if (s && source->header.data && (code = objdata_copy(s, source->header.data, &data)) != ERR_NONE) {
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
    return code;
  }
  // The display's id is carried over only when the copy stays on the source's display.
  const ObjectRef display_ref = display == source->display ? source->display_ref : ObjectRef{0, nullptr};
  BrushRecord* b = nullptr;
  code = brush_add_record(ref, source->image_type, source->width, source->height, source->width,
                          source->vector_transformed, source->picture, bitmap, source->transparent_color, mask,
                          alpha, &display_ref, &b);
  if (code) {
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
    if (s) objdata_free_all(s, &data);
    return code;
  }
  b->header.data = data;
  b->loader = source->loader;
  // Decided by the bitmap actually made, not by the request.
  if (bitmap_is_video_store(bitmap)) {
    b->hardware = 1;
    b->display = display;
    if (source->hardware)
      b->plane_flags = source->plane_flags;
    else
      b->plane_flags = (source->mask ? 1u : 0u) | (source->alpha ? 2u : 0u);
    // A video copy holds pixels only, so type 1 becomes 0 and drops its picture before the
    // reference below is taken.
    if (b->image_type == 1) {
      b->image_type = 0;
      b->picture = nullptr;
    }
  }
  // Source and copy share one picture, so the copy needs its own reference.
  picture_ref(b->picture);
  if (out) *out = b;
  return ERR_NONE;
}

// The copy gets an automatic id and no display; *copy is written only on success.
ErrorCode brush_copy_for_layers(VmState* s, void* record, void** copy)
{
  ObjectRef ref = automatic_ref();
  BrushRecord* b = nullptr;
  ErrorCode code = brush_copy_record(s, static_cast<BrushRecord*>(record), &ref, 0, nullptr, &b);
  if (!code) *copy = b;
  return code;
}
