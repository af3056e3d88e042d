// Timers, waiting, the current date and the date conversions through the
// real player, in UTC and in a zone with daylight saving time; the object
// data of timers.
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "e2e/system_test_support.h"

namespace {

using system_test::message;

// A zone five hours behind UTC with daylight saving time from the second
// Sunday of March to the first Sunday of November (no zone files needed).
const char* kEastern = "TZ='EST5EDT,M3.2.0,M11.1.0'";

// Checks the time commands in two ways: measured times against bounds, since waits may run late,
// and date conversions against exact values. The base environment of every run sets UTC; tests
// that need another zone or locale pass it as extra variables, which come later on the command
// line and so win. The conversion script is run unchanged in two zones to show which results
// depend on the zone. Runs are separate processes, so timers and their object data have to be made
// anew in each script.
class SystemTime : public system_test::SystemTest {};

// Each line prints a measured time and the bounds it must lie in; waits may
// be late under load, never early.
TEST_F(SystemTime, TimersMeasureRunningTime)
{
  // The label is followed by 1 when the value lies within its bounds. With unit 1 waits are in
  // milliseconds, with 0 in seconds; the plain Wait(5) must take about 100 ms. Pausing a paused
  // timer changes nothing, and the time held is carried on by ResumeTimer. WaitTimer starts the
  // timer again at 0 unless its third argument is 0, hence 'restarted' near 0 and 'kept' near
  // 1100. Waiting for zero or a negative time returns at once.
  std::string out = ok("local function near(label, v, low, high) DebugPrint(label, v >= low and v <= high, v) end\n"
                       "StartTimer(1)\nWait(300, 1)\nnear('running', GetTimer(1), 295, 900)\n"
                       "PauseTimer(1)\nlocal held = GetTimer(1)\nWait(150, 1)\nnear('paused', GetTimer(1) - held, 0, 0)\n"
                       "PauseTimer(1)\nResumeTimer(1)\nWait(100, 1)\nnear('resumed', GetTimer(1) - held, 95, 600)\n"
                       "ResetTimer(1, 2000)\nnear('reset', GetTimer(1), 2000, 2300)\n"
                       "WaitTimer(1, 2150)\nnear('restarted', GetTimer(1), 0, 300)\n"
                       "ResetTimer(1, 1000)\nWaitTimer(1, 1100, 0)\nnear('kept', GetTimer(1), 1100, 1500)\n"
                       "ResetTimer(1, -250)\nnear('below zero', GetTimer(1), -250, 250)\n"
                       "StartTimer(2)\nWait(5)\nnear('ticks', GetTimer(2), 95, 600)\n"
                       "StartTimer(2)\nWait(1, 0)\nnear('seconds', GetTimer(2), 995, 1600)\n"
                       "StartTimer(2)\nWait(0)\nWait(-5, 1)\nnear('none', GetTimer(2), 0, 250)\n");
  // The label may have two words, as 'below zero' does, and the measured value may be negative.
  std::regex line("(\\S+(?: \\S+)?) (\\d) (-?\\d+)");
  int lines = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it, ++lines)
    EXPECT_EQ((*it)[2], "1") << (*it)[1] << " measured " << (*it)[3];
  // The iterator passes over text that does not match, so the count makes sure that all ten
  // measurements were checked.
  EXPECT_EQ(lines, 10) << out;
}

TEST_F(SystemTime, TimerObjects)
{
  // The timer made with Nil is known by its handle alone, and once stopped it no longer counts
  // among the objects. The other two are listed in the order they were started, 4 before 2.
  EXPECT_EQ(ok("local h = StartTimer(Nil)\n"
               "DebugPrint(GetObjectType(h), GetObjectType(5), GetTimer(h) >= 0)\n"
               "StopTimer(h)\n"
               "StartTimer(4)\nStartTimer(2)\nlocal ids, n = GetObjects(53)\nDebugPrint(ids[0], ids[1], n, HaveObject(53, 4), HaveObject(53, 3))\n"),
            "53 -1 1\n4 2 2 1 0\n");
  EXPECT_EQ(error("local h = StartTimer(Nil)\nStopTimer(h)\nStopTimer(h)"), message(ERR_FINDARRAY));
  EXPECT_EQ(error("GetTimer(12)"), "Could not find timer 12!");
  // A paused timer would never reach 10, so the wait is refused instead of hanging.
  EXPECT_EQ(error("StartTimer(1)\nPauseTimer(1)\nWaitTimer(1, 10)"), message(ERR_WRONGUSAGE));
}

