/*
 * Stores a title of at most 255 bytes, leaving room for the terminating zero.
 */
#include "display/display_title.h"

#include <cstring>

#include "base/text_encoding.h"

void display_title_copy(char* out, const char* text, size_t length)
{
  constexpr size_t kMost = 255;
  const size_t n = text_cut_length(text, length, kMost);
  std::memcpy(out, text, n);
  out[n] = 0;
}
