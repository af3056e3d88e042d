// The GIF writer: GIF89a files from palette-index pictures, a still or an
// endlessly looping animation. With the optimise option each frame after the
// first is cut to the rectangle that changed, and unchanged pixels inside it
// become transparent.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct FileHandle;

struct GifWriter {
  FileHandle* file;
  int32_t frame_counter;
  int32_t width, height;
  uint8_t* previous;  // the previous frame's indices (optimise mode)
  uint8_t* frame;     // the current frame's indices before substitution
  uint32_t previous_palette[256];
  int32_t write_error;  // a write failed: the file is incomplete
};

// Creates the file and writes the header and the global table.
// 0, ERR_WRITEFILE (name in ErrorArgs), ERR_WRITE or ERR_MEM.
ErrorCode gif_writer_open(const char* name, int width, int height, GifWriter** writer_out);

// Adds one frame of width x height palette indices (the size given at open).
// palette holds 256 words: entries from colour_count on are set to
// 0xFFFFFFFF. transparent_index is -1 for none. In optimise mode the
// unchanged pixels of indices become colour_count - 1. 0, ERR_MEM, ERR_WRITE
// or ERR_WRONGUSAGE (a size other than the writer's).
ErrorCode gif_writer_add_frame(GifWriter* writer, uint8_t* indices, int width, int height, int delay_ms,
                               uint32_t* palette, int colour_count, int transparent_index, int optimise,
                               int delta_transparency);

// Writes the trailer, closes the file and frees the writer. ERR_WRITE when
// any write of the file failed, else 0.
ErrorCode gif_writer_close(GifWriter* writer);
