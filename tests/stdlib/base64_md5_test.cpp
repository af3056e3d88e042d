// Base64 and MD5 against the coreutils programs on the same bytes, at the
// lengths where groups, lines and 64-byte blocks begin and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/file_handle.h"
#include "stdlib/base64.h"
#include "base/md5.h"
#include "support/run_in_folder.h"

namespace {

// An xorshift generator seeded from the length makes the same bytes on each run, so a failure can
// be repeated from the length alone. The seed must not be 0, because a zero state would stay zero.
std::string bytes_of_length(size_t n)
{
  std::string s(n, '\0');
  uint32_t x = 2463534242u + static_cast<uint32_t>(n);
  for (auto& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// MD5 padding needs 1 + 8 bytes, so 55 is the longest input that fits one block and 56 spills into
// a second; 119 and 120 do the same one block later. For Base64, 54 bytes fill a 72-character line
// exactly and 57 fill one of 76, the default width of the base64 program.
const size_t kLengths[] = {0, 1, 2, 3, 4, 53, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 70001};

class Coreutils : public pm_test::FolderTest {
 protected:
  // Runs a coreutils command on the bytes and returns its standard output.
  std::string tool(const std::string& command, const std::string& input)
  {
    pm_test::spit(dir_ / "in.bin", input);
    pm_test::RunResult r = run(command + " in.bin");
    // EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
};

TEST_F(Coreutils, Md5MatchesMd5sumWhateverTheUpdateSizes)
{
  for (size_t n : kLengths) {
    std::string data = bytes_of_length(n);
    // md5sum prints the 32 hex digits first and the file name after them.
    std::string expected = tool("md5sum", data).substr(0, 32);
    // Pieces of 63 and 65 bytes drift across the 64-byte block borders, so partly filled blocks
    // are carried between updates; 64 stays on the borders.
    for (size_t piece : {size_t(1), size_t(7), size_t(63), size_t(64), size_t(65), size_t(4096)}) {
      Md5Context c;
      md5_init(&c);
      for (size_t at = 0; at < n; at += piece)
        md5_update(&c, data.data() + at, static_cast<int64_t>(std::min(piece, n - at)));
      // Updates of zero and negative length must leave the state alone. They come after the data,
      // when a partial block may be pending, and any effect would change the digest.
      md5_update(&c, data.data(), 0);
      md5_update(&c, data.data(), -5);
      uint8_t digest[16];
      md5_final(&c, digest);
      char text[33];
      md5_hex(digest, text);
      EXPECT_EQ(text, expected) << "length " << n << " pieces of " << piece;
    }
  }
}

TEST_F(Coreutils, Md5TransformReadsUnalignedBlocks)
{
  // The leading space puts the 64 bytes one past the start of the buffer; the copy below holds the
  // same bytes at the start of its own.
  std::string data = " " + bytes_of_length(64);
  Md5Context a, b;
  md5_init(&a);
  md5_init(&b);
  md5_transform(&a, reinterpret_cast<const uint8_t*>(data.data() + 1));
  std::string aligned = data.substr(1);
  md5_transform(&b, reinterpret_cast<const uint8_t*>(aligned.data()));
  EXPECT_EQ(std::memcmp(a.state, b.state, sizeof a.state), 0);
}

TEST_F(Coreutils, EncodeMatchesBase64InMemoryAndInFiles)
{
  for (size_t n : kLengths) {
    std::string data = bytes_of_length(n);
    std::string flat = tool("base64 -w0", data);
    auto in = reinterpret_cast<const uint8_t*>(data.data());

    // The extra byte is a sentinel: it must still be '#' after encoding, which shows that nothing
    // was written past the computed size.
    std::vector<uint8_t> memory(base64_encoded_size(n) + 1, '#');
    // Starting at 99 shows that the count is really set, also for empty input, where it must
    // become 0.
    size_t count = 99;
    ASSERT_EQ(base64_encode(nullptr, nullptr, memory.data(), in, n, &count, 0), ERR_NONE);
    EXPECT_EQ(count, flat.size());
    EXPECT_EQ(std::string(memory.begin(), memory.begin() + count), flat) << n;
    EXPECT_EQ(memory[count], '#') << "wrote past its size";

    // Files get 72-character lines and no break after the last one.
    std::string lines = tool("base64 -w72", data);
    // The line ending is a setting shared by later calls, so it is put back to 1 after this loop.
    for (int crlf : {1, 0}) {
      base64_set_carriage_return(crlf);
      std::string expected;
      // The base64 program ends its last line with a newline too, and that one is dropped. For 55
      // bytes the 76 characters become 72, a break and 4; for 54 bytes there is no break at all.
      for (size_t i = 0; i < lines.size(); i++) {
        bool last = i + 1 == lines.size();
        if (lines[i] != '\n') expected += lines[i];
        else if (!last) expected += crlf ? "\r\n" : "\n";
      }
      for (int no_breaks : {0, 1}) {
        FileHandle* f = vfs_open(path("out.txt").c_str(), 2, nullptr);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(base64_encode(f, nullptr, nullptr, in, n, &count, no_breaks), ERR_NONE);
        vfs_close(f);
        std::string written = pm_test::slurp(dir_ / "out.txt");
        EXPECT_EQ(written, no_breaks ? flat : expected) << n << " crlf " << crlf;
        // The count includes the line breaks: 55 bytes give 78 with "\r\n", 77 with "\n" and 76
        // without breaks.
        EXPECT_EQ(count, written.size());
      }
    }
    base64_set_carriage_return(1);
  }
}

TEST_F(Coreutils, DecodeReadsWhatBase64WritesWithAnyLayout)
{
  for (size_t n : kLengths) {
    std::string data = bytes_of_length(n);
    // A width of 5 is not a multiple of 4, so line breaks fall inside the groups.
    for (const char* command : {"base64 -w0", "base64", "base64 -w5"}) {
      std::string text = tool(command, data);
      text.insert(0, " \t");
      // The bound is taken from the whole text, blanks and breaks included, and the extra byte
      // keeps the vector from being empty.
      std::vector<uint8_t> out(base64_decoded_max(text.size()) + 1);
      size_t count = 99;
      ASSERT_EQ(base64_decode(text.data(), out.data(), nullptr, text.size(), &count), ERR_NONE) << command;
      EXPECT_EQ(std::string(out.begin(), out.begin() + count), data) << n << " " << command;
    }
  }
}

TEST(Base64, DecodeEndsAtPaddingAndRefusesBadText)
{
  // In "QQ==" both letters stand for 16, and the first 8 of the bits 010000 010000 are 0x41, 'A'.
  // On an error the count still covers the complete groups before it: "QUJDQ" reports "ABC", while
  // "QU*D" fails in its first group and reports nothing.
  struct Case {
    const char* text;
    ErrorCode code;
    const char* bytes;
  } cases[] = {
      {"", ERR_NONE, ""},
      {"QQ==", ERR_NONE, "A"},
      {"QUI=", ERR_NONE, "AB"},
      {"QUJD", ERR_NONE, "ABC"},
      {"QQ==QUJD", ERR_NONE, "A"},           // a padded group ends the text
      {"QQ==!!!!", ERR_NONE, "A"},           // what follows is not even read
      {"Q U\nJ\r\nD", ERR_NONE, "ABC"},      // blanks and breaks anywhere
      {"QUJ", ERR_BADBASE64, ""},            // ends inside a group
      {"QUJDQ", ERR_BADBASE64, "ABC"},
      {"QU*D", ERR_BADBASE64, ""},           // outside the alphabet
      {"QUJD\x80", ERR_BADBASE64, "ABC"},
      {"-_==", ERR_BADBASE64, ""},           // the URL alphabet is not this one
  };
  for (const Case& c : cases) {
    uint8_t out[16] = {};
    size_t count = 99;
    EXPECT_EQ(base64_decode(c.text, out, nullptr, std::strlen(c.text), &count), c.code) << c.text;
    // The length comes from count, so the zeroed rest of the buffer plays no part and a count left
    // at 99 would not match.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), count), c.bytes) << c.text;
  }
}

}  // namespace
