// The anim: a sequence of equally sized frames with a delay per frame, held
// in memory as bitmaps (each with an optional mask or alpha plane) or, for a
// disk anim, decoded from its file through its AnimReader whenever a frame
// is needed. The list of anims, their lookup with the layers' orphan and
// copy-on-write rules, and their life from creation to shutdown.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct AnimReader;
struct VmState;

constexpr uint32_t ANIM_NOCOLOR = 0xFFFFFFFFu;
constexpr int32_t ANIM_DELAY_FROM_READER = -1;

// The key bitmap_from_pixels builds a mask from: none for ANIM_NOCOLOR.
inline int anim_color_key(uint32_t colour) { return colour == ANIM_NOCOLOR ? -1 : static_cast<int>(colour & 0xFFFFFF); }

// Zero-filled when allocated.
struct AnimRecord {
  ObjectHeader header;  // OBJ_ANIM; next links anim_list
  int32_t width, height;  // the size frames are delivered at (ScaleAnim changes it)
  int32_t frame_count;    // at least 1
  uint32_t from_disk;
  int32_t source_width, source_height;  // of the stored or decoded frames
  uint32_t smooth;       // ScaleAnim's flag, used when disk frames are scaled
  int32_t use_count;     // PlayAnim runs playing it: non-zero locks it
  int32_t freed;         // freed by the script while layers show it (orphan)
  uint32_t transparent_color;  // 0xRRGGBB that becomes the mask, ANIM_NOCOLOR for none
  uint32_t load_alpha;         // frames keep their alpha channel as an alpha plane
  // Disk anims: the open reader. Memory anims: only while raw frames wait
  // for anims_realize.
  AnimReader* reader;
  // Memory anims, one entry per frame (a mask or alpha entry may be NULL).
  BitmapHandle** bitmaps;
  BitmapHandle** masks;
  BitmapHandle** alphas;
  // ARGB frames not yet made bitmaps (declared anims until the first
  // display exists): freed through the reader while one is attached.
  uint32_t** raw_frames;
  char* path;           // disk anims: the file, reopened by copies
  int32_t* delays;      // milliseconds; ANIM_DELAY_FROM_READER asks the reader
  uint32_t deinterlace;
  const void* loader;   // the plug-in that opened the file (NULL: built in)
  char* adapter;        // the "adapter" option of the load (NULL: none)
  uint32_t load_transparency;  // every frame must carry the transparent pen as alpha
};

// The head of anim_list (new records at the tail) and of the anim streams'
// list (AnimStreamRecord, anim_writer.h).
extern ObjectHeader* anim_list;
extern ObjectHeader* anim_stream_list;
inline AnimRecord* anim_first() { return reinterpret_cast<AnimRecord*>(anim_list); }
inline AnimRecord* anim_next(const AnimRecord* a) { return reinterpret_cast<AnimRecord*>(a->header.next); }

// Appends a record that takes over the four frame arrays (each may be NULL
// for a disk anim). An automatic request (automatic_ref) gets the record's
// address as handle, written back to *ref. Width and source width are both
// width, likewise the heights. ERR_MEM leaves the arrays to the caller.
ErrorCode anim_add_record(ObjectRef* ref, int width, int height, uint32_t** raw_frames, BitmapHandle** bitmaps,
                          BitmapHandle** masks, BitmapHandle** alphas, int frame_count, uint32_t transparent_color,
                          int load_alpha, int from_disk, int deinterlace, AnimRecord** out);

// With the ObjectLookupFlags: without LOOKUP_ORPHANS a freed anim is not
// found; LOOKUP_MODIFY refuses a playing anim (ERR_LOCKEDOBJ) and, unless
// LOOKUP_NO_COPY, first gives the layers that show it a private copy (an
// orphan). ERR_FINDANIM (id stored) or ERR_FINDARRAY when none.
ErrorCode find_anim(VmState* s, ObjectRef ref, AnimRecord** out, int flags);
// A frame of this anim is the current drawing target (SelectAnim, or
// SelectMask and SelectAlphaChannel of a frame).
bool anim_is_drawing_target(ObjectRef ref);
// The lookup of the commands that change an anim: ERR_MODIFYAANIM while a
// frame of it is the drawing target, then find_anim with LOOKUP_MODIFY.
ErrorCode anim_find_modify(VmState* s, ObjectRef ref, AnimRecord** out);

// A deep copy under *ref (an automatic request gets its handle): a disk anim
// is reopened from its path, a memory anim's frames are copied; delays and
// object data go with it.
ErrorCode anim_copy(VmState* s, const AnimRecord* source, ObjectRef* ref, AnimRecord** out);
// The copier handed to the layer system: an automatic id.
ErrorCode anim_copy_for_layers(VmState* s, void* record, void** copy);

// FreeAnim (report 1) and every creating command before it reuses an id
// (report 0: a missing anim is no error). ERR_MODIFYAANIM and ERR_LOCKEDOBJ
// always stop it. An anim that layers show is only orphaned.
ErrorCode anim_free(VmState* s, ObjectRef ref, int report);
void anim_free_record(VmState* s, AnimRecord* record);
// Frees every orphaned anim that no layer shows any more.
void purge_freed_anims(VmState* s);
// Start-up: the raw frames of preloaded anims become bitmaps and masks, and
// their readers are closed.
ErrorCode anims_realize();
// Shutdown: every anim stream is finished, then every anim freed.
void anim_shutdown(VmState* s);

// The frame arrays of count entries, zeroed; false when memory runs out
// (nothing is left allocated).
struct AnimFrameArrays {
  BitmapHandle** bitmaps = nullptr;
  BitmapHandle** masks = nullptr;
  BitmapHandle** alphas = nullptr;
  uint32_t** raw_frames = nullptr;
};
bool anim_frame_arrays_new(int count, AnimFrameArrays* out);
// Frees count frames of the arrays and the arrays (raw frames through the
// reader when one is given).
void anim_frame_arrays_free(AnimFrameArrays* arrays, int count, AnimReader* reader);
// The raw frames (width x height) become bitmaps with masks of the
// transparent colour, each freed through the reader; the first error stops it.
ErrorCode anim_frame_arrays_realize(AnimFrameArrays* arrays, int count, int width, int height,
                                    uint32_t transparent_color, AnimReader* reader);
// Every frame made anew at new_width x new_height first, then all swapped
// in together: a failure leaves the frames as they were (ERR_LOADFRAME
// for a frame that has no bitmap).
ErrorCode anim_frame_arrays_scale(const AnimFrameArrays& arrays, int count, int width, int height, int new_width,
                                  int new_height, int smooth);
