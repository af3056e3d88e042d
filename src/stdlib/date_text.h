// The date text of file times and of the system library's date commands:
// "dd-Mmm-yyyy hh:mm:ss" (day, English month abbreviation, four-digit year,
// 24-hour time), e.g. "04-Nov-2002 10:30:00", exactly 20 characters; the
// date-only form "dd-Mmm-yyyy" has 11. Also the calendar rules every date
// command shares.
#pragma once

#include <cstddef>

#include "platform/fs.h"

constexpr size_t DATE_TEXT_SIZE = 64;
constexpr size_t DATE_TEXT_LENGTH = 20;
constexpr size_t DATE_ONLY_LENGTH = 11;

// The three-letter month names, "Jan" to "Dec".
extern const char* const kMonthAbbreviations[12];

// Reads the form at its fixed positions ('-' at 2 and 6, ':' at 14 and 17;
// the month name without regard to case; what follows the seconds is not read). False for any other
// text or a field out of range (day 1-31, hour <= 23, minute and second < 60).
bool date_parse_text(const char* text, DateFields* out);
// The lenient reading of date commands: the month name (characters 3 to 5,
// any case) must be known; then each number is read at its fixed place as far
// as it has digits (none reads 0), the year up to the first non-digit. The
// text must hold `length` characters (20, or 11 for the date-only form, whose
// time fields read 0). Nothing is checked for range. False for an unknown
// month.
bool date_read_fields(const char* text, size_t length, DateFields* out);
// Writes fields in the form with a year of at least four digits, so that
// every text written reads back (at most DATE_TEXT_SIZE bytes with terminator).
void date_format_text(const DateFields& fields, char text[DATE_TEXT_SIZE]);
// Writes the last write, last access and creation times of info.
void date_format_fields(const FileInfo& info, char write[DATE_TEXT_SIZE],
                        char access[DATE_TEXT_SIZE], char creation[DATE_TEXT_SIZE]);
// The local date and time of now as a date text.
void date_now_text(char text[DATE_TEXT_SIZE]);

// ---- Calendar rules (month 1-12 in these three) ----
bool date_is_leap_year(int year);
// Year 1 to 2999, month 1 to 12, day 1 to the month's length (Gregorian).
bool date_is_valid(int year, int month, int day);
// 0 Sunday to 6 Saturday, for every year of the proleptic Gregorian calendar.
int weekday_of_date(int year, int month, int day);
// The day of the year counted from 0 (January 1).
int day_of_year(int year, int month, int day);
