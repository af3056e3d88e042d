// Corrupt bitmap fonts: every mutation of a valid contents or size file in
// the table below is "not a font" (the front end then reports
// ERR_OPENFONT), never a crash, an overrun or a leak (the sanitizer build
// runs these too).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files/linked_names.h"
#include "text/font_test_support.h"

namespace {

using font_test::FontFolder;

// Builds small fonts out of byte strings, damages them and checks the error code of the open.
// contents() makes a contents file with one entry, size_file() fetches a valid size file from the
// folder the fixture has filled, and open_with() writes the pair and opens it. The first test
// shows that unchanged pairs open, so a later ERR_OPENFONT can be put down to the mutation. The
// number helpers work big-endian, like the files they patch, and need the bytes they touch to
// exist already.
void put16(std::string& s, size_t at, int v)
{
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v);
}
void put32(std::string& s, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
uint32_t get32(const std::string& s, size_t at)
{
  uint32_t v = 0;
  // The cast to uint8_t matters: a plain char of 0x80 or more could sign-extend and overwrite the
  // higher bytes already gathered in v.
  for (int i = 0; i < 4; i++) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The result is 264 bytes long whatever the name: id at 0, count at 2, name at 4 to 259, y size at
// 260, then two zero bytes. The cut points and the window offset 264 in the tests below rest on
// this layout.
std::string contents(const std::string& name, int size)
{
  std::string c("\x0f\x00\x00\x01", 4);
  std::string entry = name;
  entry.resize(256, '\0');
  c += entry;
  c += static_cast<char>(size >> 8);
  c += static_cast<char>(size);
  return c + std::string(2, '\0');
}

class CorruptFonts : public FontFolder {
 protected:
  // Opens m.font at size through the front end, with the size file given
  // (an earlier open of that name is dropped from the cache first).
  ErrorCode open_with(const std::string& contents_file, const std::string& size_file, int size = 8)
  {
    text_close(nullptr);
    std::filesystem::create_directories(dir_ / "m");
    pm_test::spit(dir_ / "m.font", contents_file);
    // The file is called 8 even when size 9 is asked for. The entry's name leads to it, while the
    // entry's y size has to match the request.
    pm_test::spit(dir_ / "m" / "8", size_file);
    FontHandle* font = nullptr;
    ErrorCode code = font_open_cached(path("m").c_str(), size, FONTENGINE_INBUILT, 0, 0, 0, &font);
    // Good only until the next text_close(), so a test must look at it before calling open_with()
    // again.
    opened_ = font;
    return code;
  }
  std::string size_file(const char* name, int size) const
  {
    return pm_test::slurp(dir_ / name / std::to_string(size));
  }
  FontHandle* opened_ = nullptr;
};

TEST_F(CorruptFonts, ValidFilesOpen)
{
  EXPECT_EQ(open_with(contents("m/8", 8), size_file("fixed", 8)), ERR_NONE);
  EXPECT_EQ(open_with(contents("m/8", 9), size_file("prop", 9), 9), ERR_NONE);
  EXPECT_EQ(open_with(contents("m/8", 8), size_file("colour", 8)), ERR_NONE);
  // A baseline below the glyphs is taken as their height.
  std::string deep = size_file("fixed", 8);
  put16(deep, 116, 200);
  ASSERT_EQ(open_with(contents("m/8", 8), deep), ERR_NONE);
  EXPECT_EQ(opened_->baseline, 8);
}

// Offsets count from the start of the file, but the pointers stored in it count from byte 32,
// hence get32(s, 130) + 32 for the location table. A location has its bit offset in the upper half
// and its width in the lower: (27 * 8 - 4) << 16 | 8 runs from 212 to 220, past a strip of 216
// bits. The huge strip is 65535 * 65535 = 4294836225 bytes, more than a signed 32-bit number
// holds.
TEST_F(CorruptFonts, SizeFileMutationsFail)
{
  using Mutation = std::function<void(std::string&)>;
  auto truncate = [](size_t at) { return Mutation([at](std::string& s) { s.resize(at); }); };
  auto set16 = [](size_t at, int v) { return Mutation([at, v](std::string& s) { put16(s, at, v); }); };
  auto set32 = [](size_t at, uint32_t v) { return Mutation([at, v](std::string& s) { put32(s, at, v); }); };
  auto set8 = [](size_t at, int v) { return Mutation([at, v](std::string& s) { s[at] = static_cast<char>(v); }); };
  struct Case {
    const char* what;
    const char* font;
    int size;
    Mutation change;
  } cases[] = {
      {"empty", "fixed", 8, truncate(0)},
      {"before the file id", "fixed", 8, truncate(51)},
      {"inside the y size", "fixed", 8, truncate(111)},
      {"inside the char data pointer", "fixed", 8, truncate(126)},
      {"inside the modulo", "fixed", 8, truncate(129)},
      {"inside the location pointer", "fixed", 8, truncate(132)},
      {"inside the kerning pointer", "prop", 9, truncate(140)},
      {"before the tables", "fixed", 8, truncate(186)},
      {"inside the last table", "fixed", 8, Mutation([](std::string& s) { s.resize(s.size() - 1); })},
      {"inside the last table", "prop", 9, Mutation([](std::string& s) { s.resize(s.size() - 1); })},
      {"colour: inside the plane pointers", "colour", 8, truncate(170)},
      {"colour: inside the last plane", "colour", 8, Mutation([](std::string& s) { s.resize(s.size() - 3); })},
      {"file id", "fixed", 8, set16(50, 0x0F81)},
      {"y size 0", "fixed", 8, set16(110, 0)},
      {"modulo 0", "fixed", 8, set16(128, 0)},
      {"high char below low char", "fixed", 8, set8(123, 64)},
      {"char data past the end", "fixed", 8, set32(124, 0xFFFFFFF0u)},
      {"location table past the end", "fixed", 8, set32(130, 0x7FFFFFFFu)},
      {"spacing table past the end", "fixed", 8, set32(134, 100000)},
      {"kerning table past the end", "prop", 9, set32(138, 0xFFFFFFFFu)},
      {"huge strip", "fixed", 8, Mutation([](std::string& s) { put16(s, 110, 0xFFFF), put16(s, 128, 0xFFFF); })},
      {"location past the strip", "fixed", 8,
       Mutation([](std::string& s) { put32(s, get32(s, 130) + 32, (27u * 8 - 4) << 16 | 8); })},
      {"glyph wider than the strip", "prop", 9,
       Mutation([](std::string& s) { put32(s, get32(s, 130) + 32, 0xFFFF); })},
      {"colour: plane past the end", "colour", 8, set32(154, 0x00FFFFFFu)},
      {"colour: second plane past the end", "colour", 8, set32(158, 0xFFFFFFE0u)},
      {"colour: colour record past the end", "colour", 8, set32(150, 0xFFFFFFFFu)},
      {"colour: colour table past the end", "colour", 8,
       Mutation([](std::string& s) { put32(s, get32(s, 150) + 32 + 4, 0x7FFFFFF0u); })},
      {"colour: more colours than the file", "colour", 8,
       Mutation([](std::string& s) { put16(s, get32(s, 150) + 32 + 2, 0xFFFF); })},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so mutations do not add up.
    std::string bytes = size_file(c.font, c.size);
    c.change(bytes);
    // The entry gets the case's own size; with a fixed 8 the size 9 cases would fail for want of
    // an entry and never test the mutation.
    EXPECT_EQ(open_with(contents("m/8", c.size), bytes, c.size), ERR_OPENFONT) << c.what << " of " << c.font;
  }
}

TEST_F(CorruptFonts, ContentsFileMutationsFail)
{
  // The size file stays valid throughout, which leaves the contents file as the only cause of a
  // failure.
  const std::string good = contents("m/8", 8), size = size_file("fixed", 8);
  std::string negative = good;
  put16(negative, 2, -1);
  std::string more = contents("m/8", 9);  // one entry, of another size
  // The one entry is of size 9, so a search for size 8 has to go on to a second entry that the
  // file does not hold.
  put16(more, 2, 3);
  std::string unterminated = good;
  for (size_t i = 4; i < 4 + 256; i++) unterminated[i] = 'm';  // cut at 255: "mmm..." names no file
  // The cuts follow the layout of contents(): 261 bytes, for instance, end after the first of the
  // two y size bytes. The absolute name is refused although it leads to the very file open_with()
  // has just written.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"cut in the id", good.substr(0, 1)},
      {"cut in the count", good.substr(0, 3)},
      {"cut in the name", good.substr(0, 100)},
      {"cut in the y size", good.substr(0, 261)},
      {"wrong id", std::string("\x0f\x01", 2) + good.substr(2)},
      {"negative count", negative},
      {"count past the entries", more},
      {"unterminated name", unterminated},
      {"no entry of the size", contents("m/8", 9)},
      {"parent folder", contents("../m/8", 8)},
      {"parent folder inside", contents("m/../../m/8", 8)},
      {"absolute", contents(path("m/8"), 8)},
      {"volume", contents("vol:m/8", 8)},
      {"a window without a container", contents(":::chunk0:100*m/8", 8)},
      {"a linked-font window without a container", contents("::linkedfont0:100*m/8", 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(open_with(c.file, size), ERR_OPENFONT) << c.what;
}

// The linked name covers only the first 264 bytes, the contents file. The entry's window counts
// from the start of the container, so chunk264 is the size file right behind it.
TEST_F(CorruptFonts, LinkedSizeFileWindowsStayInsideTheContainer)
{
  const std::string size = size_file("fixed", 8);
  auto container_with = [&](const std::string& entry) {
    pm_test::spit(dir_ / "c.bin", contents(entry, 8) + size);
    char name[1024];
    make_linked_file_name("lf", name, sizeof name, 0, 264, 0, path("c.bin").c_str());
    FontHandle* font = nullptr;
    // Each call builds the same linked name, so a font left from an earlier call could answer for
    // the new container.
    text_close(nullptr);
    return font_open_cached(name, 8, 0, 0, 0, 0, &font);
  };
  const std::string good = ":::chunk264:" + std::to_string(size.size()) + "*lf/8";
  EXPECT_EQ(container_with(good), ERR_NONE);
  EXPECT_EQ(container_with("::linkedfont264:" + std::to_string(size.size()) + "*lf"), ERR_NONE);
  EXPECT_EQ(container_with(":::chunk264:99999999999*lf/8"), ERR_OPENFONT);
  // The offset is 2^64 - 1: adding the length 10 in 64 bits wraps round to 9, which would look
  // like a window inside the container.
  EXPECT_EQ(container_with(":::chunk18446744073709551615:10*lf/8"), ERR_OPENFONT);
  // One byte more than the container has left.
  EXPECT_EQ(container_with(":::chunk264:" + std::to_string(size.size() + 1) + "*lf/8"), ERR_OPENFONT);
  EXPECT_EQ(container_with(":::chunk264"), ERR_OPENFONT);
}

}  // namespace
