#include "stdlib/date_text.h"

#include <cstdio>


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

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

bool date_parse_text(const char* t, DateFields* out)
{
  // Each test stops at a terminator before the next position is read.
  for (int i = 0; i < 20; i++)
    if (!t[i]) return false;
  if (t[2] != '-' || t[6] != '-' || t[14] != ':' || t[17] != ':') return false;
  int month = -1;
  for (int m = 0; m < 12; m++) {
    const char* name = kMonthAbbreviations[m];
    if (lower(t[3]) == lower(name[0]) && lower(t[4]) == lower(name[1]) && lower(t[5]) == lower(name[2]))
      month = m;
  }
  DateFields f{digits(t, 18, 2), digits(t, 15, 2), digits(t, 12, 2), digits(t, 0, 2), month,
               digits(t, 7, 4)};
  if (month < 0 || f.day < 1 || f.day > 31 || f.year < 0 || f.hour < 0 || f.hour > 23 ||
      f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
    return false;
  *out = f;
  return true;
}

void date_format_text(const DateFields& f, char text[DATE_TEXT_SIZE])
{
  const char* month = f.month >= 0 && f.month < 12 ? kMonthAbbreviations[f.month] : "???";
  std::snprintf(text, DATE_TEXT_SIZE, "%.2d-%s-%d %.2d:%.2d:%.2d", f.day, month, f.year, f.hour,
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
    if (!filetime_to_date_fields(info.times, &f, s.slot)) f = DateFields{0, 0, 0, 1, 0, 1601};
    date_format_text(f, s.out);
  }
}