TEST_F(SystemTime, ObjectDataOfTimers)
{
  // Item names ignore case. Copying with a last argument of 0 keeps an item the target already
  // has, so 'mine' stays and just the list is added, as the same table and not a copy. Without
  // that argument the 5 replaces 'mine'. Clearing with a name removes one item, without a name the
  // rest. Starting timer 1 again drops its data.
  EXPECT_EQ(ok("StartTimer(1)\nStartTimer(2)\n"
               "SetObjectData(53, 1, 'a', 5)\nSetObjectData(53, 1, 'List', {7, 8})\n"
               "DebugPrint(GetObjectData(53, 1, 'A'), GetObjectData(53, 1, 'list')[1], HaveObjectData(53, 1, 'a'), HaveObjectData(53, 2, 'a'))\n"
               "SetObjectData(53, 2, 'a', 'mine')\nCopyObjectData(53, 1, 53, 2, 0)\n"
               "DebugPrint(GetObjectData(53, 2, 'a'), GetObjectData(53, 2, 'list') == GetObjectData(53, 1, 'list'))\n"
               "CopyObjectData(53, 1, 53, 2)\nDebugPrint(GetObjectData(53, 2, 'a'))\n"
               "ClearObjectData(53, 2, 'A')\nDebugPrint(HaveObjectData(53, 2, 'a'), HaveObjectData(53, 2, 'list'))\n"
               "ClearObjectData(53, 2)\nDebugPrint(HaveObjectData(53, 2, 'list'))\n"
               "StartTimer(1)\nDebugPrint(HaveObjectData(53, 1, 'a'))\n"),
            "5 8 1 0\nmine 1\n5\n0 1\n0\n0\n");
  struct Case {
    const char* source;
    std::string reported;
  } cases[] = {
      {"SetObjectData(53, 9, 'a', 1)", message(ERR_FINDARRAY)},
      {"StartTimer(1)\nSetObjectData(53, 1, '', 1)", message(ERR_WRONGUSAGE)},
      {"StartTimer(1)\nHaveObjectData(53, 1, '')", message(ERR_WRONGUSAGE)},
      {"StartTimer(1)\nGetObjectData(53, 1, 'none')", "Data item \"none\" not found in specified object!"},
      {"StartTimer(1)\nClearObjectData(53, 1, 'none')", "Data item \"none\" not found in specified object!"},
      {"SetObjectData(22, 1, 'a', 1)", message(ERR_NOLAYERS)},
  };
  // Each source starts timer 1 itself because every case runs in a new player; the first case has
  // no timer at all.
  for (const Case& c : cases) EXPECT_EQ(error(c.source), c.reported) << c.source;
}

