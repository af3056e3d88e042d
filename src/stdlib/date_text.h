// The date text of file times: "%.2d-%s-%d %.2d:%.2d:%.2d" (day, English
// month abbreviation, year, 24-hour time), e.g. "04-Nov-2002 10:30:00".
#pragma once

#include <cstddef>

#include "platform/fs.h"

constexpr size_t DATE_TEXT_SIZE = 64;

// The three-letter month names, "Jan" to "Dec".
extern const char* const kMonthAbbreviations[12];

// Reads the form at its fixed positions ('-' at 2 and 6, ':' at 14 and 17;
// the month name without regard to case; what follows the seconds is not read). False for any other
// text or a field out of range (day 1-31, hour <= 23, minute and second < 60).
bool date_parse_text(const char* text, DateFields* out);
// Writes fields in the form (at most DATE_TEXT_SIZE bytes with terminator).
void date_format_text(const DateFields& fields, char text[DATE_TEXT_SIZE]);
// Writes the last write, last access and creation times of info.
void date_format_fields(const FileInfo& info, char write[DATE_TEXT_SIZE],
                        char access[DATE_TEXT_SIZE], char creation[DATE_TEXT_SIZE]);
