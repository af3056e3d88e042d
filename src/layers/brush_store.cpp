/*
 * Keeps all brushes in one linked list and governs who may find, change and free them. A brush is
 * either created with its bitmap at once, or added with only a picture and realised later, when
 * its pixels are cropped and turned into a bitmap and planes. Changes go through brush_find, which
 * refuses locked brushes and first lets layers showing the brush get a copy of their own. A brush
 * freed while layers still show it stays in the list as an orphan until brush_free_orphans finds
 * no layer using it. Records own their bitmap and planes, but share pictures by reference.
 */
#include "layers/brush_store.h"

#include <cstring>

#include "core/error/error.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "display/output_state.h"
#include "layers/brush_hardware.h"
#include "layers/layer_use.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/picture.h"

ObjectHeader* brush_list = nullptr;

namespace {

HardwareDisplayResolver g_resolver = nullptr;

// Releases everything a record owns, then the record.
void record_free(VmState* s, BrushRecord* b)
{
  bitmap_free(b->bitmap);
  plane_free(b->mask);
  plane_free(b->alpha);
  mem_free(b->saved_pixels);
  picture_unref(b->picture);  // a vector brush's paths go with its picture, which copies share
  if (s) objdata_free_all(s, &b->header.data);
  mem_free(b);
}

// Walks the links rather than the records, so removing the head needs no special case. A record
// that is not in the list is left alone.
void unlink(BrushRecord* record)
{
  for (ObjectHeader** p = &brush_list; *p; p = &(*p)->next) {
    if (*p == &record->header) {
      *p = record->header.next;
      record->header.next = nullptr;
      return;
    }
  }
}

// An automatic reference {0, the record}: the old id is free for a new brush.
void orphan(BrushRecord* b)
{
  // Callers that still need the old reference, such as the layer retargeting in brush_free, must
  // use it before this point.
  b->header.ref = ObjectRef{0, b};
  b->orphaned = 1;
}

// The live record (orphans skipped) whatever its flags.
BrushRecord* find_live(ObjectRef ref)
{
  // Orphans are skipped, so a brush that was already freed cannot be freed or queried again
  // through this lookup.
  for (BrushRecord* b = brush_first(); b; b = brush_next(b))
    if (!b->orphaned && object_ref_equal(b->header.ref, ref)) return b;
  return nullptr;
}

// The part of the picture a declared brush keeps (width x height before it
// is realised are the pixels' size): the pixels and the alpha plane as they
// are when it is the whole picture, else new copies (the picture is then
// dropped).
ErrorCode pixels_crop(BrushRecord* b, const uint32_t** pixels, uint32_t** owned)
{
  const uint32_t* all = picture_pixels(b->picture);
  *owned = nullptr;
  *pixels = all;
  // Uncropped pixels still belong to the picture, so the caller must keep the picture until the
  // bitmap has been built from them.
  if (b->crop_x == 0 && b->crop_y == 0 && b->crop_width == b->width && b->crop_height == b->height) return ERR_NONE;
  const size_t w = static_cast<size_t>(b->crop_width), h = static_cast<size_t>(b->crop_height);
  auto* cut = static_cast<uint32_t*>(mem_alloc(w * h * 4, 0));
  if (!cut) return ERR_MEM;
  // Source rows are pixel_modulo apart, copied rows are packed. With a modulo of 640 and a 100 x
  // 50 crop at 10,20, the first row starts at pixel 20 * 640 + 10 = 12810 and copies 400 bytes.
  for (size_t y = 0; y < h; y++)
    std::memcpy(cut + y * w, all + (y + b->crop_y) * static_cast<size_t>(b->pixel_modulo) + b->crop_x, w * 4);
  if (b->alpha) {
    BitmapHandle* plane = alpha_plane_new(b->crop_width, b->crop_height, 0, nullptr, 0);
    if (!plane) {
      mem_free(cut);
      return ERR_ALLOCALPHA;
    }
    alpha_copy(b->alpha, b->crop_x, b->crop_y, plane, 0, 0, b->crop_width, b->crop_height, ALPHA_COPY, 0);
    plane_free(b->alpha);
    b->alpha = plane;
  }
  // Safe to release only after the last read through all, which points into the picture. From here
  // the row length is that of the cut, and the caller owns the buffer.
  picture_unref(b->picture);
  b->picture = nullptr;
  b->pixel_modulo = b->crop_width;
  *pixels = *owned = cut;
  return ERR_NONE;
}

// The mask kind bitmap_from_pixels builds for a brush's planes.
int transparency_kind(const BrushRecord* b)
{
  // The mask bit is tested first, so flags of 3 give the mask kind, 3, and not the alpha kind, 2.
  if (b->plane_flags & 1) return 3;
  if (b->plane_flags & 2) return 2;
  return 1;
}

}  // namespace

