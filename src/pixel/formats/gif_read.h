// The GIF reader: GIF87a and GIF89a files, stills and animations alike, as
// full-screen ARGB frames. Every frame is composed onto a canvas of the
// logical screen size, with the frame's disposal applied before the next one.
// The image loader takes frame 0; the animation reader keeps the reader open
// and asks for frames by number, with the frame table for delays.
#pragma once

#include <cstdint>

#include "pixel/formats/image_input.h"

struct FileHandle;

struct GifFrameEntry {
  int32_t delay;     // hundredths of a second (0 without a control extension)
  uint8_t keyframe;  // covers the screen, no transparent index, disposal not 3
  int64_t start;     // where the scan for this frame begins
};

struct GifReader {
  FileHandle* file;  // owned: closed with the reader
  ImageInput in;
  int32_t width, height;  // logical screen
  uint32_t global[256];
  uint32_t local[256];
  const uint32_t* palette;  // the palette in use
  uint32_t* canvas;
  uint32_t* saved;  // for disposal 3
  uint8_t background;
  int32_t next_frame;  // the frame the scan decodes next; -1 right after opening
  int32_t frame_count;
  int64_t first_block;
  GifFrameEntry* frames;
  int32_t frames_used, frames_capacity;
  // The last frame read.
  int32_t disposal, left, top, frame_width, frame_height, transparent;
  int32_t transparency_reported, keep_transparency, blank_canvas;
  // LZW decoder tables.
  uint16_t prefix[4096];
  uint8_t suffix[4096];
  uint8_t stack[4097];
};

// Opens a reader over file and indexes every frame. Measure-only: writes the
// screen size, closes the file and returns NULL. On failure the file is
// closed and NULL returned (use gif_measure to tell a measure from a failure).
GifReader* gif_reader_open(FileHandle* file, int* width_out, int* height_out, int* count_out, int measure_only,
                           int blank_canvas, int keep_transparency);
// Reads the screen size and closes the file; 1 when the header is a GIF's.
int gif_measure(FileHandle* file, int* width_out, int* height_out);
// A new copy of the canvas after frame n (width x height words, mem_alloc),
// or NULL; transparency_out (may be NULL) receives 1 when the frame's
// transparency is kept in the alpha bytes. A frame number at or past the
// count gives the canvas as it stands after the last frame.
uint32_t* gif_reader_frame(GifReader* reader, int n, int* transparency_out);
void gif_reader_close(GifReader* reader);
