// The wildcard matcher and the date text, case by case.
#include <gtest/gtest.h>

#include <string>

#include "base/text_encoding.h"
#include "stdlib/date_text.h"
#include "base/wildcard.h"

namespace {

// Runs the wildcard matcher over pairs of pattern list and name, then takes date texts through
// parsing and formatting. The matcher depends on a text mode set outside its arguments, so the
// same two bytes count as one character or as two; the test that changes the mode puts it back.
// The date test checks each field of an accepted text and then writes the fields out again.
TEST(Wildcard, MatchesWholeNames)
{
  // A pattern has to cover the whole name, and one match in the ';' list is enough; an empty entry
  // matches the empty name. In "[c-a]" the range runs backwards and does not take in 'b', yet '-'
  // matches. A ']' directly after "[" or "[!" is an ordinary member, and an unclosed set matches
  // nothing here.
  struct Case {
    const char* patterns;
    const char* name;
    int match;
  } cases[] = {
      {"*", "", 1},           {"*", "abc", 1},          {"", "", 1},             {"", "a", 0},
      {"a*c", "abbbc", 1},    {"a*c", "abbb", 0},       {"*.txt", "x.txt.bak", 0}, {"a**", "a", 1},
      {"?", "a", 1},          {"?", "", 0},             {"??", "a", 0},          {"?", "\xc3\xa4", 1},
      {"#", "7", 1},          {"#", "x", 0},            {"f##", "f12", 1},       {"f##", "f1", 0},
      {"[abc]", "b", 1},      {"[abc]", "d", 0},        {"[a-c]x", "bx", 1},     {"[c-a]", "b", 0},
      {"[c-a]", "-", 1},      {"[!a-c]", "d", 1},       {"[!a-c]", "a", 0},      {"[]]", "]", 1},
      {"[!]]", "]", 0},       {"[!]]", "x", 1},         {"[-a]", "-", 1},        {"[a-]", "-", 1},
      {"[a", "a", 0},         {"*[a", "xa", 0},         {"[", "[", 0},           {"A", "a", 0},
      {"*.doc;*.txt", "x.txt", 1}, {"*.doc;*.txt", "x.png", 0}, {";x", "", 1},   {"x;", "", 1},
      {"*a*b*c", "xaxbxc", 1}, {"*a*b*c", "xaxcxb", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcard_match_list(c.patterns, c.name), c.match) << c.patterns << " / " << c.name;
}

TEST(Wildcard, LongListsAreUsedWhole)
{
  std::string list(2000, 'x');
  // The only entry that can match starts after 2001 characters, so a list cut to a shorter buffer
  // would miss "a.txt".
  list += ";*.txt";
  EXPECT_EQ(wildcard_match_list(list.c_str(), "a.txt"), 1);
  EXPECT_EQ(wildcard_match_list(list.c_str(), "a.doc"), 0);
}

TEST(Wildcard, OneCharacterIsOneByteInLatin1)
{
  set_text_mode(TEXTMODE_LATIN1);
  EXPECT_EQ(wildcard_match("?", "\xc3\xa4"), 0);
  EXPECT_EQ(wildcard_match("??", "\xc3\xa4"), 1);
  // The mode is shared by the process: left at Latin-1, the "?" case with a two-byte character
  // would fail if it ran later. The checks above are EXPECT, not ASSERT, so a failure still
  // reaches this line.
  set_text_mode(TEXTMODE_UTF8);
}

TEST(DateText, ParsesTheFixedForm)
{
  // Days run from 1 to 31, hours to 23, minutes and seconds to 59. Months are counted from 0, so
  // "Nov" is 10. One-digit days and texts without seconds are refused.
  struct Case {
    const char* text;
    bool ok;
    DateFields fields;  // second, minute, hour, day, month, year
  } cases[] = {
      {"04-Nov-2002 10:30:00", true, {0, 30, 10, 4, 10, 2002}},
      {"31-dec-1999 23:59:59", true, {59, 59, 23, 31, 11, 1999}},
      {"01-JAN-2000 00:00:00", true, {0, 0, 0, 1, 0, 2000}},
      {"00-Nov-2002 10:30:00", false, {}},
      {"32-Nov-2002 10:30:00", false, {}},
      {"04-Nov-2002 24:30:00", false, {}},
      {"04-Nov-2002 10:60:00", false, {}},
      {"04-Nov-2002 10:30:60", false, {}},
      {"04-Nox-2002 10:30:00", false, {}},
      {"04/Nov/2002 10:30:00", false, {}},
      {"04-Nov-2002 10.30.00", false, {}},
      {"4-Nov-2002 10:30:00", false, {}},
      {"04-Nov-2002 10:30", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // No accepted text yields -1, so a field the parser leaves unset is noticed.
    DateFields f{-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(date_parse_text(c.text, &f), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(f.second, c.fields.second) << c.text;
    EXPECT_EQ(f.minute, c.fields.minute) << c.text;
    EXPECT_EQ(f.hour, c.fields.hour) << c.text;
    EXPECT_EQ(f.day, c.fields.day) << c.text;
    EXPECT_EQ(f.month, c.fields.month) << c.text;
    EXPECT_EQ(f.year, c.fields.year) << c.text;
    char back[DATE_TEXT_SIZE];
    date_format_text(f, back);
    // Letter case is ignored because inputs such as "31-dec-1999" and "01-JAN-2000" are accepted,
    // while the formatter writes months in one spelling.
    EXPECT_EQ(text_compare_nocase(back, c.text), 0) << back;
  }
}

}  // namespace
