// The header in front of a font linked into the applet: a big-endian u32 of
// flags; with bits 2 and 4 both set, a u32 length n and n bytes follow. Bit
// 2 names a font for the native engine only; without it the chunk is a
// bitmap ".font" file that is never tried natively.
#pragma once

#include <cstddef>

#include "base/error_codes.h"

struct LinkedFontHeader {
  bool native_only;
  bool bitmap_only;
};

// Reads the header of the linked chunk name and writes the LinkedFile name
// of the chunk behind it (a window inside the chunk) into buffer.
// ERR_READFILE (the name stored) when the chunk cannot be opened, ERR_READ
// for a short header or an n past the chunk, ERR_MEM for a name that is no
// plain LinkedFile name or does not fit.
ErrorCode linked_font_header(const char* name, char* buffer, size_t size, LinkedFontHeader* out);
