// The date readers on arbitrary text: a text date_parse_text accepts formats
// back to a text it accepts with the same fields; the lenient reader takes
// any text of the two lengths, and the calendar rules take whatever it read.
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
  for (size_t length : {DATE_ONLY_LENGTH, DATE_TEXT_LENGTH}) {
    if (text.size() < length) continue;
    if (date_read_fields(text.c_str(), length, &f)) {
      weekday_of_date(f.year, f.month + 1, f.day);
      day_of_year(f.year, f.month + 1, f.day);
      date_is_valid(f.year, f.month + 1, f.day);
    }
  }
  if (!date_parse_text(text.c_str(), &f) || f.year > 9999) return 0;
  char back[DATE_TEXT_SIZE];
  date_format_text(f, back);
  DateFields g{};
  if (!date_parse_text(back, &g) || std::memcmp(&f, &g, sizeof f) != 0) std::abort();
  return 0;
}
