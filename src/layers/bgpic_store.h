// The store of background pictures (bgpic_list): making, finding with the
// rules of modification, freeing and orphaning, copying, rendering at a new
// size or at a display's scale, a display's back buffers, and the pictures
// composed for snapshots and BGPICPART blits.
//
// Each record holds three bitmap triples (display/records.h): the master as
// made or loaded, the logical one at the picture's own size and the current
// one at the display's size. Freshly made, all three are the same handles;
// the logical triple is a copy of its own only after a rescale, the current
// one only while a display renders the picture at its own scale. Whatever
// releases a derived triple compares handles first (bgpic_free_derived), so
// a shared handle is released once, with the master.
//
// Seams for the layer system:
// - Copy-on-write: bgpic_find with LOOKUP_MODIFY asks layer_use.h's
//   layers_copy_on_write whether a BGPICPART (or removed, NOOBJECT) layer
//   shows the picture; such layers are repointed at an orphaned deep copy
//   (bgpic_copy_for_layers) and the record itself is modified. Until the
//   layer system installs its answer no layer shows anything.
// - The layer list head (record->layers) stays empty: the layer system adds
//   and frees its layers there (bgpic_free_contents leaves them to it, see
//   bgpic_set_layer_release), and layers_total_count sums the lists.
// - bgpic_compose_to_bitmap and bgpic_composed_bitmap compose a picture with
//   its layers and sprites through the compositor (layers/compositor.h; a
//   display's buffers through the display client's compose_rect). The
//   sprite list stays empty until sprites exist.
#pragma once

#include "base/error_codes.h"
#include "display/records.h"
#include "layers/brush_store.h"  // the LOOKUP_* ObjectLookupFlags

struct VmState;
struct DisplayRecord;
struct PictureHandle;

// The head of bgpic_list (new records at the tail).
extern ObjectHeader* bgpic_list;
inline BgPicRecord* bgpic_first() { return reinterpret_cast<BgPicRecord*>(bgpic_list); }
inline BgPicRecord* bgpic_next(const BgPicRecord* p) { return reinterpret_cast<BgPicRecord*>(p->header.next); }
// Registers bgpic_list with the object registry (once).
void bgpic_store_register();

// ---- Making ------------------------------------------------------------------------------
// Appends a zeroed record whose three triples are (bitmap, mask, alpha) and
// whose three sizes are width x height; fill is copied when given (else
// FILLNONE). An automatic request (handle set) gets the record's address as
// handle, written back to *ref. ERR_MEM leaves the handles to the caller.
ErrorCode bgpic_add_record(ObjectRef* ref, int image_type, int width, int height, int modulo, PictureHandle* picture,
                           BitmapHandle* bitmap, uint32_t* palette, uint32_t transparent_color, BitmapHandle* mask,
                           BitmapHandle* alpha, const FillStyle* fill, BgPicRecord** out);
// A raster picture of one colour (FILLCOLOR, fill-generated): ERR_BITMAP, ERR_MEM.
ErrorCode bgpic_create_plain(ObjectRef* ref, int width, int height, uint32_t colour, BgPicRecord** out);
// The bitmap of a picture. With pixels (0xAARRGGBB, modulo per row): a
// bitmap, a mask from the transparent colour and the alpha plane handed in
// are the result when the fill is FILLNONE or there is neither mask nor
// alpha. Otherwise (and without pixels) a width x height bitmap is filled
// from the fill (a texture fill takes its cache, made from the texture
// brush when empty) and the picture is drawn over it through its alpha
// plane or mask, which are released: the result has no mask and no alpha
// (*alpha becomes NULL). Errors: ERR_BITMAP, ERR_ALLOCMASK, the texture
// brush's not-found error; the handed-in alpha is released on failure.
ErrorCode bgpic_bitmap_with_fill(VmState* s, const uint32_t* pixels, FillStyle* fill, uint32_t transparent_color,
                                 int width, int height, int modulo, BitmapHandle** out_bitmap,
                                 BitmapHandle** out_mask, BitmapHandle** alpha);
// Pictures declared before any display existed (a picture, no bitmap yet)
// get their bitmaps; a raster picture is released then.
ErrorCode bgpics_realize(VmState* s);

// ---- Finding, freeing, orphans ------------------------------------------------------------
// By ObjectRef. Without LOOKUP_ORPHANS an orphan is skipped; with
// LOOKUP_MODIFY a locked record gives ERR_LOCKEDOBJ and, unless
// LOOKUP_NO_COPY, the layers that show it get a private orphaned copy.
// Not found: ERR_FINDARRAY for a handle, else ERR_FINDBGPIC with the id.
ErrorCode bgpic_find(VmState* s, ObjectRef ref, BgPicRecord** out, int flags);
// The picture is the current drawing target (selected in layer mode, or the
// master of a SelectBGPic/SelectMask/SelectAlphaChannel selection).
bool bgpic_is_drawing_target(ObjectRef ref);
// 1 when a display shows the record.
bool bgpic_shown(const BgPicRecord* record);
// FreeBGPic (strict) and every create command before it reuses an id (not
// strict: a missing id is no error). ERR_MODIFYABGPIC for the drawing
// target, ERR_LOCKEDOBJ. A picture a display or layer shows is orphaned:
// it keeps its pixels under an automatic handle and the id is free.
ErrorCode bgpic_free(VmState* s, ObjectRef ref, int strict);
// Unlinks and frees the record (the purge of freed objects follows).
void bgpic_free_record(VmState* s, BgPicRecord* record);
// Frees what the record holds: layers, picture, the triples by the sharing
// rule, palette, texture cache, buttons, sprites, object data.
void bgpic_free_contents(VmState* s, BgPicRecord* record, int purge);
// Frees every orphan that no display and no layer shows.
void bgpic_free_orphans(VmState* s);
// Shutdown: every record; the current output's picture pointers are cleared.
void bgpic_free_all(VmState* s);
// The layer system's release of a picture's layer list (with purge, the
// purge of freed objects). Until it installs one the list is empty.
using BgPicLayerRelease = void (*)(VmState* s, BgPicRecord* record, int purge);
void bgpic_set_layer_release(BgPicLayerRelease release);

