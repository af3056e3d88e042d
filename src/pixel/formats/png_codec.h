// PNG pictures through libpng: reading any PNG into ARGB words, writing ARGB
// words as 8-bit RGB or RGBA.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct FileHandle;

// Reads the open file from offset 0. Pixels are 0xAARRGGBB words
// (mem_alloc); alpha_out is 1 when they carry alpha (the alpha bytes are 0
// otherwise). result_out receives 0, ERR_MEM or ERR_LOADPICTURE2. Each
// out-pointer may be NULL.
void image_read_png(FileHandle* file, int measure_only, int* width_out, int* height_out,
                    uint32_t** pixels_out, int* alpha_out, ErrorCode* result_out);

struct PngEncodeJob {
  const char* name;
  const uint32_t* pixels;
  int32_t bytes_per_row;
  int32_t width;
  int32_t height;
  int32_t alpha;  // 1: write the alpha bytes
  int32_t error;  // 0, ERR_MEM or ERR_WRITEFILE (name in ErrorArgs)
};

// Writes the file; the outcome is in job->error. A failed write leaves no
// file behind.
void image_write_png(PngEncodeJob* job);

// Writes an ARGB array (rows of width x 4 bytes) as a PNG file; on failure
// the file name is the message argument.
ErrorCode image_save_png(const char* file, const uint32_t* pixels, int width, int height, int with_alpha);
