// The clip regions of scripts (CreateClipRegion, SetClipRegion,
// FreeClipRegion): one list of ClipRegion records, the region in force on
// the current picture, the orphans that layers still use, and the private
// transformed copies layers make of them.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "display/clip_region.h"

struct VmState;

// Library open: the list (registered with the object registry) and the
// CLIPREGION row of GetAttribute.
ErrorCode clip_regions_open();
// Library close: every region freed, no picture left holding one.
void clip_regions_free_all(VmState* vm);

// A region by its reference, orphans only with LOOKUP_ORPHANS; with
// LOOKUP_MODIFY a locked region gives ERR_LOCKEDOBJ (LOOKUP_NO_COPY changes
// nothing: layers never copy a region). ERR_FINDCLIPREGION with the id, or
// ERR_FINDARRAY for a handle.
ErrorCode clip_region_find(ObjectRef ref, int flags, ClipRegion** out);

// Appends a region for the box at (x, y) of width x height (width and
// height at least 1; x + width and y + height above 0), cut to
// non-negative coordinates. With a mask of width x height, the region gets
// a copy of its part that is left. ref {id, NULL}, or an automatic request
// (a non-NULL handle), which becomes the record's address. ERR_WRONGUSAGE,
// ERR_ALLOCMASK, ERR_MEM.
ErrorCode clip_region_add(ObjectRef ref, int x, int y, int width, int height, const BitmapHandle* mask,
                          ClipRegion** out);

// A new record (in no list) of the box with the mask taken over, its own
// address as handle; NULL without memory (the mask is the caller's then).
ClipRegion* clip_region_record(int x, int y, int width, int height, BitmapHandle* mask);

// FreeClipRegion (report 1), and CreateClipRegion before it reuses an id
// (report 0: a missing region is no error). The region leaves every picture
// that holds it in force and the current display's sprites; it is freed, or
// orphaned while a layer uses it.
ErrorCode clip_region_release(VmState* vm, ObjectRef ref, int report);
// Unlinks a listed region and frees it.
void clip_region_unlink_free(VmState* vm, ClipRegion* region);
// Frees a region that is in no list (a private copy): mask, object data, record.
void clip_region_free(VmState* vm, ClipRegion* region);
// Every orphan that no layer uses any more is unlinked and freed (the layer
// system runs it whenever layers go, change or move).
void free_orphan_clip_regions(VmState* vm);

// Cuts the box at (*x, *y) of *width x *height to non-negative coordinates
// and makes the matching mask in *out: with no mask none; when the box was
// cut a new mask of the cut size holding the bits that are left (the mask
// store an adapter claims, else the heap); when nothing was cut the mask
// itself, or a duplicate with copy. free_old frees the given mask once a new
// one stands for it. ERR_WRONGUSAGE when nothing is left, ERR_ALLOCMASK.
ErrorCode clip_mask_crop(int* x, int* y, int* width, int* height, BitmapHandle* mask, int copy, int free_old,
                         BitmapHandle** out);

// How a layer's transform applies to its clip region.
struct ClipRegionTransform {
  double anchor_x, anchor_y;  // the layer's anchor, fractions of the region's size
  double matrix[4];           // m11, m12, m21, m22, as transform_bounds reads them
  int display_scale;          // the display pass: the current display's scale factors are the matrix
  int display_place;          // place the box in display coordinates (transform pass)
};
// A private transformed copy of the region (private flag set, in no list):
// a masked region's mask goes through the bitmap transform; a box that the
// matrix turns or shears becomes a polygon mask of its bounding box; a box
// under a pure scale is multiplied. ERR_MEM, ERR_ALLOCMASK, ERR_WRONGUSAGE
// (nothing left at non-negative coordinates); nothing is made then.
ErrorCode clip_region_transform(const ClipRegion* region, const ClipRegionTransform& t, ClipRegion** out);

// The commands.
int cmd_create_clip_region(VmState* s);
int cmd_set_clip_region(VmState* s);
int cmd_free_clip_region(VmState* s);
