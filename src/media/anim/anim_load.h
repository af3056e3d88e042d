// Loading anims and sprites from files: an anim file through the anim
// readers, any other picture through the picture loaders (whole, or cut
// into a grid of frames), with the image cache of declared objects.
#pragma once

#include <cstdint>
#include <string>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct AnimRecord;
struct VmState;

// The options of LoadAnim and LoadSprite (a table, or a transparent colour).
struct AnimLoadOptions {
  uint32_t transparency = 0xFFFFFFFFu;
  int load_alpha = 0, load_transparency = 0;
  int x = 0, y = 0, width = 0, height = 0, fpr = 0, frames = 0;
  int from_disk = 0, skip_loop_frames = 0, deinterlace = 0;  // anims only
  std::string loader, adapter, cache, cached_load;  // kept whole
  int cache_alpha = 0;
};

// A string option of the table at index, kept whole however long; *out is
// left as it is when the field is absent.
void anim_opt_string(VmState* s, int index, const char* field, std::string* out);

// Reads the options of argument index (a table, or a number that is the
// transparent colour) for kind ANIM or SPRITE and checks their
// combinations: ERR_WRONGUSAGE, ERR_MASKNALPHA.
ErrorCode anim_read_load_options(VmState* s, int index, int kind, AnimLoadOptions* out);

// Builds the object of kind ANIM 4, ANIMDISK 20 (PlayAnimDisk's temporary
// anim, from disk) or SPRITE 32 from the file under *ref (an automatic
// request gets its handle). A file that no anim reader takes is loaded as a
// picture; one that no picture loader takes either is ERR_OPENANIM2.
// *out (may be NULL) gets the anim (none for sprites).
ErrorCode load_anim_file(VmState* s, int kind, ObjectRef* ref, const char* file, const AnimLoadOptions& options,
                         AnimRecord** out);

// LoadAnim (kind ANIM) and LoadSprite (kind SPRITE): (id or Nil, file
// [, options or transparent colour]); a numbered id replaces the object of
// that number. The command's result.
int load_anim(VmState* s, int kind);