TEST_F(SystemTime, DateTextsRead)
{
  // Days of the year count from 0, so 10 February is 31 + 9 = 40, and Saturday is 6. ParseDate
  // checks the form but not the ranges: 29 February 1900 did not exist and is counted on to day 31
  // + 28 = 59, a Thursday. CompareDates gives 1 when the first date is later, 2 when it is earlier
  // and 0 when they are equal; with 1 as third argument it takes dates without a time.
  // ValidateDate is the strict one, with the leap year rule that accepts 2000 and refuses 2100.
  EXPECT_EQ(ok("local d = ParseDate('10-Feb-2018 12:30:00')\n"
               "DebugPrint(d.mday, d.mon, d.year, d.hour, d.min, d.sec, d.wday, d.yday)\n"
               "d = ParseDate('31-dec-2016 23:59:59')\nDebugPrint(d.mon, d.wday, d.yday)\n"
               "d = ParseDate('29-Feb-1900 99:99:99')\nDebugPrint(d.mday, d.hour, d.wday, d.yday)\n"
               "DebugPrint(CompareDates('01-Jan-2018 00:00:00', '31-Dec-2017 23:59:59'),"
               " CompareDates('01-Jan-2018 00:00:00', '01-Jan-2018 00:00:01'),"
               " CompareDates('01-JAN-2018 00:00:00', '01-Jan-2018 00:00:00'),"
               " CompareDates('05-May-2010', '05-May-2010', 1), CompareDates('05-May-2010', '06-May-2009', 1))\n"
               "DebugPrint(ValidateDate('29-Feb-2019 00:00:00'), ValidateDate('29-feb-2020 10:00:00'),"
               " ValidateDate('31-Apr-2020 10:00:00'), ValidateDate('01-Jan-2020 24:00:00'),"
               " ValidateDate('01-Jan-2020 -1:00:00'), ValidateDate('29-Feb-2000 00:00:00'),"
               " ValidateDate('29-Feb-2100 00:00:00'), ValidateDate('01-Jan-3000 00:00:00'))\n"),
            "10 2 2018 12 30 0 6 40\n12 6 365\n29 99 4 59\n1 2 0 0 1\n0 1 0 0 0 1 0 0\n");
  // A wrong number of digits and an unknown month fail the form. The conversions check more than
  // ParseDate: a time before 1970, 30 February and minute 60 are refused too. Dates without a time
  // need the third argument of CompareDates, even when both lack it.
  for (const char* bad : {"ParseDate('10-Feb-2018 12:30:0')", "ParseDate('10-Fex-2018 12:30:00')",
                          "CompareDates('01-Jan-2018 00:00:00', '01-Jan-2018')",
                          "CompareDates('01-Jan-2018', '01-Jan-2018')", "ValidateDate('01-Jan-2018 00:00:001')",
                          "DateToTimestamp('31-Dec-1969 23:59:59')", "DateToTimestamp('30-Feb-2018 00:00:00')",
                          "UTCToDate('01-Jan-2018 12:60:00')"})
    EXPECT_EQ(error(bad), "Invalid date format specification!") << bad;
}

TEST_F(SystemTime, MadeDatesReadBack)
{
  // The year is filled up to four digits, so year 5 becomes 0005 and can be parsed again.
  EXPECT_EQ(ok("local function make(d, m, y) return MakeDate({mday = d, mon = m, year = y, hour = 7, min = 5, sec = 9}) end\n"
               "DebugPrint(make(3, 4, 2018))\nDebugPrint(make(29, 2, 2000))\n"
               "local old = make(1, 1, 5)\nDebugPrint(old, ParseDate(old).year, ValidateDate(old))\n"),
            "03-Apr-2018 07:05:09\n29-Feb-2000 07:05:09\n01-Jan-0005 07:05:09 5 1\n");
  EXPECT_EQ(error("MakeDate({mday = 1, mon = 13, year = 2018, hour = 0, min = 0, sec = 0})"),
            "Invalid date format specification!");
  // A missing field is a wrong call, while a field out of range, as in the case above, is an
  // invalid date.
  EXPECT_EQ(error("MakeDate({mday = 1, mon = 1, year = 2018, hour = 0, min = 0})"), message(ERR_WRONGUSAGE));
}

