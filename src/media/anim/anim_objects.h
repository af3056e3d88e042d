// What the sprite library and the text objects lend the anim builder: the
// records of sprites (CreateSprite and LoadSprite build them with the same
// code as anims), sprites and text objects as frame sources. Their systems
// install the seam; until then building a sprite, or building from a sprite,
// answers ERR_UNIMPLCMD.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct AnimReader;
struct VmState;

// A sprite or text object as frames (borrowed: the builder copies them).
struct AnimFrameSource {
  int32_t width = 0, height = 0, frame_count = 0;
  BitmapHandle* const* bitmaps = nullptr;  // frame_count entries
  BitmapHandle* const* masks = nullptr;
  BitmapHandle* const* alphas = nullptr;
  int32_t composed = 0;  // a sprite composed of sprites
};

struct AnimObjectSeam {
  // Appends a sprite that takes over the reader (while preloading) and the
  // frame arrays, or, when composed of sprites, refers to its sources.
  ErrorCode (*sprite_add_record)(VmState* s, ObjectRef* ref, int width, int height, AnimReader* reader,
                                 uint32_t** raw_frames, BitmapHandle** bitmaps, BitmapHandle** masks,
                                 BitmapHandle** alphas, int frame_count, uint32_t transparent_color,
                                 const ObjectRef* sources, int source_count);
  // The frames of a sprite: its not-found errors.
  ErrorCode (*sprite_frames)(VmState* s, ObjectRef ref, AnimFrameSource* out);
  // Frees a numbered sprite a creating command replaces (none is no error).
  ErrorCode (*sprite_free)(VmState* s, ObjectRef ref);
  // The one frame of a text object: its not-found errors.
  ErrorCode (*text_object_frames)(VmState* s, ObjectRef ref, AnimFrameSource* out);
};
// NULL removes the seam; entries may be NULL too.
void anim_set_object_seam(const AnimObjectSeam* seam);
// The text objects install their frame source on their own (the library's
// open); a seam's own text_object_frames entry goes first.
using TextObjectFrames = ErrorCode (*)(VmState* s, ObjectRef ref, AnimFrameSource* out);
void anim_set_text_object_frames(TextObjectFrames frames);
const AnimObjectSeam& anim_object_seam();
