#include "display/display_title.h"

#include <cstring>

#include "core/util/text_encoding.h"

void display_title_copy(char* out, const char* text, size_t length)
{
  constexpr size_t kMost = 255;
  size_t n = length < kMost ? length : kMost;
  if (n < length && text_mode() == TEXTMODE_UTF8) {
    // text[n] is the first byte left out: while it continues a sequence,
    // the character it belongs to goes too.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
  }
  std::memcpy(out, text, n);
  out[n] = 0;
}
