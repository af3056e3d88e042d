#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "platform/text_utf16.h"

namespace {
struct ModeGuard {
  explicit ModeGuard(int mode) { set_text_mode(mode); }
  ~ModeGuard() { set_text_mode(TEXTMODE_UTF8); }
};
}  // namespace

TEST(Utf16, Utf8RoundTrip) {
  ModeGuard mode(TEXTMODE_UTF8);
  const char* texts[] = {"", "plain", "Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80!", "\xEF\xBF\xBF"};
  for (const char* t : texts) {
    char16_t* w = to_wide_new(t);
    ASSERT_NE(w, nullptr) << t;
    EXPECT_EQ(narrow_length(w), std::strlen(t));
    char* back = to_narrow_new(w);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, t);
    mem_free(w);
    mem_free(back);
  }
  char16_t buf[8];
  size_t count = 0;
  ASSERT_EQ(to_wide_buf("\xF0\x9F\x98\x80" "a", buf, 8, &count), 1);
  EXPECT_EQ(count, 4u);  // a surrogate pair, 'a' and the terminator
  EXPECT_EQ(buf[0], 0xD83D);
  EXPECT_EQ(buf[1], 0xDE00);
  EXPECT_EQ(buf[2], u'a');
}

TEST(Utf16, InvalidUtf8Fails) {
  ModeGuard mode(TEXTMODE_UTF8);
  const char* bad[] = {"\xC0\x80", "a\xED\xA0\x80", "\xE2\x82", "\xFF", "ok\x80"};
  for (const char* t : bad) {
    EXPECT_EQ(to_wide_new(t), nullptr) << testing::PrintToString(std::string(t));
    char16_t buf[16];
    size_t count = 99;
    EXPECT_EQ(to_wide_buf(t, buf, 16, &count), 0);
    EXPECT_EQ(count, 0u);
  }
  // The forced form reads UTF-8 even in Latin-1 mode.
  ModeGuard latin(TEXTMODE_LATIN1);
  EXPECT_EQ(to_wide_new_forced("\xC0\x80", 1), nullptr);
  char16_t* w = to_wide_new("\xC0\x80");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0], 0xC0);
  mem_free(w);
}

TEST(Utf16, Latin1Mode) {
  ModeGuard mode(TEXTMODE_LATIN1);
  char16_t* w = to_wide_new("Gr\xFC\xDF" "e");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[2], 0xFC);
  EXPECT_EQ(narrow_length(w), 5u);
  char* back = to_narrow_new(w);
  EXPECT_STREQ(back, "Gr\xFC\xDF" "e");
  mem_free(w);
  mem_free(back);
  const char16_t euro[] = {u'\u20AC', u'x', 0};
  char out[8];
  to_narrow_buf(euro, out, sizeof out);
  EXPECT_STREQ(out, "?x");
  EXPECT_EQ(wide_to_latin1_n(euro, out, 1, sizeof out), 1u);
  EXPECT_STREQ(out, "?");
  size_t count = 0;
  char16_t buf[4];
  EXPECT_EQ(to_wide_buf("abcdef", buf, 4, &count), 1);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::u16string(buf), u"abc");
}

TEST(Utf16, BuffersAreCutAtWholeCharacters) {
  ModeGuard mode(TEXTMODE_UTF8);
  char16_t wbuf[3];
  size_t count = 0;
  // A surrogate pair never loses its second half: "a" + U+1F600 into 3 units.
  EXPECT_EQ(to_wide_buf("a\xF0\x9F\x98\x80", wbuf, 3, &count), 1);
  EXPECT_EQ(std::u16string(wbuf), u"a");
  const char16_t wide[] = {u'a', u'\u20AC', 0};
  char nbuf[4];
  to_narrow_buf(wide, nbuf, sizeof nbuf);  // the euro needs 3 bytes, 2 are left
  EXPECT_STREQ(nbuf, "a");
  char one[1] = {'x'};
  to_narrow_buf(wide, one, 1);
  EXPECT_EQ(one[0], '\0');
  // Unpaired surrogates become U+FFFD.
  const char16_t lone[] = {0xD800, u'b', 0xDC00, 0};
  char* s = to_narrow_new(lone);
  EXPECT_STREQ(s, "\xEF\xBF\xBD" "b" "\xEF\xBF\xBD");
  mem_free(s);
}

TEST(Utf16, CompareText) {
  EXPECT_EQ(compare_text_locale("abc", "ABC", 0), 0);
  EXPECT_EQ(compare_text_locale("abc", "ABC", 1), 1);
  EXPECT_EQ(compare_text_locale("\xC3\xA9", "\xC3\x89", 0), 0);
  EXPECT_EQ(compare_text_locale("a", "b", 1), -1);
  EXPECT_EQ(compare_text_locale("ab", "a", 1), 1);
  EXPECT_EQ(compare_text_locale("\xFF", "a", 1), 1);  // no UTF-8: byte order
}

// The collation is the user's, read once per process from the environment:
// each case runs in a fresh child (the threadsafe death-test style runs the
// test program again), which builds the English collation with localedef in
// a private folder first, so no locale needs to be installed on the system.
// The child prints the orders of a few pairs and exits with 0.
void print_orders(const char* collate) {
  std::string folder = "/tmp/pm_locales_XXXXXX";
  if (!mkdtemp(folder.data())) std::_Exit(2);
  std::string made = "localedef -i en_US -f UTF-8 '" + folder + "/en_US.UTF-8' >/dev/null 2>&1";
  if (std::strcmp(collate, "C") != 0 && std::system(made.c_str()) != 0) {
    std::fprintf(stderr, "localedef needs the Debian package locales\n");
    std::_Exit(3);
  }
  setenv("LOCPATH", folder.c_str(), 1);
  unsetenv("LC_ALL");
  setenv("LC_COLLATE", collate, 1);
  std::string out;
  const char* pairs[][2] = {{"a", "B"}, {"\xC3\xA9", "f"}, {"\xFF", "a"}, {"a", "\xFF"}, {"x", "x"}};
  for (auto& p : pairs) out += std::to_string(compare_text_locale(p[0], p[1], 1)) + " ";
  out += std::to_string(compare_text_locale("A", "a", 0));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::fprintf(stderr, "orders: %s.\n", out.c_str());
  std::_Exit(0);
}

TEST(CollationDeathTest, UsersCollationAndByteOrderForBrokenTexts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // English: letters before case, accents beside their letter.
  EXPECT_EXIT(print_orders("en_US.UTF-8"), testing::ExitedWithCode(0), "orders: -1 -1 1 -1 0 0\\.");
  // The C collation is code-point order; texts that are no UTF-8 always go by bytes.
  EXPECT_EXIT(print_orders("C"), testing::ExitedWithCode(0), "orders: 1 1 1 -1 0 0\\.");
}
