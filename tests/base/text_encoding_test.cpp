/*
 * Checks character classes, case mapping, comparison, decoding, encoding and conversion for
 * Latin-1 and UTF-8 text, mostly with tables of inputs and expected results. Functions prefixed
 * latin1_, unicode_ or utf8_ name their encoding and are tested directly, while the char_ and
 * text_compare families and the in-place case functions follow a global text mode. Tests of that
 * second group hold a ModeGuard so the mode is right and is set back for the next test. Malformed
 * input gets as much room as good input, because decoding, counting, case changes and conversion
 * each treat broken sequences by their own rule. Strings returned by the converting functions
 * belong to the caller and go back through mem_free.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/unicode_tables.h"

namespace {

// Runs a test body in one TextMode and restores UTF-8 afterwards.
struct ModeGuard {
  // The mode is global, so the guard has to be a named local that lives to the end of the test; a
  // temporary would switch the mode back at once.
  explicit ModeGuard(int mode) { set_text_mode(mode); }
  // The earlier mode is not saved, so an inner guard would leave UTF-8 in force for the rest of an
  // outer one. As a destructor it also runs when an ASSERT leaves the test early.
  ~ModeGuard() { set_text_mode(TEXTMODE_UTF8); }
};

// Builds strings from byte values, zero included. Unlike a hex escape in a literal, a value here
// cannot swallow a following letter that happens to be a hex digit.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

}  // namespace

// ---- ISO-8859-1 ------------------------------------------------------------------
TEST(Latin1, CaseTablesKeepThornAndYDiaeresis) {
  ModeGuard mode(TEXTMODE_LATIN1);
  // Upper and lower case normally lie 32 apart (192 and 224), but 254 and 222 are not paired here.
  // 255 stays because its capital, U+0178, does not fit in a byte.
  EXPECT_EQ(char_to_upper(254), 254u);
  EXPECT_EQ(char_to_upper(255), 255u);
  EXPECT_EQ(char_to_lower(222), 222u);
  EXPECT_EQ(char_to_lower('A'), static_cast<uint32_t>('a'));
  EXPECT_EQ(char_to_lower(192), 224u);
  EXPECT_EQ(char_to_upper(253), 221u);
  EXPECT_EQ(char_to_lower(215), 215u);  // the multiplication sign has no case
  EXPECT_EQ(char_to_upper(247), 247u);
  for (int c = 0; c < 256; c++) {
    // to-upper is the inverse of to-lower wherever to-lower changes a byte.
    unsigned char l = latin1_to_lower(static_cast<unsigned char>(c));
    // Bytes that to-lower leaves alone are skipped, since they may still change under to-upper.
    if (l != c) {
      EXPECT_EQ(latin1_to_upper(l), c) << c;
    }
  }
}

TEST(Latin1, ClassTables) {
  // The classes are independent columns: 168 and 181 are lower and 166 is upper without being
  // alpha, while 215 is alpha with no case at all. A caller must not infer one class from another.
  struct Case {
    int c;
    int graph, alpha, lower, upper;
  } cases[] = {
      {32, 0, 0, 0, 0},   {33, 1, 0, 0, 0},   {'a', 1, 1, 1, 0}, {'Z', 1, 1, 0, 1}, {127, 0, 0, 0, 0},
      {160, 0, 0, 0, 0},  {161, 1, 0, 0, 0},  {168, 1, 0, 1, 0}, {166, 1, 0, 0, 1}, {215, 1, 1, 0, 0},
      {223, 1, 1, 1, 0},  {247, 1, 0, 0, 0},  {255, 1, 1, 1, 0}, {222, 1, 1, 0, 1}, {181, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    unsigned char b = static_cast<unsigned char>(c.c);
    // The expected values are 0 and 1, so a class function that returned some other nonzero value
    // would fail.
    EXPECT_EQ(latin1_isgraph(b), c.graph) << c.c;
    EXPECT_EQ(latin1_isalpha(b), c.alpha) << c.c;
    EXPECT_EQ(latin1_islower(b), c.lower) << c.c;
    EXPECT_EQ(latin1_isupper(b), c.upper) << c.c;
  }
  // The table functions above take a byte and need no mode; the char_ functions from here on do.
  ModeGuard mode(TEXTMODE_LATIN1);
  EXPECT_TRUE(char_isalnum('7'));
  EXPECT_TRUE(char_isalnum(233));
  EXPECT_FALSE(char_isalnum(178));  // superscript two is no digit here
  // U+0100 is a letter in Unicode, but a code above 255 belongs to no Latin-1 class.
  EXPECT_FALSE(char_isalpha(0x100));
}

TEST(Latin1, CompareNocaseAndInPlace) {
  ModeGuard mode(TEXTMODE_LATIN1);
  EXPECT_EQ(text_compare_nocase("Hello", "hELLO"), 0);
  EXPECT_EQ(text_compare_nocase("\xC9t\xE9", "\xE9T\xC9"), 0);  // Été
  EXPECT_LT(text_compare_nocase("abc", "abd"), 0);
  EXPECT_GT(text_compare_nocase("abc", "ab"), 0);
  // The limit of 3 ends the comparison before X meets y; with 4 they decide it.
  EXPECT_EQ(text_compare_nocase_n("abcX", "ABCy", 3), 0);
  EXPECT_NE(text_compare_nocase_n("abcX", "ABCy", 4), 0);
  EXPECT_EQ(text_compare_nocase_n("ab", "AB", 10), 0);  // stops at the terminator
  EXPECT_EQ(text_compare("b", "a", 1), 1);
  EXPECT_EQ(text_compare("\xE9", "z", 1), 1);  // unsigned byte order
  // The last argument selects case sensitivity: with 1, 'A' (65) sorts before 'a' (97); with 0
  // they are equal.
  EXPECT_EQ(text_compare("A", "a", 1), -1);
  EXPECT_EQ(text_compare("A", "a", 0), 0);
  char s[] = "Gr\xDC\xDF\xFE";
  lowercase_in_place(s);
  EXPECT_STREQ(s, "gr\xFC\xDF\xFE");
  // Works on the string just lowered. 0xDC went to 0xFC and comes back, while 0xDF and 0xFE have
  // no capital in the tables and stay through both passes.
  uppercase_in_place(s);
  EXPECT_STREQ(s, "GR\xDC\xDF\xFE");
  // One byte and its terminator are enough in Latin-1 mode; UTF-8 mode needs five, as in
  // ModeDispatch.
  char enc[2];
  EXPECT_EQ(char_encode(enc, 0xE9), 1);
  EXPECT_EQ(enc[0], '\xE9');
  EXPECT_EQ(enc[1], '\0');
}

// ---- Unicode tables ------------------------------------------------------------------
TEST(UnicodeTables, SortedDisjointAndStepped) {
  using namespace unicode_tables;
  struct Table {
    const char* name;
    const UnicodeRange* t;
    size_t n;
  } tables[] = {{"letters", letters, letters_count},  {"lower", lower, lower_count},
                {"upper", upper, upper_count},        {"control", control, control_count},
                {"digits", digits, digits_count},     {"xdigits", xdigits, xdigits_count},
                {"punct", punct, punct_count},        {"space", space, space_count},
                {"visible", visible, visible_count},  {"marks", marks, marks_count},
                {"digit_like", digit_like, digit_like_count}};
  for (const Table& tb : tables) {
    // Without this an empty table would pass, as the loop below would check nothing.
    ASSERT_GT(tb.n, 0u) << tb.name;
    for (size_t i = 0; i < tb.n; i++) {
      EXPECT_LE(tb.t[i].first, tb.t[i].last) << tb.name << " " << i;
      EXPECT_GT(tb.t[i].step, 0u) << tb.name << " " << i;
      EXPECT_LE(tb.t[i].last, 0x10FFFFu) << tb.name;
      if (i > 0) {
        // Strictly greater means the ranges ascend and never share a code, so at most one range
        // can hold a given code and a binary search can find it.
        EXPECT_GT(tb.t[i].first, tb.t[i - 1].last) << tb.name << " " << i;
      }
    }
  }
  // These two counts are fixed, so an added, lost or split range in either table shows up here.
  EXPECT_EQ(space_count, 7u);
  EXPECT_EQ(xdigits_count, 6u);
  // The case tables are checked only for order and overlap, starting at the second range because
  // each is compared with the one before it.
  const UnicodeCaseRange* cases[] = {to_lower, to_upper, fold};
  size_t counts[] = {to_lower_count, to_upper_count, fold_count};
  for (int k = 0; k < 3; k++)
    for (size_t i = 1; i < counts[k]; i++) EXPECT_GT(cases[k][i].first, cases[k][i - 1].last) << k << " " << i;
}

TEST(Unicode, Classes) {
  // Rows pick codes where the classes part: 0xB2 is alnum but neither alpha nor digit, 0x663 is a
  // digit but no hex digit, the fullwidth A at 0xFF21 is a hex digit, and 0x301 is only graph.
  // Codes above 0x10FFFF must give 0 everywhere instead of indexing past a table.
  struct Case {
    uint32_t c;
    int alpha, lower, upper, cntrl, digit, xdigit, punct, space, graph, alnum;
  } cases[] = {
      {'A', 1, 0, 1, 0, 0, 1, 0, 0, 1, 1},     {'g', 1, 1, 0, 0, 0, 0, 0, 0, 1, 1},
      {'5', 0, 0, 0, 0, 1, 1, 0, 0, 1, 1},     {' ', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {'$', 0, 0, 0, 0, 0, 0, 1, 0, 1, 0},     {0x7F, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {0xAA, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1},    {0xAD, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {0xA0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},    {0xB2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
      {0x301, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},   {0x3A9, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1},
      {0x663, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1},   {0xFF21, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1},
      {0x3000, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},  {0x4E2D, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1},
      {0x1F600, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}, {0x10FFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0x110000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode_isalpha(c.c), c.alpha) << std::hex << c.c;
    EXPECT_EQ(unicode_islower(c.c), c.lower) << std::hex << c.c;
    EXPECT_EQ(unicode_isupper(c.c), c.upper) << std::hex << c.c;
    EXPECT_EQ(unicode_iscntrl(c.c), c.cntrl) << std::hex << c.c;
    EXPECT_EQ(unicode_isdigit(c.c), c.digit) << std::hex << c.c;
    EXPECT_EQ(unicode_isxdigit(c.c), c.xdigit) << std::hex << c.c;
    EXPECT_EQ(unicode_ispunct(c.c), c.punct) << std::hex << c.c;
    EXPECT_EQ(unicode_isspace(c.c), c.space) << std::hex << c.c;
    EXPECT_EQ(unicode_isgraph(c.c), c.graph) << std::hex << c.c;
    EXPECT_EQ(unicode_isalnum(c.c), c.alnum) << std::hex << c.c;
  }
  // Print is wider than graph by the space, which has graph 0 in the table above; the tab belongs
  // to neither.
  EXPECT_TRUE(unicode_isprint(' '));
  EXPECT_FALSE(unicode_isprint('\t'));
}

TEST(Unicode, CaseMapping) {
  // Folding is a mapping of its own, not another name for lowering: 0xB5 and 0x3C2 are already
  // lower case yet fold to 0x3BC and 0x3C3. A comparison by lowering would keep the two sigmas
  // apart. Codes without a mapping, also those beyond Unicode, come back unchanged.
  struct Case {
    uint32_t c, lower, upper, folded;
  } cases[] = {
      {'A', 'a', 'A', 'a'},
      {0xB5, 0xB5, 0x39C, 0x3BC},       // micro sign
      {0x100, 0x101, 0x100, 0x101},     // on the step of an alternating run
      {0x101, 0x101, 0x100, 0x101},
      {0x130, 'i', 0x130, 0x130},       // dotted capital I: no simple folding
      {0x1E9E, 0xDF, 0x1E9E, 0xDF},     // capital sharp s
      {0x3A3, 0x3C3, 0x3A3, 0x3C3},
      {0x3C2, 0x3C2, 0x3A3, 0x3C3},     // final sigma folds to sigma
      {0x10400, 0x10428, 0x10400, 0x10428},
      {'1', '1', '1', '1'},
      {0x110000, 0x110000, 0x110000, 0x110000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode_to_lower(c.c), c.lower) << std::hex << c.c;
    EXPECT_EQ(unicode_to_upper(c.c), c.upper) << std::hex << c.c;
    EXPECT_EQ(unicode_fold(c.c), c.folded) << std::hex << c.c;
  }
}

// ---- UTF-8 ----------------------------------------------------------------------------------
TEST(Utf8, Validate) {
  // On a fault, count holds the characters passed before it: in 'a', 'b', 0xC3 0xA9, 0xC3 the last
  // byte lacks its continuation, so the text is invalid with a count of 3.
  struct Case {
    std::string text;
    int valid;
    size_t count;
  } cases[] = {
      {"", 1, 0},
      {"abc", 1, 3},
      {bytes({0xC0, 0x80}), 0, 0},              // overlong
      {bytes({0xC1, 0xBF}), 0, 0},
      {bytes({0xED, 0xA0, 0x80}), 0, 0},        // surrogate
      {bytes({0xF4, 0x90, 0x80, 0x80}), 0, 0},  // above 0x10FFFF
      {bytes({0xE2, 0x82}), 0, 0},              // truncated
      {bytes({0xF0, 0x9F, 0x98, 0x80}), 1, 1},
      {bytes({0xF4, 0x8F, 0xBF, 0xBF}), 1, 1},  // U+10FFFF
      {bytes({0xE0, 0x9F, 0x80}), 0, 0},        // overlong three bytes
      {bytes({0xF0, 0x8F, 0x80, 0x80}), 0, 0},  // overlong four bytes
      {bytes({0xF5, 0x80, 0x80, 0x80}), 0, 0},
      {bytes({0x80}), 0, 0},
      {"ab" + bytes({0xC3, 0xA9, 0xC3}), 0, 3},  // counts up to the fault
      {"a" + bytes({0xE2, 0x82, 0xAC}) + "b", 1, 3},
      {bytes({0xC3, 0x28}), 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no row expects, so a validator that forgot to write the count would be
    // caught.
    size_t count = 99;
    EXPECT_EQ(utf8_validate(c.text.data(), c.text.size(), &count), c.valid) << testing::PrintToString(c.text);
    EXPECT_EQ(count, c.count) << testing::PrintToString(c.text);
    int error = 0;
    size_t n = utf8_length_checked_n(c.text.data(), c.text.size(), &error);
    EXPECT_EQ(error, !c.valid);
    // Unlike utf8_validate, the checked length reports no partial count: the row that validates up
    // to 3 characters gives 0 here, with error set.
    EXPECT_EQ(n, c.valid ? c.count : 0u);
  }
  int error = 0;
  // The form without a length stops at the terminator: five bytes, three characters.
  EXPECT_EQ(utf8_length_checked("\xC3\xA9t\xC3\xA9", &error), 3u);
  EXPECT_EQ(error, 0);
}

// The result is the number of bytes taken. A sequence with all its announced continuation bytes
// gives its code: E2 82 AC is 2 << 12 plus 2 << 6 plus 0x2C, 0x20AC. Otherwise one byte is taken
// and returned as its own value, so a walk over broken text still moves on. Only an empty input
// takes 0 bytes. Decoding is looser than utf8_validate: five and six byte forms are accepted.
TEST(Utf8, DecodeNeverReadsPastTheEnd) {
  struct Case {
    std::vector<unsigned char> in;
    int len;
    uint32_t code;
  } cases[] = {
      {{}, 0, 0},
      {{0x41}, 1, 0x41},
      {{0xE2, 0x41}, 1, 0xE2},  // missing continuation: the lead byte alone
      {{0xC3, 0xA9}, 2, 0xE9},
      {{0xC3}, 1, 0xC3},        // cut off by the end
      {{0xE2, 0x82, 0xAC}, 3, 0x20AC},
      {{0xE2, 0x82}, 1, 0xE2},
      {{0xF0, 0x9F, 0x98, 0x80}, 4, 0x1F600},
      {{0x80}, 1, 0x80},
      {{0xBF, 0xBF}, 1, 0xBF},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, 0x200000},
      {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, 6, 0x4000000},
      {{0xFF, 0x80, 0x80, 0x80, 0x80}, 1, 0xFF},  // five continuation bytes announced, four there
  };
  for (const Case& c : cases) {
    // An exactly sized heap copy lets the sanitizer catch any over-read.
    std::vector<unsigned char> heap(c.in);
    const char* p = reinterpret_cast<const char*>(heap.data());
    // A preset value shows that the code is written for the empty input too, where it must become
    // 0.
    uint32_t code = 12345;
    EXPECT_EQ(utf8_decode(p, p + heap.size(), &code), c.len);
    EXPECT_EQ(code, c.code);
  }
}

TEST(Utf8, DecodeAtStopsAtTerminatorAndCapsTheRun) {
  std::string s = "a" + bytes({0xC3, 0xA9}) + bytes({0xE2, 0x82, 0xAC});
  // Each call moves pos past the character it read: 0, 1, 3, 6.
  size_t pos = 0;
  EXPECT_EQ(utf8_decode_at(s.c_str(), &pos), 'a');
  EXPECT_EQ(utf8_decode_at(s.c_str(), &pos), 0xE9u);
  EXPECT_EQ(utf8_decode_at(s.c_str(), &pos), 0x20ACu);
  EXPECT_EQ(pos, s.size());
  // At the terminator the result is 0 and pos stays, so a loop that calls once more does not run
  // off the string.
  EXPECT_EQ(utf8_decode_at(s.c_str(), &pos), 0u);
  EXPECT_EQ(pos, s.size());
  // A lead byte followed by many continuation bytes: at most five are taken.
  std::string run = bytes({0xC3}) + std::string(9, '\x80');
  pos = 0;
  utf8_decode_at(run.c_str(), &pos);
  // The lead byte and five of the nine continuation bytes; the other four are left for the next
  // call.
  EXPECT_EQ(pos, 6u);
}

TEST(Utf8, EncodeAndCounting) {
  struct Case {
    uint32_t code;
    std::string enc;
  } cases[] = {
      {0x41, "A"},
      {0xE9, bytes({0xC3, 0xA9})},
      {0x20AC, bytes({0xE2, 0x82, 0xAC})},
      {0x1F600, bytes({0xF0, 0x9F, 0x98, 0x80})},
      {0x10FFFF, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
      {0x110000, ""},
  };
  for (const Case& c : cases) {
    // Four bytes is the longest encoding, plus the terminator. The x filling makes the string
    // comparison fail if no terminator is written.
    char buf[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(utf8_encode(buf, c.code), static_cast<int>(c.enc.size()));
    EXPECT_EQ(std::string(buf), c.enc);
    uint32_t back;
    // A code above 0x10FFFF encodes to 0 bytes and an empty string, which leaves nothing to decode
    // back.
    if (!c.enc.empty()) {
      EXPECT_EQ(utf8_decode(buf, buf + c.enc.size(), &back), static_cast<int>(c.enc.size()));
      EXPECT_EQ(back, c.code);
    }
  }
  // Characters of 1, 2, 4 and 1 bytes, so they start at offsets 0, 1, 3 and 7 of 8.
  std::string s = "a" + bytes({0xC3, 0xA9}) + bytes({0xF0, 0x9F, 0x98, 0x80}) + "z";
  EXPECT_EQ(utf8_char_count(s.c_str(), s.size()), 4u);
  EXPECT_EQ(utf8_char_count_range(s.c_str(), s.c_str() + s.size()), 4u);
  EXPECT_EQ(utf8_offset_of_char(s.c_str(), 0), 0u);
  EXPECT_EQ(utf8_offset_of_char(s.c_str(), 2), 3u);
  EXPECT_EQ(utf8_offset_of_char(s.c_str(), 3), 7u);
  // An index past the last character gives the offset of the terminator, not an error.
  EXPECT_EQ(utf8_offset_of_char(s.c_str(), 99), s.size());
  const char* p = s.c_str();
  EXPECT_EQ(utf8_next(p + 1), p + 3);
  EXPECT_EQ(utf8_prev(p, p + 7), p + 3);
  EXPECT_EQ(utf8_prev(p, p + 3), p + 1);
  // Stepping back from the start stays there, which is why the start is passed along.
  EXPECT_EQ(utf8_prev(p, p), p);
  // Any byte starts a character that takes at most three continuation bytes
  // after it: [80 80] [C3 80 80 80] [80].
  std::string junk = bytes({0x80, 0x80}) + bytes({0xC3}) + std::string(5, '\x80');
  // Counting allows three continuation bytes where utf8_decode_at takes up to five, so the two can
  // divide malformed text differently.
  EXPECT_EQ(utf8_char_count(junk.c_str(), junk.size()), 3u);
}

TEST(Utf8, CompareNocase) {
  ModeGuard mode(TEXTMODE_UTF8);
  std::string micro = bytes({0xC2, 0xB5}), mu = bytes({0xCE, 0xBC});
  // The micro sign and the Greek mu are different characters with different bytes; they match
  // because both fold to 0x3BC.
  EXPECT_EQ(utf8_compare_nocase(micro.c_str(), mu.c_str()), 0);
  EXPECT_EQ(text_compare_nocase("DisplayBrush", "displaybrush"), 0);
  EXPECT_EQ(text_compare_nocase("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"), 0);
  EXPECT_EQ(utf8_compare_nocase("ab", "abc"), -1);
  EXPECT_EQ(utf8_compare_nocase("abc", "AB"), 1);
  EXPECT_EQ(utf8_compare_nocase("b", "A"), 1);
  const char* same = "x";
  EXPECT_EQ(utf8_compare_nocase(same, same), 0);
  EXPECT_EQ(utf8_compare_nocase_n("abcX", "ABCY", 3), 0);
  // The limit is not reached: "ab" ends first, and the shorter text sorts before the longer.
  EXPECT_EQ(utf8_compare_nocase_n("ab", "ABC", 3), -1);
  EXPECT_EQ(utf8_compare_nocase_len("a\0b", "A\0B", 3), 0);
  // By bytes 'B' (66) would come before 'a' (97); without case a comes before b.
  EXPECT_EQ(text_compare("a", "B", 0), -1);
  EXPECT_EQ(text_compare("A", "a", 0), 0);
  EXPECT_NE(text_compare("A", "a", 1), 0);
  EXPECT_EQ(text_compare("\xFF", "a", 0), 1);  // no UTF-8: byte order decides
}

TEST(Utf8, CaseInPlaceKeepsTheLength) {
  ModeGuard mode(TEXTMODE_UTF8);
  // The text is changed in its own buffer, so a mapping whose result has another encoded length is
  // not applied. In the row with the stray 0x80, that byte makes 'b' part of a malformed
  // character, so 'b' is not raised to 'B'.
  struct Case {
    std::string in, lower, upper;
  } cases[] = {
      {"Hello", "hello", "HELLO"},
      {bytes({0xC3, 0x89}) + "t" + bytes({0xC3, 0xA9}), bytes({0xC3, 0xA9}) + "t" + bytes({0xC3, 0xA9}),
       bytes({0xC3, 0x89}) + "T" + bytes({0xC3, 0x89})},
      // Capital dotted I lowers to 'i' (1 byte instead of 2): left as it is.
      {bytes({0xC4, 0xB0}) + "X", bytes({0xC4, 0xB0}) + "x", bytes({0xC4, 0xB0}) + "X"},
      // Capital sharp s (3 bytes) lowers to a 2-byte character: left as it is.
      {bytes({0xE1, 0xBA, 0x9E}), bytes({0xE1, 0xBA, 0x9E}), bytes({0xE1, 0xBA, 0x9E})},
      // Malformed bytes are never widened or shortened.
      // A lone lead byte stays; a stray continuation byte joins the character before it.
      {bytes({0xC3}) + "Ab" + bytes({0x80}), bytes({0xC3}) + "ab" + bytes({0x80}), bytes({0xC3}) + "Ab" + bytes({0x80})},
      {bytes({0xC1, 0x81}), bytes({0xC1, 0x81}), bytes({0xC1, 0x81})},  // overlong 'A'
  };
  for (const Case& c : cases) {
    std::string l = c.in, u = c.in;
    // Writing through data() is sound only because the length never changes; the string's own size
    // would otherwise be wrong.
    lowercase_in_place(l.data());
    uppercase_in_place(u.data());
    EXPECT_EQ(l, c.lower) << testing::PrintToString(c.in);
    EXPECT_EQ(u, c.upper) << testing::PrintToString(c.in);
  }
}

// ---- Conversions ----------------------------------------------------------------------------
TEST(Conversion, Latin1RoundTripOfEveryByte) {
  std::string all;
  // Starts at 1, because a zero byte would end the string.
  for (int c = 1; c < 256; c++) all += static_cast<char>(c);
  char* utf8 = latin1_to_utf8_dup(all.c_str());
  ASSERT_NE(utf8, nullptr);
  // Bytes 1 to 127 stay single and the 128 from 0x80 up take two each, 383 in all.
  EXPECT_EQ(std::strlen(utf8), 127u + 2 * 128u);
  EXPECT_TRUE(utf8_validate(utf8, std::strlen(utf8), nullptr));
  char* back = utf8_to_latin1_dup(utf8);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), all);
  // Both copies were allocated by the conversion and are the caller's to free.
  mem_free(utf8);
  mem_free(back);
}

TEST(Conversion, Utf8ToLatin1) {
  // One '?' stands for a whole character that Latin-1 lacks, not for each of its bytes: the four
  // bytes of U+1F600 give a single one.
  struct Case {
    std::string in, out;
  } cases[] = {
      {bytes({0xC2, 0xA9}), bytes({0xA9})},
      {bytes({0xE2, 0x82, 0xAC}), "?"},
      {"a" + bytes({0xF0, 0x9F, 0x98, 0x80}) + "b", "a?b"},
      {bytes({0xC3}), "?"},         // lead byte at the end
      {bytes({0xC3, 0x41}), "?A"},  // no continuation byte
      {bytes({0x80, 0x80}), "?"},   // a stray continuation with the one after it
      {"", ""},
  };
  for (const Case& c : cases) {
    // The result is never longer than the input, so the input size plus a terminator is enough
    // room.
    std::vector<char> out(c.in.size() + 1);
    size_t n = utf8_to_latin1(c.in.data(), out.data(), c.in.size(), nullptr);
    EXPECT_EQ(std::string(out.data(), n), c.out) << testing::PrintToString(c.in);
  }
  // The length bounds the walk: a 0xC3 at the last counted byte is not paired
  // with a continuation byte beyond it.
  std::string cut = bytes({0x41, 0xC3, 0xA9});
  char out[4];
  EXPECT_EQ(utf8_to_latin1(cut.data(), out, 2, nullptr), 2u);
  EXPECT_STREQ(out, "A?");
}

TEST(Conversion, PositionFollowsTheWalk) {
  std::string in = bytes({0xC3, 0xA9}) + "x" + bytes({0xE2, 0x82, 0xAC}) + "y";
  // The last argument goes in as a pointer into the input and comes out as the matching pointer
  // into the output. 'y' is at 2 + 1 + 3 = 6 before and at 3 after, since each character has
  // become one byte.
  const char* pos = in.c_str() + 6;  // at 'y'
  char out[16];
  utf8_to_latin1(in.c_str(), out, in.size(), &pos);
  EXPECT_EQ(pos, out + 3);
  EXPECT_EQ(*pos, 'y');
  // Has to be set again, as the first call left it pointing into out.
  pos = in.c_str() + in.size();  // at the end
  utf8_to_latin1(in.c_str(), out, in.size(), &pos);
  EXPECT_EQ(pos, out + 4);
}

TEST(Conversion, ConvertEncodingPairs) {
  // NULL means nothing was converted, for equal encodings as well as for the number 2, so the
  // caller goes on with its own text and has nothing to free.
  EXPECT_EQ(text_convert_encoding("abc", 1, 1), nullptr);
  EXPECT_EQ(text_convert_encoding("abc", 0, 0), nullptr);
  EXPECT_EQ(text_convert_encoding("abc", 2, 1), nullptr);
  // Source encoding first, then target: 1 is UTF-8 and 0 is Latin-1. The literal is split because
  // the hex escape would otherwise take the 'e' as another digit.
  char* a = text_convert_encoding("Gr\xC3\xBC\xC3\x9F" "e", 1, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, "Gr\xFC\xDF" "e");
  char* b = text_convert_encoding(a, 0, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b, "Gr\xC3\xBC\xC3\x9F" "e");
  mem_free(a);
  mem_free(b);
}

TEST(ModeDispatch, Utf8Branch) {
  ModeGuard mode(TEXTMODE_UTF8);
  EXPECT_EQ(char_to_upper(0xE9), 0xC9u);
  EXPECT_EQ(char_to_lower(0x3A9), 0x3C9u);
  EXPECT_TRUE(char_isalpha(0x4E2D));
  // The same code, 178, is not alnum in Latin-1 mode; the answer depends on the mode.
  EXPECT_TRUE(char_isalnum(0xB2));
  EXPECT_FALSE(char_isgraph(' '));
  char enc[5];
  EXPECT_EQ(char_encode(enc, 0x20AC), 3);
  EXPECT_STREQ(enc, "\xE2\x82\xAC");
}
