// The one entry point through which picture files are decoded by the
// built-in readers (PNG, JPEG, IFF ILBM, BMP, GIF), with the platform's
// native loader as the fallback, and the cheap size measurement.
//
// Every reader delivers width x height words 0xAARRGGBB (PixelFormat 10),
// rows top to bottom without padding. The alpha byte counts only where the
// reader reports alpha (alpha flag 1, or the transparent result -2).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/formats/image_probe.h"

struct FileHandle;

struct DecodedImage {
  uint32_t kind;     // IMAGE_KIND_*
  uint32_t* pixels;  // ARGB pixels (mem_alloc); NULL for the native kind
  void* native;      // the native image handle (kind 6 only)
  int32_t width;
  int32_t height;
};

// Transparency modes of image_load_file.
enum : int {
  IMAGE_TRANSPARENCY_NONE = 0,
  IMAGE_TRANSPARENCY_KEY = 1,    // a key-colour request passed on by the caller
  IMAGE_TRANSPARENCY_ALPHA = 2,  // transparency requested by the load options
};

// Transparent-colour results besides a 0x00RRGGBB key colour.
constexpr int32_t IMAGE_NO_KEY = -1;
constexpr int32_t IMAGE_KEY_IN_ALPHA = -2;  // transparency is in the alpha bytes

// Decodes (result given) or measures (result NULL) the file name.
//   loader_list  LoaderList: "inbuilt" admits the readers, "native" the
//                fallback (NULL or "" mean "default")
//   open_context the adapter LoaderList handed to the file layer
//   palette      a caller palette ended by 0xFFFFFFFF, or NULL (ILBM only)
//   pen_colour   -1 for none (ILBM only)
//   palette_out  a new 1024-byte palette copy of an indexed ILBM (mem_free),
//                else NULL
//   transparent_out  IMAGE_NO_KEY, IMAGE_KEY_IN_ALPHA or a key colour; when
//                measuring, 1 when the file declares a transparent colour
// Every out-pointer may be NULL, but alpha_out must be given when measuring.
// 0, ERR_MEM, ERR_READFILE (name in ErrorArgs) or ERR_LOADPICTURE2 (name in
// ErrorArgs); nothing is kept after a failure.
ErrorCode image_load_file(const char* name, const char* loader_list, const char* open_context,
                          const uint32_t* palette, int32_t pen_colour, int transparency_mode,
                          DecodedImage** result, uint32_t** palette_out, int32_t* transparent_out,
                          int* width_out, int* height_out, int* alpha_out, int* native_out);

// The ARGB pixels; NULL for the native kind.
uint32_t* image_pixels(const DecodedImage* image);
// Frees the pixels, the native handle and the record; NULL is allowed.
void image_free(DecodedImage* image);

// The native loader of the platform port. This port has none: it fails with
// ERR_LOADPICTURE2 whatever it is given.
ErrorCode image_native_load(FileHandle* file, const char* name, const char* open_context,
                            int measure_only, const uint32_t* palette, int32_t pen_colour,
                            int key_mode_1, void** native_out, uint32_t** palette_out,
                            int32_t* transparent_out, int* width_out, int* height_out,
                            int* alpha_out);
// Frees a native image handle (nothing on this port).
void image_native_free(void* native);
