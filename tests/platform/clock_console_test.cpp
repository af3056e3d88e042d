/*
 * Tests the platform layer's clock, date texts, debug output, line input and headless detection.
 * Several of these work on process-wide state: the soft timer, the text mode, the debug output,
 * stdin and environment variables. The tests therefore switch the text mode and the timer back
 * after use, and a capture of stdout or stderr has to start before the output it is to catch.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "base/text_encoding.h"
#include "platform/platform.h"
#include "support/temp_path.h"

TEST(Clock, AnchoredToCalendarAndMonotonic) {
  clock_init();
  TimeValue a, b;
  current_time_sec_usec(&a);
  double now = unix_time_seconds();
  EXPECT_NEAR(a.seconds + a.microseconds / 1e6, now, 2.0);
  EXPECT_NEAR(now, static_cast<double>(std::time(nullptr)), 2.0);
  EXPECT_LT(a.microseconds, 1000000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  current_time_sec_usec(&b);
  EXPECT_EQ(timeval_cmp(&b, &a), 1);
  TimeValue d = b;
  // timeval_sub() subtracts in place. The sleep lasts at least 20 ms; the limit of 15000 leaves
  // room for a coarse clock.
  timeval_sub(&d, &a);
  EXPECT_EQ(d.seconds, 0u);
  EXPECT_GE(d.microseconds, 15000u);
}

TEST(Clock, SoftTimerCountsFromSystemStart) {
  clock_set_soft_timer(1);
  TimeValue t;
  current_time_sec_usec(&t);
  // Switched back before the checks, so the mode does not leak into other tests and
  // unix_time_seconds() below is called in normal mode.
  clock_set_soft_timer(0);
  EXPECT_LT(static_cast<double>(t.seconds), unix_time_seconds() - 1e6);  // far from 1970-based time
  EXPECT_EQ(t.microseconds % 1000, 0u);                                 // millisecond resolution
}

TEST(Clock, DateTimeTexts) {
  char date[64], time_text[64];
  format_date_time(1, date, sizeof date, time_text, sizeof time_text);
  EXPECT_TRUE(std::regex_match(date, std::regex("\\d\\d-\\d\\d-\\d{4}"))) << date;
  EXPECT_TRUE(std::regex_match(time_text, std::regex("\\d\\d:\\d\\d:\\d\\d"))) << time_text;
  format_date_time(4, date, sizeof date, time_text, sizeof time_text);
  EXPECT_TRUE(std::regex_match(date, std::regex("\\d\\d-\\d\\d-\\d{4}"))) << date;
  // Kinds 0 and 3 follow the user's LC_TIME (the player tests pin it).
  format_date_time(0, date, sizeof date, nullptr, 0);
  EXPECT_TRUE(std::regex_search(date, std::regex("\\d"))) << date;
  format_date_time(2, date, sizeof date, nullptr, 0);
  EXPECT_TRUE(std::regex_match(date, std::regex("\\d\\d:\\d\\d:\\d\\d"))) << date;
  format_date_time(3, date, sizeof date, nullptr, 0);
  EXPECT_GT(std::string(date).size(), 1u) << date;
  // Four bytes hold three characters and the terminating zero, so a longer date is cut, not
  // written past the end.
  char tiny[4];
  format_date_time(1, tiny, sizeof tiny, nullptr, 0);
  EXPECT_EQ(std::string(tiny).size(), 3u);
  int daylight = -1;
  int bias = timezone_bias(&daylight);
  EXPECT_TRUE(daylight == 0 || daylight == 1);
  EXPECT_LE(bias < 0 ? -bias : bias, 14 * 60);
}

TEST(Console, BoundedSprintf) {
  char buf[4];
  // As with snprintf, the result is the full length, 5, while the 4-byte buffer gets three
  // characters and the zero.
  EXPECT_EQ(bounded_sprintf(buf, sizeof buf, "%s", "hello"), 5);
  EXPECT_STREQ(buf, "hel");
  EXPECT_EQ(bounded_sprintf(buf, sizeof buf, "%d", 12), 2);
  EXPECT_STREQ(buf, "12");
  EXPECT_EQ(bounded_sprintf(nullptr, 0, "%s", "abc"), 3);
}

namespace {
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(Console, DebugFileGetsBytesAsTheyAre) {
  std::string path = private_temp_path("pm_debug_device.txt");
  set_debug_output(("::file" + path).c_str());
  EXPECT_TRUE(debug_output_is_file());
  set_text_mode(TEXTMODE_LATIN1);
  // The file gets the Latin-1 bytes FC and DF unconverted, unlike the console in the next test.
  // The literal is split before the e, which would otherwise be read as part of the hex escape.
  debug_print("Gr\xFC\xDF" "e %d\n", 3);
  set_text_mode(TEXTMODE_UTF8);
  std::string big(5000, 'b');
  debug_print("%s", big.c_str());  // longer than the 2048-byte buffer
  // Read before the close, so the text must have reached the file by then.
  EXPECT_EQ(read_file(path), "Gr\xFC\xDF" "e 3\n" + big);
  debug_output_close();
  EXPECT_FALSE(debug_output_is_file());
  std::remove(path.c_str());
}

TEST(Console, ConsoleGetsUtf8InLatin1Mode) {
  set_debug_output("::hwnd1234");  // no window link here: the console serves
  EXPECT_FALSE(debug_output_is_file());
  testing::internal::CaptureStdout();
  set_text_mode(TEXTMODE_LATIN1);
  debug_print("Gr\xFC\xDF" "e");
  set_text_mode(TEXTMODE_UTF8);
  debug_print(" \xE2\x82\xAC");
  debug_flush_stdout();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
}

TEST(Console, BadDebugFileFallsBackToConsole) {
  set_debug_output("::file/nonexistent-dir/x/y.txt");
  EXPECT_FALSE(debug_output_is_file());
  testing::internal::CaptureStdout();
  debug_print("here");
  debug_flush_stdout();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "here");
}

TEST(Console, PromptReadsOneLine) {
  std::string path = private_temp_path("pm_prompt.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << "first line\r\nGr\xC3\xBC\xC3\x9F" "e\nabcdefgh\n";
  }
  // Replaces stdin for the whole process. The block above has closed the writer by then, so its
  // text is in the file.
  ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
  char buf[64];
  EXPECT_EQ(debug_prompt(buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "first line");
  set_text_mode(TEXTMODE_LATIN1);
  EXPECT_EQ(debug_prompt(buf, sizeof buf), 1);
  set_text_mode(TEXTMODE_UTF8);
  EXPECT_STREQ(buf, "Gr\xFC\xDF" "e");
  char small[4];
  // The line abcdefgh is cut to three characters and its rest thrown away: the next prompt meets
  // the end of input and returns 0.
  EXPECT_EQ(debug_prompt(small, sizeof small), 1);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(debug_prompt(buf, sizeof buf), 0);
  std::remove(path.c_str());
}

TEST(Headless, DetectsMissingWindowSystem) {
  unsetenv("CI");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("DISPLAY");
  EXPECT_EQ(platform_headless(), 1);
  setenv("DISPLAY", ":0", 1);
  EXPECT_EQ(platform_headless(), 0);
  // CI wins over a display that is set.
  setenv("CI", "1", 1);
  EXPECT_EQ(platform_headless(), 1);
  unsetenv("CI");
  testing::internal::CaptureStderr();
  headless_requester("PantomimePlayer", "Text of the requester");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Text of the requester\n");
}