TEST_F(SystemTime, ConversionsInTwoZones)
{
  // TimestampToDate with 1 gives UTC, so the third line is the same in both zones; the fraction in
  // 1530460800.9 is dropped and does not round up to the next second.
  const char* source =
      "DebugPrint(DateToTimestamp('01-Jan-2018 00:00:00'), DateToTimestamp('01-Jul-2018 12:00:00'))\n"
      "DebugPrint(DateToTimestamp('01-Jan-2018 00:00:00', 1), DateToTimestamp('01-Jul-2018 12:00:00', 0))\n"
      "DebugPrint(TimestampToDate(1514764800, 1), TimestampToDate(1530460800.9, 1))\n"
      "DebugPrint(DateToUTC('01-Jul-2018 12:00:00'), UTCToDate('01-Jan-2018 05:00:00'))\n"
      "DebugPrint(GetTimeZone())\n";
  // Asking for daylight time where the zone has none moves the time an hour,
  // as the C library's conversion does.
  EXPECT_EQ(ok(source), "1514764800 1530446400\n1514761200 1530446400\n"
                        "01-Jan-2018 00:00:00 01-Jul-2018 16:00:00\n01-Jul-2018 12:00:00 01-Jan-2018 05:00:00\n0 0\n");
  // January is five hours behind, so local midnight is 1514764800 + 18000 = 1514782800. July has
  // daylight time and is four behind: 1530446400 + 14400 = 1530460800. A flag that contradicts the
  // season moves the result by 3600, back for January with 1 and forward for July with 0.
  EXPECT_EQ(ok_env(source, kEastern), "1514782800 1530460800\n1514779200 1530464400\n"
                                      "01-Jan-2018 00:00:00 01-Jul-2018 16:00:00\n01-Jul-2018 16:00:00 01-Jan-2018 00:00:00\n"
                                      "300 0\n");
  // A fixed zone two hours ahead: UTC = local + bias.
  EXPECT_EQ(ok_env("DebugPrint(GetTimeZone())\n", "TZ=XYZ-2"), "-120 0\n");
  EXPECT_EQ(error("TimestampToDate(-1, 1)"), message(ERR_INTERNAL));
  // 1e300 is far beyond what an integer time can hold, so it must end in an error before any
  // conversion.
  EXPECT_EQ(error("TimestampToDate(1e300, 1)"), message(ERR_INTERNAL));
}

// Now: the local date text, the timestamps and the date numbers agree.
TEST_F(SystemTime, TheCurrentDate)
{
  // The clock runs on between the calls and the texts carry whole seconds, so a difference below
  // two seconds is accepted. In a zone hours away from UTC, a mix-up of local time and UTC would
  // miss that by far. GetTimestamp without an argument is a small number, under 60 here, and
  // TimestampToDate without one turns it back into the present local date.
  std::string out = ok_env("local now = GetTimestamp(1)\n"
                           "local back = DateToTimestamp(GetDate(1))\n"
                           "DebugPrint(back - now > -2, back - now < 2)\n"
                           "local rel = GetTimestamp()\nDebugPrint(rel >= 0, rel < 60)\n"
                           "local t = DateToTimestamp(TimestampToDate(rel))\nDebugPrint(t - now > -2, t - now < 2)\n"
                           "local d = ParseDate(GetDate(1))\n"
                           "DebugPrint(GetDateNum(0) == d.year, GetDateNum(1) == d.mon, GetDateNum(2) == d.mday, GetDateNum(9))\n"
                           "DebugPrint(GetDate(0), GetWeekday(), GetTime(), GetTime(1), GetDateNum(3))\n",
                           kEastern);
  EXPECT_TRUE(std::regex_match(out, std::regex("1 1\n1 1\n1 1\n1 1 1 0\n\\d\\d/\\d\\d/\\d\\d "
                                               "(Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day \\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d \\d+\n")))
      << out;
  EXPECT_EQ(error("GetDate(3)"), message(ERR_WRONGUSAGE));
}

// The short date and the weekday follow the user's LC_TIME; a German locale
// is compiled into the test folder for it.
TEST_F(SystemTime, NativeDateAndWeekdayFollowTheLocale)
{
  // The locale is made in the test folder and found through LOCPATH, so the system needs no German
  // locale installed.
  std::string locales = (dir_ / "locales").string();
  std::filesystem::create_directories(locales);
  // localedef ends with 1 when it gave warnings but still wrote the locale, so just higher values
  // skip the test; a shell that cannot find the program returns 127.
  if (run("localedef -i de_DE -f UTF-8 " + pm_test::quote(locales + "/de_DE.UTF-8")).status > 1)
    GTEST_SKIP() << "localedef cannot make a German locale here";
  // The C library's search of LOCPATH leaks its list of folders: not ours to report.
  std::string out = ok_env("DebugPrint(GetDate(0), GetWeekday())\n", "LOCPATH=" + pm_test::quote(locales) +
                                                                        " LC_ALL=de_DE.UTF-8 ASAN_OPTIONS=exitcode=99:detect_leaks=0");
  // The German form has dots and a year of four digits, unlike the slashes and two digits expected
  // without a locale in the test above.
  EXPECT_TRUE(std::regex_match(out, std::regex("\\d\\d\\.\\d\\d\\.\\d{4} "
                                               "(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag)\n")))
      << out;
}

}  // namespace
