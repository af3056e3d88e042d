// The GIF writer: the bytes of its blocks, and stills and animations
// round-tripped through giftopnm and ImageMagick.
#include <gtest/gtest.h>

#include <cstring>

#include "core/error/error.h"
#include "pixel/picture_refs.h"
#include "pixel/formats/gif_write.h"
#include "support/run_in_folder.h"

namespace {

using namespace pm_test;

// The blocks of a GIF file as written: extensions (label and data) and
// images (descriptor, local table, minimum code size).
struct GifBlock {
  uint8_t kind = 0;   // 0x21 or 0x2C
  uint8_t label = 0;  // extensions
  std::string data;
  uint8_t min_code_size = 0;
  std::string table;
};

std::vector<GifBlock> parse_blocks(const std::string& f, size_t* trailer_at) {
  std::vector<GifBlock> out;
  size_t p = 13 + 768;
  auto sub_blocks = [&](std::string* data) {
    while (p < f.size() && f[p]) {
      const size_t n = uint8_t(f[p]);
      if (data) *data += f.substr(p + 1, n);
      p += n + 1;
    }
    ++p;
  };
  while (p < f.size() && uint8_t(f[p]) != 0x3B) {
    GifBlock b;
    b.kind = uint8_t(f[p]);
    if (b.kind == 0x21) {
      b.label = uint8_t(f[p + 1]);
      p += 2;
      sub_blocks(&b.data);
    } else {
      b.data = f.substr(p + 1, 9);
      const uint8_t packed = uint8_t(f[p + 9]);
      p += 10;
      const size_t table = (packed & 0x80) ? size_t(3) << ((packed & 7) + 1) : 0;
      b.table = f.substr(p, table);
      p += table;
      b.min_code_size = uint8_t(f[p++]);
      sub_blocks(nullptr);
    }
    out.push_back(b);
  }
  *trailer_at = p;
  return out;
}

uint32_t u16(const std::string& s, size_t at) { return uint8_t(s[at]) | (uint32_t(uint8_t(s[at + 1])) << 8); }

class GifWrite : public FolderTest {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes frames of w x h indices and returns the file's bytes.
  struct Frame {
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;  // 256 entries
    int colours;
    int delay = 0, transparent = -1;
  };
  std::string write(const std::string& name, int w, int h, std::vector<Frame>& frames, int optimise, int delta) {
    GifWriter* g = nullptr;
    EXPECT_EQ(gif_writer_open(path(name).c_str(), w, h, &g), 0);
    if (!g) return {};
    for (auto& f : frames)
      EXPECT_EQ(gif_writer_add_frame(g, f.indices.data(), w, h, f.delay, f.palette.data(), f.colours, f.transparent,
                                     optimise, delta),
                0);
    EXPECT_EQ(gif_writer_close(g), 0);
    return read_bytes(path(name));
  }

