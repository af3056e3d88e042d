// date_parse_text on arbitrary text: a text it accepts formats back to a
// text it accepts with the same fields (years of four digits: "%d" writes
// fewer for years below 1000, which the fixed form cannot hold).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "stdlib/date_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  DateFields f{};
  if (!date_parse_text(text.c_str(), &f) || f.year < 1000) return 0;
  char back[DATE_TEXT_SIZE];
  date_format_text(f, back);
  DateFields g{};
  if (!date_parse_text(back, &g) || std::memcmp(&f, &g, sizeof f) != 0) std::abort();
  return 0;
}
