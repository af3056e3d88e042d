// The brush list: lookup by ObjectRef with the rules of modification,
// creation, copying, freeing with the layers' orphan rule, the realisation
// of brushes declared before any display existed, hardware brushes bound to
// one display, and the queries plug-ins make.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/brush_record.h"

struct VmState;

// brush_find's own flags beside the common ObjectLookupFlags (object_registry.h).
constexpr int LOOKUP_RASTER = 8;       // a vector brush: ERR_BRUSHTYPE
constexpr int LOOKUP_HARDWARE = 0x10;  // accept a hardware brush (else ERR_HWBRUSH)

// The ObjectRef of a creating command whose id was nil: the handle part is
// a marker that brush_add_record replaces by the record's address.
inline ObjectRef automatic_ref() { return ObjectRef{0, reinterpret_cast<void*>(1)}; }
inline bool is_automatic_request(ObjectRef ref) { return ref.handle != nullptr; }

ErrorCode brush_find(VmState* s, ObjectRef ref, BrushRecord** out, int flags);
// The lookup of the commands that change a brush: ERR_MODIFYABR when it is
// the current drawing target, then brush_find with LOOKUP_MODIFY | LOOKUP_RASTER
// and extra_flags.
ErrorCode brush_find_modify(VmState* s, ObjectRef ref, BrushRecord** out, int extra_flags = 0);
// The current output draws into this brush (its colour, mask or alpha plane).
bool brush_is_drawing_target(ObjectRef ref);

// Appends a zeroed record taking over the handles (ERR_MEM leaves them to
// the caller). An automatic request gets the record's address as handle,
// written back to *ref.
ErrorCode brush_add_record(ObjectRef* ref, int image_type, int width, int height, int pixel_modulo,
                           int vector_transformed, PictureHandle* picture, BitmapHandle* bitmap,
                           int transparent_color, BitmapHandle* mask, BitmapHandle* alpha,
                           const ObjectRef* display_ref, BrushRecord** out);

struct BrushCreateOptions {
  uint32_t colour = 0;
  int mask = 0, alpha = 0;  // planes wanted
  int clear = 0;            // planes start invisible (and hardware pixels transparent)
  int no_fill = 0;          // leave the pixels as allocated
  int hardware = 0;
  void* display = nullptr;  // the hardware brush's display
  const ObjectRef* display_ref = nullptr;
};
ErrorCode brush_create(VmState* s, ObjectRef* ref, int width, int height, const BrushCreateOptions& options,
                       BrushRecord** out = nullptr);

// A deep copy (pixels, planes, object data, picture reference) under *ref.
ErrorCode brush_copy_record(VmState* s, const BrushRecord* source, ObjectRef* ref, int hardware, void* display,
                            BrushRecord** out);
// The copier handed to the layer system: no hardware, an automatic id.
ErrorCode brush_copy_for_layers(VmState* s, void* record, void** copy);

// FreeBrush, and every create command before it reuses an id (report 0: a
// missing brush is no error).
ErrorCode brush_free(VmState* s, ObjectRef ref, int report);
void brush_free_record(VmState* s, BrushRecord* record);
// Frees every orphaned brush that no layer shows any more.
void brush_free_orphans(VmState* s);
// Shutdown: every record.
void brush_free_all(VmState* s);

// Before a command replaces a brush's bitmaps: when the current bitmap is a
// video bitmap and the new one is not, the hardware state goes.
void brush_drop_hardware_state(BrushRecord* record, const BitmapHandle* new_bitmap);
// Replaces a brush's triple and size by new handles (the old ones freed,
// a hardware state dropped when the new bitmap is not a video bitmap).
void brush_replace_planes(BrushRecord* b, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int width,
                          int height);

// Builds a loaded brush's bitmaps from its picture: its crop rectangle cut
// out, its mask made from the transparent colour, a raster picture released.
ErrorCode brush_realize_record(VmState* s, BrushRecord* record, int software_only);
// Builds the bitmaps of declared brushes (records without a bitmap).
ErrorCode brushes_realize(int software_only, int defer);
// The display life cycle of hardware brushes.
ErrorCode brushes_unrealize_for_display(void* display);
ErrorCode brushes_realize_for_display(void* display);
void brushes_free_hardware_of_display(VmState* s, void* display);

// Plug-in queries: 1 and the planes of a live raster software brush, else 0.
int brush_get_bitmaps(ObjectRef ref, BitmapHandle** bitmap, BitmapHandle** mask, BitmapHandle** alpha, int* width,
                      int* height);

// The display a hardware brush's "display" option names, resolved by the
// display floor ({0, NULL}: the current display). Without one, no display.
using HardwareDisplayResolver = ErrorCode (*)(VmState* s, ObjectRef ref, void** display);
void brush_set_display_resolver(HardwareDisplayResolver resolver);
ErrorCode resolve_hardware_display(VmState* s, ObjectRef ref, void** display);