  static Frame random_frame(int w, int h, int colours, uint32_t seed, int max_index) {
    Frame f{std::vector<uint8_t>(size_t(w) * h), std::vector<uint32_t>(256), colours};
    std::vector<uint32_t> noise = noise_pixels(w, h, seed);
    for (size_t i = 0; i < f.indices.size(); ++i) f.indices[i] = uint8_t(noise[i] % uint32_t(max_index));
    for (int i = 0; i < 256; ++i) f.palette[i] = (noise_pixels(1, 1, seed * 977 + i)[0]) & 0xFFFFFF;
    return f;
  }
};

TEST_F(GifWrite, HeaderAndGlobalTable) {
  std::vector<Frame> frames{random_frame(3, 2, 4, 1, 4)};
  const std::string f = write("h.gif", 3, 2, frames, 0, 0);
  ASSERT_GT(f.size(), 13u + 768u);
  EXPECT_EQ(f.substr(0, 13), std::string("GIF89a\x03\x00\x02\x00\xF7\x00\x00", 13));
  EXPECT_EQ(f.substr(13, 13), std::string("Amiga rules!\0", 13));
  EXPECT_EQ(f.substr(26, 768 - 13), std::string(768 - 13, '\0'));
  EXPECT_EQ(uint8_t(f.back()), 0x3B);
}

// The local table, the packed byte and the code size follow the colour
// count; the pictures come back whole through giftopnm.
TEST_F(GifWrite, ColourCountsRoundTripThroughGiftopnm) {
  const struct {
    int colours, bits, min_code_size;
  } cases[] = {{1, 1, 2}, {2, 1, 2}, {3, 2, 2}, {5, 3, 3}, {17, 5, 5}, {200, 8, 8}, {256, 8, 8}};
  for (const auto& c : cases) {
    const int w = 11, h = 6;
    std::vector<Frame> frames{random_frame(w, h, c.colours, uint32_t(c.colours), c.colours)};
    const std::string name = "c" + std::to_string(c.colours) + ".gif";
    const std::string f = write(name, w, h, frames, 0, 0);
    size_t end;
    const std::vector<GifBlock> blocks = parse_blocks(f, &end);
    ASSERT_EQ(blocks.size(), 3u) << c.colours;  // control, looping, image
    const GifBlock& img = blocks[2];
    EXPECT_EQ(uint8_t(img.data[8]), 0x80 | (c.bits - 1)) << c.colours;
    EXPECT_EQ(img.min_code_size, c.min_code_size) << c.colours;
    ASSERT_EQ(img.table.size(), size_t(3) << c.bits) << c.colours;
    for (int i = c.colours; i < (1 << c.bits); ++i) EXPECT_EQ(img.table.substr(i * 3, 3), "\xFF\xFF\xFF") << c.colours;
    const RunResult r = run("giftopnm " + quote(name));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> want;
    for (uint8_t i : frames[0].indices) want.push_back(frames[0].palette[i]);
    EXPECT_TRUE(pixels_match(want.data(), w, h, read_pnm_data(r.out), false)) << c.colours;
  }
}

// Noise of 256 colours fills the code table many times over: the encoder
// writes its clear codes and giftopnm still decodes every pixel.
TEST_F(GifWrite, NoisePastFourThousandCodesRoundTrips) {
  const int w = 96, h = 80;
  std::vector<Frame> frames{random_frame(w, h, 256, 77, 256)};
  write("noise.gif", w, h, frames, 0, 0);
  const RunResult r = run("giftopnm noise.gif");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<uint32_t> want;
  for (uint8_t i : frames[0].indices) want.push_back(frames[0].palette[i]);
  EXPECT_TRUE(pixels_match(want.data(), w, h, read_pnm_data(r.out), false));
}

TEST_F(GifWrite, ControlExtensions) {
  const int w = 4, h = 2;
  std::vector<Frame> frames{random_frame(w, h, 6, 1, 5), random_frame(w, h, 6, 2, 5), random_frame(w, h, 6, 3, 5)};
  frames[0].delay = 1234;
  frames[1].transparent = 3;
  const std::string f = write("ctl.gif", w, h, frames, 0, 0);
  size_t end;
  const std::vector<GifBlock> b = parse_blocks(f, &end);
  ASSERT_EQ(b.size(), 7u);
  // The looping extension stands once, between the first control extension and its image.
  EXPECT_EQ(b[0].label, 0xF9);
  EXPECT_EQ(b[1].label, 0xFF);
  EXPECT_EQ(b[1].data, std::string("NETSCAPE2.0\x01\x00\x00", 14));
  EXPECT_EQ(b[2].kind, 0x2C);
  EXPECT_EQ(b[3].label, 0xF9);
  EXPECT_EQ(b[5].label, 0xF9);
  EXPECT_EQ(b[0].data, std::string("\x04\x7B\x00\x05", 4));  // 1234 ms -> 123, index colours - 1
  EXPECT_EQ(b[3].data, std::string("\x09\x00\x00\x03", 4));  // restore to background, transparent 3
  EXPECT_EQ(b[5].data, std::string("\x04\x00\x00\x05", 4));
  EXPECT_EQ(end, f.size() - 1);
}

// Three frames with three palettes: each frame is cut to what changed, the
// unchanged pixels are transparent, and the composed frames are the input.
TEST_F(GifWrite, OptimisedAnimationComposesToItsFrames) {
  const int w = 10, h = 7, colours = 200;
  auto index_of = [&](const std::vector<uint32_t>& pal, uint32_t colour) {
    for (int c = 0; c < colours - 1; ++c)
      if (pal[c] == colour) return uint8_t(c);
    ADD_FAILURE() << "no colour " << colour;
    return uint8_t(0);
  };
  std::vector<Frame> frames{random_frame(w, h, colours, 5, colours - 1)};
  // Each palette is the one before under other indices.
  for (int i = 1; i < 3; ++i) {
    frames.push_back(frames[0]);
    for (int c = 0; c < colours - 1; ++c) frames[i].palette[c] = frames[i - 1].palette[(c + 7) % (colours - 1)];
  }
  std::vector<std::vector<uint32_t>> want(3);
  for (int p = 0; p < w * h; ++p) {
    const int x = p % w, y = p / w;
    const uint32_t was = frames[0].palette[frames[0].indices[p]];
    // Frame 1 changes a 3x2 block; frame 2 changes its top row to the colour
    // that frame 0's index stands for in frame 1's palette: a writer that
    // kept frame 0's indices there would take those pixels for unchanged.
    const bool block = x >= 4 && x < 7 && y >= 2 && y < 4;
    const uint32_t c1 = block ? frames[1].palette[(p * 13) % (colours - 1)] : was;
    const uint32_t c2 = y == 0 ? frames[1].palette[frames[0].indices[p]] : c1;
    want[0].push_back(was);
    want[1].push_back(c1);
    want[2].push_back(c2);
    frames[1].indices[p] = index_of(frames[1].palette, c1);
    frames[2].indices[p] = index_of(frames[2].palette, c2);
  }
  const std::string f = write("opt.gif", w, h, frames, 1, 1);
  size_t end;
  const std::vector<GifBlock> b = parse_blocks(f, &end);
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(u16(b[4].data, 0), 4u);  // frame 1: the changed block only
  EXPECT_EQ(u16(b[4].data, 2), 2u);
  EXPECT_EQ(u16(b[4].data, 4), 3u);
  EXPECT_EQ(u16(b[4].data, 6), 2u);
  EXPECT_EQ(b[3].data, std::string("\x05\x00\x00\xC7", 4));  // leave in place, transparent colours - 1
  EXPECT_EQ(u16(b[6].data, 6), 1u);  // frame 2: the top row
  ASSERT_EQ(run(quote("/usr/bin/convert") + " opt.gif -coalesce frame%d.pam").status, 0);
  for (int i = 0; i < 3; ++i) {
    const RefPicture ref = read_pnm((dir_ / ("frame" + std::to_string(i) + ".pam")).string());
    EXPECT_TRUE(pixels_match(want[i].data(), w, h, ref, false, 0)) << "frame " << i;
  }
}

TEST_F(GifWrite, IdenticalFrameIsATwoByOneTransparentRectangle) {
  const int w = 5, h = 3;
  std::vector<Frame> frames{random_frame(w, h, 9, 4, 8)};
  frames.push_back(frames[0]);
  write("same.gif", w, h, frames, 1, 1);
  size_t end;
  const std::vector<GifBlock> b = parse_blocks(read_bytes(path("same.gif")), &end);
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(b[4].data.substr(0, 8), std::string("\0\0\0\0\x02\0\x01\0", 8));
  EXPECT_EQ(frames[1].indices[0], 8);  // the caller's buffer got colours - 1
  EXPECT_EQ(frames[1].indices[1], 8);
  const RunResult r = run("giftopnm -image=2 same.gif");
  ASSERT_EQ(r.status, 0) << r.err;
  const RefPicture img = read_pnm_data(r.out);
  ASSERT_EQ(img.width, 2);
  ASSERT_EQ(img.height, 1);
  EXPECT_EQ(img.rgb(0, 0), frames[0].palette[8]);
  EXPECT_EQ(img.rgb(1, 0), frames[0].palette[8]);
}

TEST_F(GifWrite, WriteErrorsAreReported) {
  GifWriter* g = nullptr;
  EXPECT_EQ(gif_writer_open(path("no/x.gif").c_str(), 2, 2, &g), ERR_WRITEFILE);
  EXPECT_EQ(std::string(error_arg_string()), path("no/x.gif"));
  ASSERT_EQ(gif_writer_open(path("w.gif").c_str(), 2, 2, &g), 0);
  std::vector<uint32_t> pal(256, 0);
  uint8_t px[6] = {};
  EXPECT_EQ(gif_writer_add_frame(g, px, 3, 2, 0, pal.data(), 2, -1, 0, 0), ERR_WRONGUSAGE);
  EXPECT_EQ(gif_writer_close(g), 0);
  // A disk that fills: the frames that do not fit and the close say so.
  const int rc = with_file_size_limit(3000, [&] {
    GifWriter* full = nullptr;
    if (gif_writer_open(path("full.gif").c_str(), 64, 64, &full)) return 1;
    Frame f = random_frame(64, 64, 256, 3, 256);
    ErrorCode last = 0;
    for (int i = 0; i < 4; ++i) last = gif_writer_add_frame(full, f.indices.data(), 64, 64, 0, f.palette.data(), 256, -1, 0, 0);
    return last == ERR_WRITE && gif_writer_close(full) == ERR_WRITE ? 0 : 2;
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