ErrorCode brush_realize_record(VmState* s, BrushRecord* b, int software_only)
{
  // Hardware is given up before anything is built, so the planes are then made for an ordinary
  // software bitmap.
  if (b->hardware && (software_only || !adapter_hardware_bitmap_flags(BMNEW_VIDEO))) b->hardware = 0;
  if (b->hardware) {
    b->plane_flags = (b->transparent_color != -1 ? 1u : 0u) | (b->alpha ? 2u : 0u);
    ErrorCode code = resolve_hardware_display(s, b->display_ref, &b->display);
    if (code) return code;
  }
  const uint32_t* pixels = nullptr;
  uint32_t* owned = nullptr;
  ErrorCode code = pixels_crop(b, &pixels, &owned);
  if (code) return code;
  // The brush's alpha plane goes in through the same variable that may bring back another one. The
  // record is not updated until the build has succeeded.
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = b->alpha;
  code = bitmap_from_pixels(pixels, b->transparent_color, b->crop_width, b->crop_height, b->pixel_modulo,
                            b->hardware, transparency_kind(b), nullptr, &bitmap, &mask, &alpha);
  mem_free(owned);
  if (code) return code;
  // The build may hand back a different alpha plane or none; the old one then has no other owner
  // and is freed here.
  if (alpha != b->alpha) plane_free(b->alpha);
  b->bitmap = bitmap;
  b->mask = mask;
  b->alpha = alpha;
  b->width = b->crop_width;
  b->height = b->crop_height;
  // Asking for a video bitmap does not guarantee one. The record follows what was really built, so
  // later lookups do not refuse a software brush as hardware.
  if (b->hardware && !bitmap_is_video_store(bitmap)) {
    b->hardware = 0;
    b->plane_flags = 0;
    b->display = nullptr;
  }
  // A hardware brush is not re-rendered from its picture, so it becomes a raster brush. This must
  // precede the next test, which then releases the picture.
  if (b->hardware && b->image_type == 1) b->image_type = 0;
  if (b->image_type != 1) {
    picture_unref(b->picture);
    b->picture = nullptr;
  }
  return ERR_NONE;
}

void brush_set_display_resolver(HardwareDisplayResolver resolver) { g_resolver = resolver; }

ErrorCode resolve_hardware_display(VmState* s, ObjectRef ref, void** display)
{
  *display = nullptr;
  // With no resolver installed this succeeds with a null display. The resolver must accept a null
  // VmState, since brushes_realize passes one on.
  return g_resolver ? g_resolver(s, ref, display) : ERR_NONE;
}

bool brush_is_drawing_target(ObjectRef ref)
{
  const OutputState* o = output_current();
  const int kind = o->device.kind;
  const BgPicRecord* p = o->current_bgpic;
  return output_kind_is_selection(kind) && p && p->proxy_kind == OBJ_BRUSH &&
         object_ref_equal(p->header.ref, ref);
}

ErrorCode brush_find(VmState* s, ObjectRef ref, BrushRecord** out, int flags)
{
  for (BrushRecord* b = brush_first(); b; b = brush_next(b)) {
    if (!object_ref_equal(b->header.ref, ref)) continue;
    // The type and hardware tests come before the orphan test, so a matching orphan can also end
    // the search with these errors.
    if ((flags & LOOKUP_RASTER) && b->image_type == 1) return ERR_BRUSHTYPE;
    if (!(flags & LOOKUP_HARDWARE) && b->hardware) return ERR_HWBRUSH;
    if (!(flags & LOOKUP_ORPHANS) && b->orphaned) continue;
    if ((flags & LOOKUP_MODIFY) && b->locked) return ERR_LOCKEDOBJ;
    if ((flags & LOOKUP_MODIFY) && !(flags & LOOKUP_NO_COPY)) {
      void* copy = nullptr;
      ErrorCode code = layers_copy_on_write(s, OBJ_BRUSH, ref, brush_copy_for_layers, b, &copy);
      if (code) return code;
      // Marking the layers' copy as an orphan hides it from find_live and lets brush_free_orphans
      // release it once no layer shows it.
      if (copy) static_cast<BrushRecord*>(copy)->orphaned = 1;
    }
    *out = b;
    return ERR_NONE;
  }
  return object_not_found(ref, ERR_FINDBRUSH);
}

