// The bounded UTF-16 formatter: results, cuts between surrogate pairs, the
// text modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "base/text_encoding.h"
#include "platform/wide_format.h"

namespace {
struct ModeGuard {
  explicit ModeGuard(int mode) { set_text_mode(mode); }
  ~ModeGuard() { set_text_mode(TEXTMODE_UTF8); }
};
}  // namespace

TEST(WideSprintf, FormatsAndCutsBetweenPairs) {
  ModeGuard mode(TEXTMODE_UTF8);
  struct Case {
    const char* name;
    size_t units;
    const char* arg;
    int result;                 // written, or the whole length when cut
    std::u16string expected;    // what the buffer holds
  };
  const Case cases[] = {
      {"fits", 16, "ok", 7, u"[ok] 42"},
      {"exact fit", 8, "ok", 7, u"[ok] 42"},
      {"cut plain", 4, "ok", 7, u"[ok"},
      {"pair fits", 16, "\xF0\x9F\x98\x80", 7, u"[\U0001F600] 42"},
      // "[" and a pair need 3 units and the terminator 1: a buffer of 3
      // keeps "[" alone instead of half a pair.
      {"pair not cut", 3, "\xF0\x9F\x98\x80", 7, u"["},
      {"pair just fits", 4, "\xF0\x9F\x98\x80", 7, u"[\U0001F600"},
      {"Latin-1 character", 16, "\xC3\xBC", 6, u"[\u00FC] 42"},
  };
  for (const Case& c : cases) {
    char16_t buf[16];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(wide_sprintf(buf, c.units, "[%s] %d", c.arg, 42), c.result) << c.name;
    EXPECT_EQ(std::u16string(buf), c.expected) << c.name;
  }
  char16_t none[1] = {u'#'};
  EXPECT_EQ(wide_sprintf(none, 0, "%s", "abc"), 3);
  EXPECT_EQ(none[0], u'#');  // a buffer of 0 units is never written
  char16_t buf[8];
  EXPECT_EQ(wide_sprintf(buf, 8, "%s", "\xC3"), -1);  // not UTF-8
  EXPECT_EQ(buf[0], 0);
}

TEST(WideSprintf, InLatin1Mode) {
  ModeGuard mode(TEXTMODE_LATIN1);
  char16_t buf[8];
  EXPECT_EQ(wide_sprintf(buf, 8, "%s!", "\xFC\xDF"), 3);
  EXPECT_EQ(std::u16string(buf), u"\u00FC\u00DF!");
}
