// BMP reading against bmptopnm (RLE8 against its source), crafted cases
// and bad headers.
#include <gtest/gtest.h>

#include <cstring>

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/picture_refs.h"
#include "pixel/formats/bmp_read.h"

namespace {

using namespace pm_test;

// netpbm's 1, 4, 8 and 24 bits (3 pixels wide: 3 padding bytes per row),
// ImageMagick's BMP3 and V5 headers (a V5 colour table starts at 138), 32
// bits, and RLE8.
const char* const kBmpFixtures[] = {
    "ppm1", "ppm4", "ppm8", "ppm24", "ppm24_w3", "bmp3_24", "bmp3_8", "v5_24", "v5_8", "v5_32", "rle8",
};

class BmpFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(BmpFixture, LoadsWhatTheReferenceDecodes) {
  const std::string name = GetParam();
  expect_loads_as_reference(name + ".bmp", name + ".ref.pnm", IMAGE_KIND_BMP);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpFixture, ::testing::ValuesIn(kBmpFixtures),
                         fixture_test_name);

std::vector<uint32_t> load_words(const std::string& data, int* w, int* h) {
  MemoryFile f(data);
  Loaded p;
  load_picture(f.name(), &p);
  EXPECT_EQ(p.rc, 0);
  if (p.rc) return {};
  *w = p.width;
  *h = p.height;
  return std::vector<uint32_t>(p.pixels(), p.pixels() + p.width * p.height);
}

TEST(BmpRead, Rle8StopsAtEndOfBitmapAndLeavesEntryZero) {
  int w, h;
  const auto px = load_words(read_bytes(fixture("rle8_early_end.bmp")), &w, &h);
  ASSERT_EQ(w, 6);
  ASSERT_EQ(h, 4);
  const uint32_t z = 0x0A141E, a = 0xC86432, g = 0x00FF00, b = 0xFFFFFF;
  // Bottom row: a run of 3, a delta of one, a literal of 3 cut at the row end.
  const std::vector<uint32_t> want = {z, z, z, z, z, z, z, z, z, z, z, z, g, g, g, g, g, g, a, a, a, z, g, b};
  EXPECT_EQ(px, want);
}

TEST(BmpRead, OneBitWithoutColourCountUsesTwoEntries) {
  int w, h;
  const auto px = load_words(read_bytes(fixture("bits1_table0.bmp")), &w, &h);
  const uint32_t z = 0x0A141E, a = 0xC86432;
  EXPECT_EQ(px, (std::vector<uint32_t>{z, a, z, a, a, z, a, a}));
}

// A crafted 16-bit file: 5-6-5 whatever the compression field says.
std::string bmp16(const std::vector<uint16_t>& row) {
  const uint32_t w = uint32_t(row.size()), stride = (w * 2 + 3) & ~3u;
  std::string d(54 + stride, '\0');
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); };
  d[0] = 'B';
  d[1] = 'M';
  put32(2, uint32_t(d.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, 1);
  d[26] = 1;
  d[28] = 16;
  put32(30, 3);
  std::memcpy(&d[54], row.data(), row.size() * 2);
  return d;
}

TEST(BmpRead, SixteenBitsAreFiveSixFive) {
  int w, h;
  const auto px = load_words(bmp16({0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410}), &w, &h);
  EXPECT_EQ(px, (std::vector<uint32_t>{0xF8FCF8, 0xF80000, 0x00FC00, 0x0000F8, 0x808080}));
}

TEST(BmpRead, TopDownMeasuresButDoesNotLoad) {
  Loaded m, p;
  load_picture(fixture("top_down.bmp"), &m, {.measure = true});
  EXPECT_EQ(m.rc, 0);
  EXPECT_EQ(m.width, 2);
  EXPECT_EQ(m.height, 2);
  load_picture(fixture("top_down.bmp"), &p);
  EXPECT_EQ(p.rc, ERR_LOADPICTURE2);
}

TEST(BmpRead, BadHeadersFail) {
  const std::string good = read_bytes(fixture("ppm24.bmp"));
  auto patched = [&](size_t at, uint32_t v) {
    std::string d = good;
    std::memcpy(&d[at], &v, 4);
    return d;
  };
  const struct {
    const char* what;
    std::string data;
    ErrorCode rc;
  } cases[] = {
      {"one byte", "B", ERR_READ},
      {"wrong magic", "BN" + good.substr(2), ERR_LOADPICTURE2},
      {"width 0", patched(18, 0), ERR_LOADPICTURE2},
      {"negative width", patched(18, 0xFFFFFFF0u), ERR_LOADPICTURE2},
      {"height 0", patched(22, 0), ERR_LOADPICTURE2},
      {"size overflows", [&] {
         std::string d = patched(18, 0x7FFFFFFF);
         const uint32_t h = 0x7FFFFFFF;
         std::memcpy(&d[22], &h, 4);
         return d;
       }(), ERR_LOADPICTURE2},
  };
  for (const auto& c : cases) {
    MemoryFile f(c.data);
    FileHandle* h = vfs_open(f.name().c_str(), VFS_READ, nullptr);
    ASSERT_NE(h, nullptr);
    uint32_t* px = nullptr;
    EXPECT_EQ(image_read_bmp(h, 0, nullptr, nullptr, &px), c.rc) << c.what;
    EXPECT_EQ(px, nullptr) << c.what;
    vfs_close(h);
  }
}

// A depth without a conversion reads no pixel data: a row of a million
// pixels at 65535 bits would be 8 GB.
TEST(BmpRead, DepthWithoutConversionIsBlack) {
  std::string d = bmp16({0x1234});
  const uint32_t width = 1000000;
  std::memcpy(&d[18], &width, 4);
  d[28] = char(0xFF);
  d[29] = char(0xFF);
  int w, h;
  const auto px = load_words(d, &w, &h);
  ASSERT_EQ(px.size(), width);
  EXPECT_EQ(px, std::vector<uint32_t>(width, 0));
}

// Pixel data that ends early leaves the rest of the picture black.
TEST(BmpRead, ShortPixelDataReadsAsZero) {
  const std::string good = read_bytes(fixture("ppm24.bmp"));
  int w, h;
  const auto px = load_words(good.substr(0, good.size() - 30), &w, &h);
  ASSERT_EQ(px.size(), 35u);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(px[x], 0u) << x;  // the top row came last in the file
  const RefPicture ref = read_pnm(fixture("ppm24.ref.pnm"));
  EXPECT_EQ(px[34], ref.rgb(6, 4));
}

}  // namespace
