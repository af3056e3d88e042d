// The picture cache of loaders that ask for it: pictures loaded by file name,
// kept with their size, two loader values and a copy of their alpha plane.
// Names are kept and compared whole (without regard to case, in the current
// TextMode), so two long names never share an entry.
#pragma once

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// The plug-in host's reference counting of a PictureHandle, installed at
// start-up; without it the cache only keeps the pointer.
struct PictureRefOps {
  void (*ref)(void* picture);
  void (*unref)(void* picture);
};
void image_cache_set_picture_ops(const PictureRefOps* ops);

// Appends an entry (the name copied whole, a reference taken on the picture,
// the alpha plane duplicated when given: ERR_MEM).
ErrorCode image_cache_add(const char* name, int width, int height, int value, void* picture, const BitmapHandle* alpha,
                          int value2);
// The first entry of that name: its values, a new reference on its picture
// and, with want_alpha, a new copy of its alpha plane (an entry without one
// ends the search with ERR_CACHEERROR; ERR_MEM when the copy fails). No such
// entry: ERR_CACHEERROR. Without want_alpha *alpha becomes NULL.
ErrorCode image_cache_find(const char* name, int want_alpha, int* width, int* height, int* value, void** picture,
                           BitmapHandle** alpha, int* value2);
// Frees every entry, releasing its picture reference and alpha copy.
void image_cache_free();
