// Frame access for every drawing path (blits, selections, conversions,
// layers, playback) and the changes of an anim's frames: their delays,
// their number and their size.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct AnimRecord;
struct VmState;

// Frame index (0-based, inside the anim). A memory anim without copy hands
// out its own handles; with copy, new copies at the anim's size. A disk
// anim's frame is decoded (ERR_LOADFRAME; ERR_NOTRANSPARENCY with the path
// when it must carry the transparent pen and does not; ERR_ALLOCALPHA), and
// unless raw it is scaled to the anim's size. What a disk anim hands out,
// and every copy, belongs to the caller; mask and alpha may come back NULL.
ErrorCode get_anim_frame(AnimRecord* anim, int index, int copy, int raw, BitmapHandle** bitmap, BitmapHandle** mask,
                         BitmapHandle** alpha);
// One frame decoded by a reader (index inside its count), as every anim
// builder and frame access takes it: ERR_LOADFRAME without pixels;
// ERR_NOTRANSPARENCY (file name stored) when load_transparency asks for the
// transparent pen and the frame carries none; an alpha plane of the pixels'
// alpha (ERR_ALLOCALPHA) with load_alpha or a frame that carries
// transparency. With keep_raw the pixels themselves come back in *raw (the
// reader's, freed through it), else a bitmap and, with a transparent colour
// other than ANIM_NOCOLOR, a mask of the pixels that differ from it.
struct AnimReader;
// A width x height ARGB frame as a bitmap and, with a transparent colour
// other than ANIM_NOCOLOR, a mask of the pixels that differ from it.
ErrorCode anim_frame_from_pixels(const uint32_t* pixels, int width, int height, uint32_t transparent_color,
                                 BitmapHandle** bitmap, BitmapHandle** mask);
struct DecodedFrame {
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;
  uint32_t* raw = nullptr;
};
ErrorCode anim_decode_frame(AnimReader* reader, int index, int width, int height, int load_alpha,
                            int load_transparency, uint32_t transparent_color, const char* file, int keep_raw,
                            DecodedFrame* out);

// A copy of frame index (0-based, inside the anim) at the anim's size as a
// new brush under *ref, with the anim's transparent colour.
ErrorCode anim_frame_to_brush(AnimRecord* anim, int index, ObjectRef* ref);

// The frame's delay in milliseconds: its own, else for a disk anim the
// reader's, else 0.
int anim_frame_delay(const AnimRecord* anim, int index);

// ModifyAnimFrames (accept_freed 0: after ERR_MODIFYAANIM, the lookup for
// modification) and ModifyLayerFrames (accept_freed 1: anims freed while
// shown are found). count > 0 inserts black frames before position (1-based;
// 0 appends), count < 0 removes -count frames from position (0: the last
// ones). ERR_ANIMDISK for a disk anim, ERR_WRONGUSAGE for a count of 0, a
// removal of every frame, a range past the anim or a count past the int
// range. A failure leaves the anim as it was.
ErrorCode anim_modify_frames(VmState* s, ObjectRef ref, int count, int position, int accept_freed);

// ScaleAnim's change: every frame of a memory anim is made anew at
// width x height first and all are swapped in together (a failure leaves
// the anim whole); a disk anim only records the size its frames are scaled
// to when they are decoded. The smooth flag is kept in both cases.
ErrorCode anim_scale(AnimRecord* anim, int width, int height, int smooth);
