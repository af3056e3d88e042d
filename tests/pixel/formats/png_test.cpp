// PNG reading against pngtopam, measuring, files cut short, and the writer
// round-tripped through pngtopam.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/error/error.h"
#include "pixel/picture_refs.h"
#include "pixel/formats/png_codec.h"
#include "support/run_in_folder.h"

namespace {

using namespace pm_test;

struct PngCase {
  const char* name;
  int alpha;  // from an alpha channel or a tRNS chunk
};

// Bit depths 1-16, grey, palette, RGB, with alpha and with tRNS, Adam7.
const PngCase kPngFixtures[] = {
    {"grey1", 0},          {"grey2", 0},        {"grey4", 0},         {"grey8", 0},          {"grey16", 0},
    {"grey2_adam7", 0},    {"palette1", 0},     {"palette2", 0},      {"palette4", 0},       {"palette8", 0},
    {"palette4_adam7", 0}, {"rgb8", 0},         {"rgb16", 0},         {"rgb8_adam7", 0},     {"grey_alpha8", 1},
    {"grey_alpha16", 1},   {"rgba8", 1},        {"rgba16", 1},        {"rgba16_adam7", 1},   {"grey8_trns", 1},
    {"grey16_trns", 1},    {"rgb8_trns", 1},    {"palette4_trns", 1},
};

class PngFixture : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngFixture, LoadsThePixelsPngtopamDecodes) {
  const std::string name = GetParam().name;
  const RefPicture ref = read_pnm(fixture(name + ".ref.pam"));
  Loaded p;
  load_picture(fixture(name + ".png"), &p);
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.image->kind, IMAGE_KIND_PNG);
  EXPECT_EQ(p.alpha, GetParam().alpha);
  EXPECT_EQ(p.transparent, IMAGE_NO_KEY);
  EXPECT_EQ(p.native, 0);
  // Without alpha every alpha byte is 0.
  EXPECT_TRUE(pixels_match(p.pixels(), p.width, p.height, ref, GetParam().alpha));
}

INSTANTIATE_TEST_SUITE_P(Png, PngFixture, ::testing::ValuesIn(kPngFixtures),
                         [](const ::testing::TestParamInfo<PngCase>& i) { return std::string(i.param.name); });

TEST(PngRead, InterlacedTwinsLoadTheSamePixels) {
  for (const char* name : {"rgb8", "palette4", "rgba16"}) {
    Loaded a, b;
    load_picture(fixture(std::string(name) + ".png"), &a);
    load_picture(fixture(std::string(name) + "_adam7.png"), &b);
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(std::vector<uint32_t>(a.pixels(), a.pixels() + a.width * a.height),
              std::vector<uint32_t>(b.pixels(), b.pixels() + b.width * b.height))
        << name;
  }
}

// The probe counts a palette tRNS as alpha, but not a grey or RGB one,
// although the loader delivers alpha for all three.
TEST(PngMeasure, AlphaByColourTypeAndPaletteTrns) {
  const struct {
    const char* name;
    int alpha;
  } cases[] = {
      {"grey8", 0}, {"palette8", 0}, {"rgb16", 0}, {"grey_alpha8", 1}, {"rgba16", 1},
      {"palette4_trns", 1}, {"grey8_trns", 0}, {"rgb8_trns", 0},
  };
  for (const auto& c : cases) {
    Loaded m;
    load_picture(fixture(std::string(c.name) + ".png"), &m, {.measure = true});
    ASSERT_EQ(m.rc, 0) << c.name;
    EXPECT_EQ(m.width, 13) << c.name;
    EXPECT_EQ(m.height, 7) << c.name;
    EXPECT_EQ(m.alpha, c.alpha) << c.name;
    EXPECT_EQ(m.image, nullptr);
  }
}

TEST(PngRead, FileCutShortFailsWithTheName) {
  const std::string whole = read_bytes(fixture("rgba16_adam7.png"));
  // In the signature, in IHDR, inside IDAT, and with only IEND missing.
  for (size_t cut : {size_t(0), size_t(5), size_t(20), size_t(60), whole.size() / 2, whole.size() - 12,
                     whole.size() - 1}) {
    MemoryFile f(whole.substr(0, cut));
    Loaded p;
    load_picture(f.name(), &p, {.loaders = "inbuilt"});
    EXPECT_EQ(p.rc, ERR_LOADPICTURE2) << "cut at " << cut;
    EXPECT_EQ(p.image, nullptr);
    EXPECT_EQ(std::string(error_arg_string()), f.name());
  }
}

class PngWrite : public FolderTest {};

TEST_F(PngWrite, RoundTripsThroughPngtopam) {
  const int w = 9, h = 5;
  std::vector<uint32_t> px = noise_pixels(w, h, 3);
  for (int with_alpha : {0, 1}) {
    const std::string path = (dir_ / ("out" + std::to_string(with_alpha) + ".png")).string();
    ASSERT_EQ(image_save_png(path.c_str(), px.data(), w, h, with_alpha), 0);
    const RunResult r = run("pngtopam -alphapam " + quote(path));
    ASSERT_EQ(r.status, 0) << r.err;
    const RefPicture ref = read_pnm_data(r.out);
    // Without alpha the top bytes are dropped; with it they become the PNG alpha unchanged.
    std::vector<uint32_t> want = px;
    if (!with_alpha)
      for (auto& p : want) p |= 0xFF000000;
    EXPECT_TRUE(pixels_match(want.data(), w, h, ref, true));
  }
}

TEST_F(PngWrite, RowsAreTakenAtTheJobsStride) {
  const int w = 4, h = 3, stride_words = 7;
  std::vector<uint32_t> px = noise_pixels(stride_words, h, 9);
  const std::string path = (dir_ / "stride.png").string();
  PngEncodeJob job{path.c_str(), px.data(), stride_words * 4, w, h, 1, -1};
  image_write_png(&job);
  ASSERT_EQ(job.error, 0);
  const RunResult r = run("pngtopam -alphapam stride.png");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<uint32_t> want;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) want.push_back(px[size_t(y) * stride_words + x]);
  EXPECT_TRUE(pixels_match(want.data(), w, h, read_pnm_data(r.out), true));
}

TEST_F(PngWrite, AFileThatCannotBeCreatedIsAWriteFileError) {
  const std::string path = (dir_ / "missing" / "x.png").string();
  const uint32_t px[1] = {0};
  EXPECT_EQ(image_save_png(path.c_str(), px, 1, 1, 0), ERR_WRITEFILE);
  EXPECT_EQ(std::string(error_arg_string()), path);
}

// A disk that fills up mid-file: the error names the file and no partial
// file stays behind.
TEST_F(PngWrite, AShortWriteRemovesThePartialFile) {
  const std::string path = (dir_ / "full.png").string();
  const int w = 64, h = 64;
  std::vector<uint32_t> px = noise_pixels(w, h, 5);
  const int rc = with_file_size_limit(1000, [&] {
    const ErrorCode e = image_save_png(path.c_str(), px.data(), w, h, 1);
    return e == ERR_WRITEFILE && std::string(error_arg_string()) == path ? 0 : 1;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
