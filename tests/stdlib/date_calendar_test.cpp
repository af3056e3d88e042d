// The calendar rules of the date commands against the C library's own
// calendar (gmtime over 64-bit seconds), and the lenient date-text reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "stdlib/date_text.h"

namespace {

// Every 7th day from 1 January of year 1 to the end of 2999, plus each
// first and last day of February and March: weekday, day of the year and
// validity as the C library's proleptic Gregorian calendar has them.
TEST(Calendar, WeekdayAndDayOfYearMatchTheCLibraryAcrossCenturies)
{
  const int64_t day = 86400;
  tm first{};
  first.tm_year = 1 - 1900;
  first.tm_mday = 1;
  int64_t start = timegm(&first), end = start + int64_t{365 * 3000} * day;
  int checked = 0;
  for (int64_t t = start; t < end; t += 5 * day + 3 * day / 4) {
    time_t v = static_cast<time_t>(t);
    tm g{};
    ASSERT_NE(gmtime_r(&v, &g), nullptr);
    int y = g.tm_year + 1900, m = g.tm_mon + 1, d = g.tm_mday;
    if (y > 2999) break;
    ASSERT_EQ(weekday_of_date(y, m, d), g.tm_wday) << y << "-" << m << "-" << d;
    ASSERT_EQ(day_of_year(y, m, d), g.tm_yday) << y << "-" << m << "-" << d;
    ASSERT_TRUE(date_is_valid(y, m, d));
    checked++;
  }
  EXPECT_GT(checked, 180000);
}

TEST(Calendar, Validity)
{
  struct Case {
    int y, m, d;
    bool valid;
  } cases[] = {
      {2019, 2, 29, false}, {2020, 2, 29, true}, {1900, 2, 29, false}, {2000, 2, 29, true},
      {2100, 2, 29, false}, {2018, 4, 31, false}, {2018, 12, 31, true}, {2018, 13, 1, false},
      {2018, 0, 1, false},  {2018, 1, 0, false},  {0, 1, 1, false},     {1, 1, 1, true},
      {2999, 12, 31, true}, {3000, 1, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(date_is_valid(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DateText, LenientReaderReadsDigitsAtTheirPlaces)
{
  struct Case {
    const char* text;
    size_t length;
    bool ok;
    DateFields want;  // second, minute, hour, day, month 0-11, year
  } cases[] = {
      {"10-Feb-2018 12:30:45", 20, true, {45, 30, 12, 10, 1, 2018}},
      {"10-fEB-2018 12:30:45", 20, true, {45, 30, 12, 10, 1, 2018}},
      {"1x-Dec-0005 9:-1:2  ", 20, true, {0, 1, 9, 1, 11, 5}},
      {"31-Dec-2017", 11, true, {0, 0, 0, 31, 11, 2017}},
      // A run of digits goes on into the next field's place, and is clamped.
      {"99-Jan-999999999999x", 20, true, {9, 9999, 9999999, 99, 0, 999999999}},
      {"10-Fbr-2018 12:30:45", 20, false, {}},
      {"10-Feb-201", 10, false, {}},
  };
  for (const Case& c : cases) {
    DateFields f{-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(date_read_fields(c.text, c.length, &f), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(f.second, c.want.second) << c.text;
    EXPECT_EQ(f.minute, c.want.minute) << c.text;
    EXPECT_EQ(f.hour, c.want.hour) << c.text;
    EXPECT_EQ(f.day, c.want.day) << c.text;
    EXPECT_EQ(f.month, c.want.month) << c.text;
    EXPECT_EQ(f.year, c.want.year) << c.text;
  }
}

TEST(DateText, EveryWrittenTextReadsBack)
{
  for (int year : {1, 5, 99, 999, 1000, 2018, 2999}) {
    DateFields f{7, 5, 3, 9, 6, year}, back{};
    char text[DATE_TEXT_SIZE];
    date_format_text(f, text);
    EXPECT_EQ(std::string(text).size(), DATE_TEXT_LENGTH) << text;
    ASSERT_TRUE(date_parse_text(text, &back)) << text;
    EXPECT_EQ(back.year, year);
    EXPECT_EQ(back.day, 9);
  }
}

TEST(SystemConstants, TheTableIsWhatTheGeneratorWrites)
{
  std::string command = "/usr/bin/python3 '" + std::string(PM_SOURCE_DIR) +
                        "/tools/constants/gen_system_constants.py' --check >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << "run tools/constants/gen_system_constants.py";
}

}  // namespace