ErrorCode brush_find_modify(VmState* s, ObjectRef ref, BrushRecord** out, int extra_flags)
{
  if (brush_is_drawing_target(ref)) return ERR_MODIFYABR;
  return brush_find(s, ref, out, LOOKUP_MODIFY | LOOKUP_RASTER | extra_flags);
}

ErrorCode brush_add_record(ObjectRef* ref, int image_type, int width, int height, int pixel_modulo,
                           int vector_transformed, PictureHandle* picture, BitmapHandle* bitmap,
                           int transparent_color, BitmapHandle* mask, BitmapHandle* alpha,
                           const ObjectRef* display_ref, BrushRecord** out)
{
  auto* b = static_cast<BrushRecord*>(mem_alloc(sizeof(BrushRecord), 1));
  if (!b) return ERR_MEM;
  // The address is unique among living records, so it serves as the handle. Since *ref is written
  // only after the allocation, ERR_MEM leaves the request unchanged.
  if (is_automatic_request(*ref)) *ref = ObjectRef{0, b};
  b->header.type = OBJ_BRUSH;
  b->header.ref = *ref;
  b->image_type = image_type;
  b->width = width;
  b->height = height;
  b->pixel_modulo = pixel_modulo;
  b->vector_transformed = vector_transformed;
  b->picture = picture;
  b->bitmap = bitmap;
  b->transparent_color = transparent_color;
  b->mask = mask;
  b->alpha = alpha;
  if (display_ref) b->display_ref = *display_ref;
  ObjectHeader** tail = &brush_list;
  while (*tail) tail = &(*tail)->next;
  *tail = &b->header;
  if (out) *out = b;
  return ERR_NONE;
}

ErrorCode brush_create(VmState*, ObjectRef* ref, int width, int height, const BrushCreateOptions& o,
                       BrushRecord** out)
{
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  const bool hardware = o.hardware && adapter_hardware_bitmap_flags(BMNEW_VIDEO);
  if (hardware) {
    ErrorCode code = hardware_bitmap_new(width, height, o.colour, o.clear, o.mask || o.alpha, o.display, &bitmap);
    if (code) return code;
  }
  // Reached without a bitmap either when hardware was not wanted or available, or when
  // hardware_bitmap_new succeeded but delivered none. Mask and alpha planes are made only on this
  // software path.
  if (!bitmap) {
    bitmap = bitmap_new(width, height, 0, nullptr);
    if (!bitmap) return ERR_BITMAP;
    if (!o.no_fill) bitmap_fill_rect(bitmap, 0, 0, width, height, o.colour);
    if (o.mask) {
      mask = mask_new(bitmap, width, height, o.clear, nullptr, 0);
      if (!mask) {
        bitmap_free(bitmap);
        return ERR_ALLOCMASK;
      }
      if (!o.clear) mask_fill_rect(mask, 0, 0, width, height, MASKVISIBLE);
    }
    if (o.alpha) {
      alpha = alpha_plane_new(width, height, o.clear, nullptr, 0);
      if (!alpha) {
        plane_free(mask);
        bitmap_free(bitmap);
        return ERR_ALLOCALPHA;
      }
      if (!o.clear) alpha_fill_rect(alpha, 0, 0, width, height, 255);
    }
  }
  BrushRecord* b = nullptr;
  ErrorCode code = brush_add_record(ref, 0, width, height, width, 0, nullptr, bitmap,
                                    mask ? TRANSPARENT_FROM_MASK : -1, mask, alpha, o.display_ref, &b);
  // The record did not take over the handles, so they are still this function's to free.
  if (code) {
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
    return code;
  }
  // Decided by the bitmap itself, not by the option. A hardware brush has no separate plane
  // handles, so plane_flags records which ones were asked for.
  if (bitmap_query(bitmap, BMATTR_VIDEO)) {
    b->hardware = 1;
    b->display = o.display;
    b->plane_flags |= (o.mask ? 1u : 0u) | (o.alpha ? 2u : 0u);
  }
  if (out) *out = b;
  return ERR_NONE;
}

