// The one front end through which anims and sprites open, decode, time and
// close animation files, whatever reads them: an anim plug-in (kind 5),
// the built-in IFF ANIM (1), GIF (2) and RIFF AVI (3) readers, or the
// operating system (4, which this platform does not have). Frames come as
// 32-bit 0xAARRGGBB pixels, rows of width pixels, top row first.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "media/anim/anim_plugins.h"

enum AnimReaderKind : uint32_t {
  ANIMREADER_IFF = 1,
  ANIMREADER_GIF = 2,
  ANIMREADER_AVI = 3,
  ANIMREADER_NATIVE = 4,
  ANIMREADER_PLUGIN = 5,
};

// An opened animation file, owned by its opener and freed by anim_reader_close.
struct AnimReader {
  void* state;  // the kind's reader state, or the plug-in's anim handle
  uint32_t kind;
  uint32_t load_transparency;  // handed to plug-ins in LoadFrame's flags; the opener leaves it 0
  AnimPluginEntry plugin;      // kind 5: the plug-in and its entry points
  int32_t frame_count;         // frames past it are never asked of the kind
};

// What anim_reader_open reports besides the reader.
struct AnimReaderInfo {
  int32_t width, height, frame_count;
  int32_t alpha;         // the frames carry an alpha channel (plug-ins only)
  const void* loader;    // the plug-in that opened it; NULL for the built-in readers
};

// The deinterlace modes handed to the readers.
constexpr int DEINTERLACE_DEFAULT = 0, DEINTERLACE_DOUBLE = 1;

// Opens file through the loaders the LoaderList admits: plug-ins first, then
// the built-in readers by the first 12 bytes. ERR_READFILE (file name in
// ErrorArgs) when it cannot be opened, ERR_SEEKFILE, ERR_READ for fewer than
// 12 bytes, ERR_OPENANIM2 (file name) when nothing reads it as an anim of at
// least one frame of at least 1 x 1, ERR_MEM. Nothing stays open on failure.
ErrorCode anim_reader_open(const char* file, const char* loaders, const char* adapter, int deinterlace,
                           int load_transparency, AnimReader** out, AnimReaderInfo* info);
// The frame's pixels (mem_alloc for the built-in kinds), or NULL; *transparency
// (may be NULL) becomes 1 when their alpha bytes carry transparency or alpha.
uint32_t* anim_reader_load_frame(AnimReader* reader, int index, int load_alpha, int* transparency);
// Gives back pixels of anim_reader_load_frame (NULL allowed).
void anim_reader_free_frame(AnimReader* reader, uint32_t* pixels);
// Milliseconds; 0 for a frame outside the anim.
int32_t anim_reader_frame_delay(AnimReader* reader, int index);
// NULL allowed.
void anim_reader_close(AnimReader* reader);
// IsAnim: 1 when the file opens as an anim (a GIF only with more than one
// frame), else 0, errors included.
int anim_reader_is_anim(const char* file, const char* loaders, const char* adapter);
// Whether the reader is the IFF ANIM reader ("skiploopframes").
int anim_reader_is_iff(const AnimReader* reader);
