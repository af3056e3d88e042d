// Recognising picture files and measuring them without decoding.
#pragma once

#include <cstdint>

struct FileHandle;

// Kinds of DecodedImage (and of the sniffer's answer; 0 is unknown).
enum : uint32_t {
  IMAGE_KIND_UNKNOWN = 0,
  IMAGE_KIND_ILBM = 1,
  IMAGE_KIND_JPEG = 2,
  IMAGE_KIND_PNG = 3,
  IMAGE_KIND_BMP = 4,
  IMAGE_KIND_GIF = 5,
  IMAGE_KIND_NATIVE = 6,
};

// The kind of the open file by its first 64 bytes; the file is rewound to 0
// before and after.
uint32_t image_sniff_type(FileHandle* file);

// What the size probe reports.
struct ImageProbe {
  int width;
  int height;
  int alpha;        // 1: the picture carries alpha
  int transparent;  // 1: the file declares a transparent colour
};

// Measures the open file from its first 1024 bytes (JPEG and TIFF follow
// their segment and directory lists through the file). Also knows TIFF,
// which no reader decodes. Returns 1 on success; the file position is left
// wherever the probe stopped.
int image_probe_size(FileHandle* file, ImageProbe* out);
