// JPEG pictures through libjpeg: decoding from a file or memory into ARGB
// words, and compressing ARGB words into a JPEG image in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

// Decodes a JPEG picture. With size 0, source is an open FileHandle read from
// its current position; otherwise source is a memory block of size bytes.
// Pixels are 0x00RRGGBB words (mem_alloc). Each out-pointer may be NULL.
// 0, ERR_MEM or ERR_LOADPICTURE2. A picture cut short decodes as far as its
// data goes.
ErrorCode image_read_jpeg(const void* source, size_t size, int measure_only, int* width_out,
                          int* height_out, uint32_t** pixels_out);

// CMYK samples to 0x00RRGGBB; inverted is set for files with an Adobe marker.
uint32_t jpeg_cmyk_to_rgb(unsigned c, unsigned m, unsigned y, unsigned k, int inverted);

// The compressed image: freed by image_encoded_free (buffer, then record).
struct JpegEncoded {
  uint8_t* buffer;
  size_t size;
};

struct JpegEncodeJob {
  const void* pixels;
  int32_t bytes_per_row;
  int32_t width;
  int32_t height;
  int32_t quality;     // 0..100
  int32_t byte_order;  // 1: each pixel is the bytes A, R, G, B; 0: native 0xAARRGGBB words
  JpegEncoded* result;
  uint8_t* buffer;     // copies of the result's fields
  size_t size;
  int32_t error;       // 0 or ERR_MEM
};

// Fills the job's result fields and error code. The output buffer grows as
// the compressed data needs.
void image_encode_jpeg(JpegEncodeJob* job);
void image_encoded_free(JpegEncoded* record);
