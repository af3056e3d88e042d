/*
 * Converts between date text and DateFields and answers calendar questions. The strict and the
 * lenient reader both find the month through month_at; the strict one then wants exact digit
 * counts and checked ranges, while the lenient one takes whatever digit runs it finds. The writers
 * all end in date_format_text, which fixes the layout in one place. DateFields counts months from
 * 0, but the validity, weekday and day-of-year functions count them from 1, so a value passed
 * between the two groups must be shifted.
 */
#include "stdlib/date_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/calendar.h"

const char* const kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// Digits of text[at, at + count); -1 when one is not a digit.
int digits(const char* text, int at, int count)
{
  int v = 0;
  for (int i = at; i < at + count; i++) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// The digits from text[at] up to the first other character or text[end];
// 0 when there are none. Clamped so that no run of digits overflows.
int digit_run(const char* text, size_t at, size_t end)
{
  int64_t v = 0;
  for (size_t i = at; i < end && text[i] >= '0' && text[i] <= '9'; i++) {
    v = v * 10 + (text[i] - '0');
    // The test after each digit keeps v below ten digits before the next multiplication, so the
    // result fits an int.
    if (v > 999999999) return 999999999;
  }
  return static_cast<int>(v);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The month 0-11 of the name at text[3..5], -1 when none.
int month_at(const char* t)
{
  // Reads three characters without a length check, so both readers test the length first.
  for (int m = 0; m < 12; m++) {
    const char* name = kMonthAbbreviations[m];
    if (lower(t[3]) == lower(name[0]) && lower(t[4]) == lower(name[1]) && lower(t[5]) == lower(name[2]))
      return m;
  }
  return -1;
}

}  // namespace

bool date_parse_text(const char* t, DateFields* out)
{
  // Each test stops at a terminator before the next position is read.
  for (int i = 0; i < 20; i++)
    if (!t[i]) return false;
  if (t[2] != '-' || t[6] != '-' || t[14] != ':' || t[17] != ':') return false;
  int month = month_at(t);
  // The initialisers run second, minute, hour, day, month, year. A field with a non-digit arrives
  // as -1 and fails the range test, so out is written only on success.
  DateFields f{digits(t, 18, 2), digits(t, 15, 2), digits(t, 12, 2), digits(t, 0, 2), month,
               digits(t, 7, 4)};
  if (month < 0 || f.day < 1 || f.day > 31 || f.year < 0 || f.hour < 0 || f.hour > 23 ||
      f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
    return false;
  *out = f;
  return true;
}

bool date_read_fields(const char* t, size_t length, DateFields* out)
{
  if (length < DATE_ONLY_LENGTH) return false;
  int month = month_at(t);
  if (month < 0) return false;
  bool full = length >= DATE_TEXT_LENGTH;
  // A run ends at the first non-digit, so "4 -Nov-2002" gives day 4 and year 2002.
  out->day = digit_run(t, 0, length);
  out->month = month;
  out->year = digit_run(t, 7, length);
  out->hour = full ? digit_run(t, 12, length) : 0;
  out->minute = full ? digit_run(t, 15, length) : 0;
  out->second = full ? digit_run(t, 18, length) : 0;
  return true;
}

void date_format_text(const DateFields& f, char text[DATE_TEXT_SIZE])
{
  // The check guards the table index. The buffer holds even extreme fields: five numbers of 11
  // characters, the month and five separators make 63, plus the terminator.
  const char* month = f.month >= 0 && f.month < 12 ? kMonthAbbreviations[f.month] : "???";
  std::snprintf(text, DATE_TEXT_SIZE, "%.2d-%s-%.4d %.2d:%.2d:%.2d", f.day, month, f.year, f.hour,
                f.minute, f.second);
}

void date_format_fields(const FileInfo& info, char write[DATE_TEXT_SIZE], char access[DATE_TEXT_SIZE],
                        char creation[DATE_TEXT_SIZE])
{
  struct Slot {
    int slot;
    char* out;
  } slots[] = {{FILETIME_WRITE, write}, {FILETIME_ACCESS, access}, {FILETIME_CREATION, creation}};
  for (const Slot& s : slots) {
    DateFields f{};
    // A time that cannot be converted is shown as 01-Jan-1601 00:00:00.
    if (!filetime_to_date_fields(info.times, &f, s.slot)) f = DateFields{0, 0, 0, 1, 0, 1601};
    date_format_text(f, s.out);
  }
}

void date_now_text(char text[DATE_TEXT_SIZE])
{
  DateFields now{};
  calendar_now(0, &now);
  date_format_text(now, text);
}

bool date_is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool date_is_valid(int year, int month, int day)
{
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 2999 || month < 1 || month > 12 || day < 1) return false;
  // February 1900 keeps 28 days, since 1900 divides by 100 but not by 400.
  int last = kDays[month - 1] + (month == 2 && date_is_leap_year(year) ? 1 : 0);
  return day <= last;
}

int weekday_of_date(int year, int month, int day)
{
  // Sakamoto's rule: the year counts from March, so a leap day falls at its end.
  static const int kOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // Rounds down for negative years too: -1 / 4 gives -1 here, where plain division gives 0.
  auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  int m = month < 1 ? 1 : month > 12 ? 12 : month;
  int64_t y = m < 3 ? int64_t{year} - 1 : year;
  // For 4 November 2002: 2002 + 500 - 20 + 5 + 2 + 4 = 2493, which leaves 1 modulo 7, a Monday.
  int64_t w = y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400) + kOffset[m - 1] + day;
  return static_cast<int>(((w % 7) + 7) % 7);
}

int day_of_year(int year, int month, int day)
{
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int m = month < 1 ? 1 : month > 12 ? 12 : month;
  // For 1 March 2004: 59 + 1 + 1 - 1 = 60.
  return kBefore[m - 1] + (m > 2 && date_is_leap_year(year) ? 1 : 0) + day - 1;
}
