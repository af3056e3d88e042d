// GIF reading: stills against giftopnm, animations frame by frame against
// ImageMagick's -coalesce, crafted LZW streams, and files cut short.
#include <gtest/gtest.h>

#include <sstream>

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/picture_refs.h"
#include "pixel/formats/gif_read.h"

namespace {

using namespace pm_test;

// Global and interlaced stills, a GIF87a from ImageMagick, and a picture of
// noise whose encoder clears the full code table.
const char* const kGifStills[] = {"still", "still_interlaced", "im87a", "clear_when_full"};

class GifStill : public ::testing::TestWithParam<const char*> {};

TEST_P(GifStill, LoadsWhatGiftopnmDecodes) {
  const std::string name = GetParam();
  // Every pixel is drawn: its alpha byte is 0xFF.
  expect_loads_as_reference(name + ".gif", name + ".ref.pnm", IMAGE_KIND_GIF, 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Gif, GifStill, ::testing::ValuesIn(kGifStills),
                         fixture_test_name);

TEST(GifRead, TransparencyModeTwoKeepsTheTransparentPixelsInAlpha) {
  const RefPicture colours = read_pnm(fixture("still_transparent.ref.pnm"));
  const RefPicture alpha = read_pnm(fixture("still_transparent.alpha.pgm"));
  Loaded kept, plain;
  load_picture(fixture("still_transparent.gif"), &kept, {.transparency = IMAGE_TRANSPARENCY_ALPHA});
  load_picture(fixture("still_transparent.gif"), &plain);
  ASSERT_EQ(kept.rc, 0);
  ASSERT_EQ(plain.rc, 0);
  EXPECT_EQ(kept.transparent, IMAGE_KEY_IN_ALPHA);
  EXPECT_EQ(plain.transparent, IMAGE_NO_KEY);
  int clear = 0;
  for (int y = 0; y < colours.height; ++y)
    for (int x = 0; x < colours.width; ++x) {
      const uint32_t got = kept.pixels()[y * kept.width + x];
      if (alpha.rgb(x, y) & 0xFF) {
        EXPECT_EQ(got, 0xFF000000 | colours.rgb(x, y)) << x << "," << y;
      } else {
        EXPECT_EQ(got, 0u) << x << "," << y;  // the blank canvas shows through
        EXPECT_EQ(plain.pixels()[y * plain.width + x] >> 24, 0u);
        ++clear;
      }
    }
  EXPECT_GT(clear, 0);
}

// Compares a composed frame with ImageMagick's: opaque pixels by colour,
// transparent ones only by their alpha byte (ImageMagick clears disposed
// areas where the reader shows the disposal colour with alpha 0).
::testing::AssertionResult frame_matches(const uint32_t* px, const RefPicture& ref) {
  std::ostringstream bad;
  int n = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      const uint32_t got = px[y * ref.width + x];
      const bool ok = ref.alpha(x, y) == 255 ? got == (0xFF000000 | ref.rgb(x, y)) : (got >> 24) == 0;
      if (!ok && !n++) bad << "(" << x << "," << y << ") 0x" << std::hex << got << " want 0x" << ref.rgb(x, y);
    }
  if (n) return ::testing::AssertionFailure() << n << " pixels differ, first " << bad.str();
  return ::testing::AssertionSuccess();
}

struct Reader {
  GifReader* r = nullptr;
  int width = 0, height = 0, count = -1;
  explicit Reader(const std::string& path, int blank = 0, int keep = 1) {
    FileHandle* f = vfs_open(path.c_str(), VFS_READ, nullptr);
    if (f) r = gif_reader_open(f, &width, &height, &count, 0, blank, keep);
  }
  ~Reader() { gif_reader_close(r); }
  std::vector<uint32_t> frame(int n, int* transparency = nullptr) {
    uint32_t* px = gif_reader_frame(r, n, transparency);
    if (!px) return {};
    std::vector<uint32_t> v(px, px + size_t(width) * height);
    mem_free(px);
    return v;
  }
};

TEST(GifAnimation, FramesComposeAsImageMagickCoalesces) {
  const struct {
    const char* name;
    int frames;
  } cases[] = {{"anim", 5}, {"keyframes", 4}, {"offscreen", 2}};
  for (const auto& c : cases) {
    Reader rd(fixture(std::string(c.name) + ".gif"));
    ASSERT_NE(rd.r, nullptr) << c.name;
    EXPECT_EQ(rd.count, c.frames) << c.name;
    // In order, then backwards: a request out of order starts again from a
    // keyframe or the first frame.
    std::vector<int> order;
    for (int i = 0; i < c.frames; ++i) order.push_back(i);
    for (int i = c.frames - 1; i >= 0; --i) order.push_back(i);
    for (int n : order) {
      const RefPicture ref = read_pnm(fixture(std::string(c.name) + ".frame" + std::to_string(n) + ".pam"));
      ASSERT_EQ(rd.width, ref.width);
      const std::vector<uint32_t> px = rd.frame(n);
      ASSERT_FALSE(px.empty()) << c.name << " frame " << n;
      EXPECT_TRUE(frame_matches(px.data(), ref)) << c.name << " frame " << n;
    }
  }
}

TEST(GifAnimation, FrameTableHoldsDelaysAndKeyframes) {
  Reader rd(fixture("anim.gif"));
  ASSERT_NE(rd.r, nullptr);
  ASSERT_EQ(rd.r->frames_used, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rd.r->frames[i].delay, 10 * (i + 1));
  EXPECT_EQ(rd.r->frames[0].keyframe, 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(rd.r->frames[i].keyframe, 0) << i;
  Reader keys(fixture("keyframes.gif"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(keys.r->frames[i].keyframe, 1) << i;
}

// The flag follows the frame just read, not any earlier one.
TEST(GifAnimation, TransparencyFlagIsThatOfTheFrameRead) {
  Reader rd(fixture("anim.gif"));
  int t = -1;
  ASSERT_FALSE(rd.frame(2, &t).empty());
  EXPECT_EQ(t, 1);
  ASSERT_FALSE(rd.frame(3, &t).empty());
  EXPECT_EQ(t, 0);
  Reader dropped(fixture("anim.gif"), 0, 0);
  ASSERT_FALSE(dropped.frame(2, &t).empty());
  EXPECT_EQ(t, 0);
}

TEST(GifAnimation, FramePastTheEndIsTheLastCanvas) {
  Reader rd(fixture("keyframes.gif"));
  const std::vector<uint32_t> last = rd.frame(3);
  EXPECT_EQ(rd.frame(7), last);
  EXPECT_TRUE(rd.frame(-1).empty());
}

// Frame 0 has a transparent index and disposal 2: the canvas starts as that
// index's colour, with alpha 0.
TEST(GifAnimation, FirstTransparentFrameFillsTheCanvasWithItsColour) {
  Reader rd(fixture("first_transparent.gif"));
  const std::vector<uint32_t> px = rd.frame(0);
  ASSERT_EQ(px.size(), 24u);
  EXPECT_EQ(px[0], 0x1E3C5Au);
  EXPECT_EQ(px[1], 0xFFF00A0Au);
}

TEST(GifRead, BrokenCodeStreamsFail) {
  // An encoder that lets the table fill without a clear code, a first code
  // after the clear code that is no literal, an end code before the last pixel.
  for (const char* name : {"deferred_clear.gif", "first_code_not_literal.gif", "short_data.gif"}) {
    Loaded p;
    load_picture(fixture(name), &p);
    EXPECT_EQ(p.rc, ERR_LOADPICTURE2) << name;
    Reader rd(fixture(name));
    ASSERT_NE(rd.r, nullptr) << name;
    EXPECT_EQ(rd.count, 0) << name;
    EXPECT_TRUE(rd.frame(0).empty()) << name;
  }
}

TEST(GifRead, NoFramesOpensWithCountZero) {
  Reader rd(fixture("no_frames.gif"));
  ASSERT_NE(rd.r, nullptr);
  EXPECT_EQ(rd.count, 0);
  Loaded p;
  load_picture(fixture("no_frames.gif"), &p);
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(std::vector<uint32_t>(p.pixels(), p.pixels() + 6), std::vector<uint32_t>(6, 0x3C3228));
}

TEST(GifRead, FileCutShortFails) {
  const std::string whole = read_bytes(fixture("still_interlaced.gif"));
  // Cut right behind the global table the file has no frame: that opens (as
  // no_frames.gif does). Anywhere else before the end code it fails.
  const size_t frames_start = 13 + 3 * (size_t(2) << (whole[10] & 7));
  for (size_t cut = 0; cut + 6 < whole.size(); cut += 5) {
    if (cut == frames_start) continue;
    MemoryFile f(whole.substr(0, cut));
    Loaded p;
    load_picture(f.name(), &p);
    EXPECT_EQ(p.rc, ERR_LOADPICTURE2) << cut;
  }
  // Without its trailer (and terminator) the picture is whole.
  MemoryFile f(whole.substr(0, whole.size() - 2));
  Loaded p;
  load_picture(f.name(), &p);
  EXPECT_EQ(p.rc, 0);
}

}  // namespace