// ---- Copies, sizes, rendering ------------------------------------------------------------
// A deep copy under *ref (automatic when its handle is set): palette,
// master, the derived triples that are copies of their own (the copy keeps
// the source's sharing), texture cache, object data, picture reference;
// no layers, sprites or buttons. Nothing is left on failure.
ErrorCode bgpic_copy(VmState* s, const BgPicRecord* source, ObjectRef* ref, BgPicRecord** out);
// The copier handed to the layer system: an automatic id.
ErrorCode bgpic_copy_for_layers(VmState* s, void* record, void** copy);

// A picture's pixels at width x height from its master: a raster picture's
// triple scaled (smooth when asked), a vector picture with a picture
// re-rendered through its loader over the fill, a vector picture without
// one (gradient, texture) made again from its fill.
ErrorCode bgpic_render_scaled(VmState* s, BgPicRecord* record, int width, int height, int smooth,
                              BitmapHandle** out_bitmap, BitmapHandle** out_mask, BitmapHandle** out_alpha);
// ScaleBGPic's work: KEEPASPRAT resolved against the logical size; the
// master rendered at the new size becomes the logical and the current
// triple. Nothing changes on failure.
ErrorCode bgpic_resize(VmState* s, BgPicRecord* record, int width, int height, int smooth);
// Releases the logical triple unless it is the master's, and the current
// one unless it is the master's or the logical one's.
void bgpic_free_derived(BgPicRecord* record);
// After drawing into the master: derived triples that share the master's
// bitmap take its mask and alpha plane as they are now.
void bgpic_share_master_planes(BgPicRecord* record);
// After drawing into the master (the end of a plain selection): shared
// triples take the master's planes, copies of their own are scaled again
// from the master (no smoothing). ERR_BITMAP leaves the old copies.
ErrorCode bgpic_refresh_derived(BgPicRecord* record);
// The current size.
void bgpic_get_size(const BgPicRecord* record, int* width, int* height);
// The number of layers of every picture.
int layers_total_count();

// ---- Displays --------------------------------------------------------------------------------
// A display's own picture at a new size (ChangeDisplaySize and the window
// size of an unscaled display): layers that show it keep a copy; a picture
// its fill generated is made again from the fill (all three triples), any
// other is rendered from its master. Nothing changes on failure.
ErrorCode bgpic_resize_for_display(VmState* s, BgPicRecord* record, int width, int height, int smooth);
// The picture a display made goes with the display: orphaned while a layer
// shows it, else freed.
void bgpic_release_owned(VmState* s, BgPicRecord* record);
// A picture no display shows at its scale any more: the current triple
// becomes the logical one again, and its layers lose their display-scaled
// states.
void bgpic_drop_display_scale(BgPicRecord* record);
// Renders the master at the display's scale size into a new current triple
// (layer scale), the factors set; with realloc_buffers the back buffers are
// made again. Then every layer of the picture is rebuilt at the new scale.
ErrorCode bgpic_scale_to_display(VmState* s, DisplayRecord* d, BgPicRecord* record, int realloc_buffers);
// The same without the layers (a caller that rebuilds or keeps them).
ErrorCode bgpic_scale_current_to_display(VmState* s, DisplayRecord* d, BgPicRecord* record, int realloc_buffers);
// After a display's size or scale mode changed: layer scale rescales (or
// only sets the factors), autoscale sets the factors and hands back the
// master's mask and alpha scaled to the window (for its shape; either may
// be NULL), no scale sets factors of 1.
ErrorCode bgpic_apply_display_scale(VmState* s, DisplayRecord* d, BgPicRecord* record, BitmapHandle** out_mask,
                                    BitmapHandle** out_alpha);
// The display's base and work buffers at the picture's current size: both
// are made before the old pair is freed (ERR_BITMAP keeps the old pair);
// the base buffer (and, autoscaled, the work buffer) gets the picture.
ErrorCode display_alloc_backbuffers(DisplayRecord* d, BgPicRecord* record);
// The whole picture as the display shows it: the base buffer when nothing
// lies over the picture, else the work buffer composed.
ErrorCode bgpic_composed_bitmap(VmState* s, DisplayRecord* d, BgPicRecord* record, BitmapHandle** out);
// A rectangle of the picture with its layers, for a BGPICPART blit: the
// current display's work buffer (*allocated 0) when the picture is that
// display's and not layer-scaled, else a new bitmap of the logical size
// (*allocated 1, the caller frees it; ERR_BITMAP).
ErrorCode bgpic_compose_to_bitmap(VmState* s, BgPicRecord* record, int x, int y, int width, int height,
                                  BitmapHandle** out, int* allocated);
