// WriteTable, ReadTable, WriteFunction and ReadFunction through the real
// player: the exact bytes of each form, the Base64 text checked with
// coreutils, round trips, and the errors of bad input.
#include <cstdio>
#include <cstring>
#include <string>

#include "e2e/dos_test_support.h"

namespace {


using dos_test::message;

// The tests compare files with bytes built here by be_double and be32, or decoded by an outside
// tool, so a mistake shared by the player's writer and reader does not pass as a good round trip.
class DosSerial : public dos_test::DosTest {
 protected:
  // Decodes Base64 text with coreutils.
  std::string coreutils_decode(const std::string& text)
  {
    // The text must be free of carriage returns: base64 -d skips newlines but fails on other
    // characters outside the alphabet, which the status check reports.
    put("b64.txt", text);
    pm_test::RunResult r = run("base64 -d b64.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
};

// Gives the eight bytes of a double with the highest first: 0.5 becomes 3F E0 and six zeros.
// Reversing the bytes in memory gives this order on a little-endian host only.
std::string be_double(double d)
{
  unsigned char b[8];
  std::memcpy(b, &d, 8);
  std::string out;
  for (int i = 7; i >= 0; i--) out += static_cast<char>(b[i]);
  return out;
}
// Highest byte first; each cast keeps the low eight bits, so 2 becomes 00 00 00 02.
std::string be32(uint32_t v)
{
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

TEST_F(DosSerial, ByteFormOfEachKindOfPair)
{
  // A pair is its key, then its value, each behind a tag byte: 2 for a number, 3 for a string with
  // a four-byte length, 4 for a table. A nested table has no PMT0 of its own, just its pairs and
  // the closing zero. With at most one pair per table, the expected bytes do not depend on the
  // order of pairs.
  struct Case {
    const char* table;
    std::string pairs;
  } cases[] = {
      {"{}", ""},
      {"{[3] = 0.5}", std::string("\x02", 1) + be_double(3) + "\x02" + be_double(0.5)},
      {"{k = 'vw'}", std::string("\x03", 1) + be32(1) + "k" + "\x03" + be32(2) + "vw"},
      {"{n = {}}", std::string("\x03", 1) + be32(1) + "n" + "\x04" + std::string(1, '\0')},
      // A light userdata (a file handle) is written as the number 0.
      {"{h = OpenFile(nil, 'x.bin', 1006)}", std::string("\x03", 1) + be32(1) + "h" + "\x02" + be_double(0)},
  };
  for (const Case& c : cases) {
    ok(std::string("OpenFile(1, 'out.bin', 1006)\nWriteTable(1, ") + c.table + ")\nCloseFile(1)\n");
    // The closing zero is built by count, since a literal "\0" would add nothing. For {} the whole
    // file is five bytes.
    EXPECT_EQ(file("out.bin"), "PMT0" + c.pairs + std::string(1, '\0')) << c.table;
  }
}

TEST_F(DosSerial, Base64FormsHoldTheByteFormAndReadBack)
{
  const std::string table = "{list = {1, 2, 3}, name = 'pantomime', long = '" + std::string(300, 'z') + "', [7] = -1.25}";
  // The byte form comes from a run of its own, so the comparison below also needs both runs to
  // write the pairs in the same order.
  ok("OpenFile(1, 'plain.bin', 1006)\nWriteTable(1, " + table + ")\nCloseFile(1)\n");
  std::string plain = file("plain.bin");
  // The first extra argument selects Base64, the second leaves out the line breaks.
  // UseCarriageReturn(0) turns the break from two characters into one, which changes the count in
  // the header too.
  struct Case {
    const char* setup;
    const char* args;
    const char* line_break;
  } cases[] = {
      {"", ", 1", "\r\n"},
      {"UseCarriageReturn(0)\n", ", 1", "\n"},
      {"", ", 1, 1", ""},
  };
  for (const Case& c : cases) {
    ok(std::string(c.setup) + "OpenFile(1, 'b64.bin', 1006)\nWriteTable(1, " + table + c.args + ")\nCloseFile(1)\n");
    std::string text = file("b64.bin");
    // The header takes 12 characters, the tag and eight hex digits. Stopping here keeps the substr
    // calls below in range.
    ASSERT_GT(text.size(), 12u);
    EXPECT_EQ(text.substr(0, 4), "PMT1");
    std::string body = text.substr(12);
    EXPECT_EQ(std::stoul(text.substr(4, 8), nullptr, 16), body.size()) << "the count holds the line breaks";
    char hex[9];
    std::snprintf(hex, sizeof hex, "%.8x", static_cast<unsigned>(body.size()));
    // stoul would also accept capitals or missing zeros; this pins the digits to lower case,
    // padded to eight.
    EXPECT_EQ(text.substr(4, 8), hex);
    // Lines of 72 characters, no break after the last one.
    std::string lb = c.line_break;
    std::string joined;
    size_t at = 0;
    // Each piece in front of a break must be 72 characters, and at moves past the break. An empty
    // break would be found at the same place forever, so that form skips the loop and its whole
    // body is joined below.
    while (!lb.empty()) {
      size_t next = body.find(lb, at);
      if (next == std::string::npos) break;
      EXPECT_EQ(next - at, 72u);
      joined += body.substr(at, next - at);
      at = next + lb.size();
    }
    joined += body.substr(at);
    if (lb.empty()) {
      EXPECT_EQ(body.find('\n'), std::string::npos);
    } else {
      // What follows the last break may be a full line, but not a longer one.
      EXPECT_LE(body.size() - at, 72u);
    }
    EXPECT_EQ(coreutils_decode(joined), plain) << c.args;
    std::string out = ok(std::string(c.setup) + "OpenFile(1, 'b64.bin')\nlocal t = ReadTable(1)\n"
                         "DebugPrint(t.list[2], t.name, t[7], t.long == '" + std::string(300, 'z') + "')\n");
    EXPECT_EQ(out, "3 pantomime -1.25 1\n") << c.args;
  }
}

TEST_F(DosSerial, ReadTableFollowsNestedBase64)
{
  // A PMT1 file whose decoded bytes are PMT1 again.
  ok("OpenFile(1, 'inner.bin', 1006)\nWriteTable(1, {a = 'b'}, 1, 1)\nCloseFile(1)\n");
  put("b.bin", file("inner.bin"));
  // -w0 turns off line wrapping, so the output is one run of characters and its size is the count
  // the header needs.
  pm_test::RunResult r = run("base64 -w0 b.bin");
  std::string outer = "PMT1";
  char hex[9];
  std::snprintf(hex, sizeof hex, "%.8x", static_cast<unsigned>(r.out.size()));
  put("outer.bin", outer + hex + r.out);
  // The reader has to decode, meet PMT1 again and decode a second time before it reaches the
  // pairs.
  EXPECT_EQ(ok("OpenFile(1, 'outer.bin')\nDebugPrint(ReadTable(1).a)\n"), "b\n");
}

TEST_F(DosSerial, FunctionsRoundTripInBothForms)
{
  for (const char* args : {"", ", 1", ", 1, 1"}) {
    // 'head' fills bytes 0 to 3, so the function is read from the middle of a file. g(20) is 20 *
    // 2 + 1 = 41, and Eof gives 1 only if the reader took the function's last byte.
    std::string out = ok(std::string("local base = 10\nlocal function f(x) return x * 2 + 1 end\n") +
                         "OpenFile(1, 'f.bin', 1006)\nWriteString(1, 'head')\nWriteFunction(1, f" + args +
                         ")\nCloseFile(1)\nOpenFile(1, 'f.bin')\nSeek(1, 4)\nlocal g = ReadFunction(1)\n"
                         "DebugPrint(g(20), Eof(1))\n");
    EXPECT_EQ(out, "41 1\n") << args;
    std::string bytes = file("f.bin");
    ASSERT_GE(bytes.size(), 16u);
    if (!*args) {
      EXPECT_EQ(bytes.substr(4, 4), "PMF0");
      // The length is stored highest byte first. Going through uint8_t keeps bytes from 80 up from
      // being widened as negative numbers.
      uint32_t n = uint32_t(uint8_t(bytes[8])) << 24 | uint32_t(uint8_t(bytes[9])) << 16 |
                   uint32_t(uint8_t(bytes[10])) << 8 | uint8_t(bytes[11]);
      // 12 is 'head', the tag and the four length bytes; the Base64 form below has eight hex
      // digits instead, so 16.
      EXPECT_EQ(n, bytes.size() - 12);
      EXPECT_EQ(bytes.substr(12, 4), "\x1bPMB");
    } else {
      EXPECT_EQ(bytes.substr(4, 4), "PMF1");
      EXPECT_EQ(std::stoul(bytes.substr(8, 8), nullptr, 16), bytes.size() - 16);
      std::string text = bytes.substr(16);
      // Newlines may stay, but coreutils would refuse the carriage returns.
      std::erase(text, '\r');
      std::string chunk = coreutils_decode(text);
      EXPECT_EQ(chunk.substr(0, 4), "\x1bPMB");
    }
  }
  // A table holding a function keeps it.
  EXPECT_EQ(ok("OpenFile(1, 't.bin', 1006)\nWriteTable(1, {f = function(a) return a .. '!' end})\nCloseFile(1)\n"
               "OpenFile(1, 't.bin')\nDebugPrint(ReadTable(1).f('hi'))\n"),
            "hi!\n");
}

TEST_F(DosSerial, ErrorsOfWritingAndReading)
{
  // Inputs stop at different stages: "zz" is no hex number, "ff" promises 255 characters where
  // none follow, "QU*D" has a character outside the alphabet, and "QUJD" decodes well, but to
  // "ABC", which is no table. The last row needs its explicit length of 12, tag, count and four
  // bytes, because of the zeros inside.
  struct Case {
    std::string setup;  // bytes of in.bin
    const char* source;
    ErrorCode code;
    const char* text = nullptr;  // the message when it names an argument
  } cases[] = {
      {"", "OpenFile(1, 'o.bin', 1006)\nWriteTable(1, {[{}] = 1})", ERR_WRONGUSAGE},
      {"", "local t = {}\nt.self = t\nOpenFile(1, 'o.bin', 1006)\nWriteTable(1, t)", ERR_STACK},
      {"", "OpenFile(1, 'o.bin', 1006)\nWriteTable(1, {f = DebugPrint})", ERR_NOPMFUNC},
      {"", "OpenFile(1, 'o.bin', 1006)\nWriteFunction(1, 5)", ERR_FUNCEXPECTED, "Function expected in argument 2!"},
      {"", "OpenFile(1, 'o.bin', 1006)\nWriteTable(1, 5)", ERR_TABEXPECTED, "Table expected in argument 2!"},
      {"PMT0", "OpenFile(1, 'in.bin')\nWriteTable(1, {})", ERR_READONLY},
      {"", "OpenFile(1, 'o.bin', 1006)\nReadTable(1)", ERR_WRITEONLY},
      {"PMT0\x02", "OpenFile(1, 'in.bin')\nReadTable(1)", ERR_READ},
      {"PMT0\x09", "OpenFile(1, 'in.bin')\nReadTable(1)", ERR_FILEFORMAT},
      {"XXXX", "OpenFile(1, 'in.bin')\nReadTable(1)", ERR_READTABLE},
      {"PMT0", "OpenFile(1, 'in.bin')\nReadFunction(1)", ERR_READFUNC},
      {"PMT1000000zz", "OpenFile(1, 'in.bin')\nReadTable(1)", ERR_READTABLE},
      {"PMT1000000ff", "OpenFile(1, 'in.bin')\nReadTable(1)", ERR_READ},
      {"PMT100000004QU*D", "OpenFile(1, 'in.bin')\nReadTable(1)", ERR_BADBASE64},
      {"PMT100000004QUJD", "OpenFile(1, 'in.bin')\nReadTable(1)", ERR_READTABLE},
      {"PMF0\x7f\xff\xff\xff", "OpenFile(1, 'in.bin')\nReadFunction(1)", ERR_READ},
      {"PMF1ffffffff", "OpenFile(1, 'in.bin')\nReadFunction(1)", ERR_READ},
      {std::string("PMF0\0\0\0\x04" "abcd", 12), "OpenFile(1, 'in.bin')\nReadFunction(1)", ERR_BADSIGNATURE},
  };
  for (const Case& c : cases) {
    // Written for each row, also when empty, so no row reads the bytes of the one before.
    put("in.bin", c.setup);
    EXPECT_EQ(error_of(c.source), c.text ? c.text : message(c.code)) << c.source << " on " << c.setup;
  }
  // Nesting deeper than the readers follow: a table in a table in a table...
  std::string deep = "PMT0";
  // Each round adds 7 bytes: the key "k" and the tag of a table that is its value. No table is
  // closed, so a reader without a depth limit would run to the end of the data and report ERR_READ
  // instead.
  for (int i = 0; i < 5000; i++) deep += std::string("\x03", 1) + be32(1) + "k" + "\x04";
  put("in.bin", deep);
  EXPECT_EQ(error_of("OpenFile(1, 'in.bin')\nReadTable(1)"), message(ERR_STACK));
  // A length beyond the bytes left fails before anything is allocated.
  put("in.bin", "PMT0" + std::string("\x03", 1) + be32(0xFFFFFFF0u) + "k");
  EXPECT_EQ(error_of("OpenFile(1, 'in.bin')\nReadTable(1)"), message(ERR_READ));
}

TEST_F(DosSerial, KeysOfAnyLengthReadBack)
{
  // 1000 is 3E8 in hex, so the key's length does not fit in one byte.
  std::string key(1000, 'k');
  EXPECT_EQ(ok("local t = {}\nt['" + key + "'] = 'v'\nOpenFile(1, 't.bin', 1006)\nWriteTable(1, t)\nCloseFile(1)\n"
               "OpenFile(1, 't.bin')\nDebugPrint(ReadTable(1)['" + key + "'])\n"),
            "v\n");
}

}  // namespace
