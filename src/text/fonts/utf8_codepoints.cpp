/*
 * Converts UTF-8 to code points in two passes: the first checks the whole text, the second decodes
 * without checks and so must step by the same sequence lengths.
 */
#include "text/fonts/utf8_codepoints.h"

#include "base/mem.h"
#include "stdlib/string/string_chars.h"

namespace {

int leading_ones(unsigned char c)
{
  int n = 0;
  while (n < 8 && (c << n & 0x80)) n++;
  return n;
}

}  // namespace

ErrorCode utf8_to_codepoints(const char* text, size_t byte_count, int encoding, uint32_t* buffer, size_t buffer_size,
                             uint32_t** out, size_t* count, int* allocated)
{
  *out = nullptr;
  *count = 0;
  *allocated = 0;
  if (encoding != ENCODING_UTF8) return ERR_TEXTCONVERT;
  static const unsigned char kPayload[] = {0, 0, 0x1F, 0x0F, 0x07, 0x03};
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  // Checked whole before anything is stored or allocated.
  for (size_t i = 0; i < byte_count;) {
    const int n = leading_ones(p[i]);
    // Limiting n to 5 also keeps the later kPayload index inside its table.
    if (n == 1 || n > 5 || byte_count - i < static_cast<size_t>(n == 0 ? 1 : n)) return ERR_TEXTCONVERT;
    for (int k = 1; k < n; k++)
      if (!(p[i + k] & 0x80)) return ERR_TEXTCONVERT;
    i += n == 0 ? 1 : n;
  }
  uint32_t* codes = buffer;
  // Each code point uses at least one byte, so byte_count entries always suffice.
  if (!buffer || buffer_size / 4 < byte_count) {
    codes = static_cast<uint32_t*>(mem_alloc(byte_count ? byte_count * 4 : 4, 0));
    if (!codes) return ERR_MEM;
    *allocated = 1;
  }
  size_t made = 0;
  for (size_t i = 0; i < byte_count;) {
    const int n = leading_ones(p[i]);
    if (n == 0) {
      codes[made++] = p[i++];
      continue;
    }
    uint32_t c = p[i] & kPayload[n];
    for (int k = 1; k < n; k++) c = c << 6 | (p[i + k] & 0x3F);
    // For C3 A9, n is 2 and c becomes 3 << 6 | 0x29 = 0xE9.
    codes[made++] = c;
    i += n;
  }
  *out = codes;
  *count = made;
  return ERR_NONE;
}