void brush_free_record(VmState* s, BrushRecord* record)
{
  unlink(record);
  record_free(s, record);
}

ErrorCode brush_free(VmState* s, ObjectRef ref, int report)
{
  if (brush_is_drawing_target(ref)) return ERR_MODIFYABR;
  BrushRecord* b = find_live(ref);
  if (!b) return report ? object_not_found(ref, ERR_FINDBRUSH) : ERR_NONE;
  if (b->locked) return ERR_LOCKEDOBJ;
  // A nonzero result means layers still show the brush, so the record must survive; otherwise it
  // can be freed at once.
  if (retarget_layers_of(OBJ_BRUSH, ref, b))
    orphan(b);
  else
    brush_free_record(s, b);
  return ERR_NONE;
}

void brush_free_orphans(VmState* s)
{
  BrushRecord* b = brush_first();
  while (b) {
    // Read before the record may be freed, as the link lives inside it.
    BrushRecord* next = brush_next(b);
    if (b->orphaned && !find_layer_using(OBJ_BRUSH, b->header.ref, nullptr, nullptr, nullptr))
      brush_free_record(s, b);
    b = next;
  }
}

void brush_free_all(VmState* s)
{
  while (brush_list) {
    auto* b = reinterpret_cast<BrushRecord*>(brush_list);
    // The head is advanced before the record is freed, so the list never points at released
    // memory. Locks and layers are not consulted.
    brush_list = b->header.next;
    record_free(s, b);
  }
}

void brush_drop_hardware_state(BrushRecord* record, const BitmapHandle* new_bitmap)
{
  if (!bitmap_is_video_store(record->bitmap) || bitmap_is_video_store(new_bitmap)) return;
  record->hardware = 0;
  record->plane_flags = 0;
  record->display = nullptr;
  record->display_ref = ObjectRef{0, nullptr};
}

void brush_replace_planes(BrushRecord* b, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int width,
                          int height)
{
  // Must come first: it inspects the old bitmap, which the next line frees. The handles passed in
  // must not be the record's own, or they would be stored after being freed.
  brush_drop_hardware_state(b, bitmap);
  bitmap_free(b->bitmap);
  plane_free(b->mask);
  plane_free(b->alpha);
  b->bitmap = bitmap;
  b->mask = mask;
  b->alpha = alpha;
  b->width = width;
  b->height = height;
  b->pixel_modulo = width;
}

ErrorCode brushes_realize(int software_only, int defer)
{
  for (BrushRecord* b = brush_first(); b; b = brush_next(b)) {
    if (b->bitmap) continue;
    // Settled here already, so that a brush falling back to software is built now and not put off
    // by the test below.
    if (b->hardware && (software_only || !adapter_hardware_bitmap_flags(BMNEW_VIDEO))) b->hardware = 0;
    // Video bitmaps of an adapter that keeps its own bitmaps need a realised display.
    if (b->hardware && defer && (display_adapter_flags() & ADAPTER_OWN_BITMAPS)) continue;
    ErrorCode code = brush_realize_record(nullptr, b, software_only);
    // Stops at the first failure. Brushes built so far keep their bitmaps, so a later call skips
    // them and carries on with the rest.
    if (code) return code;
  }
  return ERR_NONE;
}

int brush_get_bitmaps(ObjectRef ref, BitmapHandle** bitmap, BitmapHandle** mask, BitmapHandle** alpha, int* width,
                      int* height)
{
  BrushRecord* b = find_live(ref);
  // Vector and hardware brushes count as not found. On failure the output arguments stay
  // untouched; on success the planes are lent and still belong to the brush.
  if (!b || b->hardware || b->image_type != 0) {
    if (!ref.handle) set_error_arg_index(ref.id);
    return 0;
  }
  if (bitmap) *bitmap = b->bitmap;
  if (mask) *mask = b->mask;
  if (alpha) *alpha = b->alpha;
  if (width) *width = b->width;
  if (height) *height = b->height;
  return 1;
}
