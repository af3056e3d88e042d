/*
 * Formats in two passes, one to measure and one to write, then converts the text twice: whole, to
 * validate it and learn its length, and into the caller's buffer.
 */
#include "platform/wide_format.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/text_utf16.h"

int wide_sprintf(char16_t* buffer, size_t units, const char* format, ...)
{
  if (units) buffer[0] = 0;
  va_list args, again;
  va_start(args, format);
  // The measuring pass uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  std::u16string whole;
  try {
    if (length >= 0) {
      text.resize(static_cast<size_t>(length));
      std::vsnprintf(text.data(), text.size() + 1, format, again);
      whole.resize(text.size() + 1);  // a byte gives at most one unit
    }
  } catch (...) {
    length = -1;
  }
  va_end(again);
  size_t needed = 0, written = 0;
  if (length < 0 || !to_wide_buf(text.c_str(), whole.data(), whole.size(), &needed)) return -1;
  // The conversion stops before a character that does not fit whole.
  to_wide_buf(text.c_str(), buffer, units, &written);
  // needed and written both count the terminator, which the result leaves out.
  if (units == 0 || needed > units) return static_cast<int>(needed - 1);
  return static_cast<int>(written - 1);
}
