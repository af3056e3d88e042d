// The one builder of anims, and of sprites for the sprite library: frames
// from an anim file's reader, from a picture or brush (whole, or cut into a
// grid), from another anim, from a text object, or a sprite composed of
// sprites.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct AnimReader;
struct AnimRecord;
struct PictureHandle;
struct VmState;

// Argument modes: below ANIM_WHOLE_SOURCE_LIMIT the whole source is one
// frame; ANIM_GRID cuts it into a grid. For sprite sources the mode is the
// number of script arguments.
constexpr int ANIM_WHOLE_SOURCE_LIMIT = 4;
constexpr int ANIM_WHOLE_SOURCE = 3;
constexpr int ANIM_GRID = 7;

struct AnimCreateRequest {
  ObjectRef* target = nullptr;        // an automatic request gets its handle written back
  const ObjectRef* source = nullptr;  // the source object, or NULL (a loaded file)
  int source_kind = OBJ_BRUSH;        // BRUSH 3, ANIM 4, TEXTOBJECT 8, SPRITE 32
  int target_kind = OBJ_ANIM;         // ANIM 4, ANIMDISK 20 (PlayAnimDisk's), SPRITE 32
  int frame_width = 0, frame_height = 0, frame_count = 0, frames_per_row = 0;
  int x = 0, y = 0;  // of the first frame of a grid
  int arg_mode = ANIM_WHOLE_SOURCE;
  int from_disk = 0;
  uint32_t transparent_color = 0xFFFFFFFFu;
  // A loaded picture: its ARGB pixels (source size and row stride in pixels)
  // and its alpha plane, cut like the pixels.
  PictureHandle* picture = nullptr;
  int source_width = 0, source_height = 0, source_stride = 0;
  BitmapHandle* alpha = nullptr;
  // An opened anim file (source kind ANIM): frame size and count as it reports them.
  AnimReader* reader = nullptr;
  const char* file = nullptr;  // its name (disk anims keep a copy)
  int load_alpha = 0;
  int load_transparency = 0;
  int deinterlace = 0;
  const char* adapter = nullptr;  // the "adapter" option (disk anims keep a copy)
  const void* loader = nullptr;   // the plug-in that opened the file
};

// Builds the object. On success the reader and the alpha plane are taken
// over (their request fields are cleared); on failure they stay with the
// caller and nothing else is left. The picture stays with the caller.
// While declared objects are preloaded, frames made of pixels stay raw
// until anims_realize (a memory anim's reader stays attached for it).
ErrorCode create_anim(VmState* s, AnimCreateRequest* request, AnimRecord** out);
