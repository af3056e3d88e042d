// JPEG reading against djpeg (CMYK against the player's formulas over the
// stored samples), measuring, cut files, and the encoder against cjpeg.
#include <gtest/gtest.h>

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/picture_refs.h"
#include "pixel/formats/jpeg_codec.h"
#include "support/run_in_folder.h"

namespace {

using namespace pm_test;

// Baseline, progressive, grey, no subsampling, restart markers, a file cut
// inside its scan, a frame header behind a long comment, CMYK with and
// without the Adobe marker.
const char* const kJpegFixtures[] = {
    "baseline", "progressive", "grey", "sample1x1", "restart", "truncated", "cmyk_adobe", "cmyk_plain",
};

class JpegFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(JpegFixture, LoadsWhatTheReferenceDecodes) {
  const std::string name = GetParam();
  expect_loads_as_reference(name + ".jpg", name + ".ref.pnm", IMAGE_KIND_JPEG);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegFixture, ::testing::ValuesIn(kJpegFixtures),
                         fixture_test_name);

TEST(JpegRead, MemorySourceDecodesAsTheFile) {
  const std::string data = read_bytes(fixture("progressive.jpg"));
  uint32_t* px = nullptr;
  int w = 0, h = 0;
  ASSERT_EQ(image_read_jpeg(data.data(), data.size(), 0, &w, &h, &px), 0);
  EXPECT_TRUE(pixels_match(px, w, h, read_pnm(fixture("progressive.ref.pnm")), false));
  mem_free(px);
  // Measuring stops after the header.
  w = h = 0;
  ASSERT_EQ(image_read_jpeg(data.data(), data.size(), 1, &w, &h, nullptr), 0);
  EXPECT_EQ(w, 23);
  EXPECT_EQ(h, 17);
}

TEST(JpegRead, EmptyAndHeaderlessInputFails) {
  MemoryFile empty("");
  FileHandle* f = vfs_open(empty.name().c_str(), VFS_READ, nullptr);
  ASSERT_NE(f, nullptr);
  uint32_t* px = nullptr;
  EXPECT_EQ(image_read_jpeg(f, 0, 0, nullptr, nullptr, &px), ERR_LOADPICTURE2);
  EXPECT_EQ(px, nullptr);
  vfs_close(f);
  const std::string data = read_bytes(fixture("baseline.jpg"));
  // Cut before the frame header or inside the tables: no picture at all.
  for (size_t cut : {size_t(2), size_t(30), size_t(150)}) {
    EXPECT_EQ(image_read_jpeg(data.data(), cut, 0, nullptr, nullptr, &px), ERR_LOADPICTURE2) << cut;
    EXPECT_EQ(image_read_jpeg(data.data(), cut, 1, nullptr, nullptr, nullptr), ERR_LOADPICTURE2) << cut;
  }
}

class JpegEncode : public FolderTest {};

// The encoder sets libjpeg's defaults, the quality with baseline tables, and
// writes all tables: the very bytes cjpeg writes for the same picture.
TEST_F(JpegEncode, WritesTheBytesCjpegWrites) {
  const int w = 23, h = 17;
  std::vector<uint32_t> px = noise_pixels(w, h, 17);
  std::string ppm = "P6\n23 17\n255\n";
  for (uint32_t p : px) ppm += {char(p >> 16), char(p >> 8), char(p)};
  write_bytes((dir_ / "in.ppm").string(), ppm);
  for (int quality : {50, 90, 100}) {
    JpegEncodeJob job{px.data(), w * 4, w, h, quality, 0, nullptr, nullptr, 0, -1};
    image_encode_jpeg(&job);
    ASSERT_EQ(job.error, 0);
    const RunResult r = run("cjpeg -quality " + std::to_string(quality) + " in.ppm");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(job.buffer), job.size), r.out) << quality;
    image_encoded_free(job.result);
  }
}

TEST_F(JpegEncode, ByteOrdersGiveTheSameImage) {
  const int w = 5, h = 3;
  std::vector<uint32_t> words = noise_pixels(w, h, 2);
  std::vector<uint8_t> argb;
  for (uint32_t p : words) argb.insert(argb.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  JpegEncodeJob a{words.data(), w * 4, w, h, 75, 0, nullptr, nullptr, 0, -1};
  JpegEncodeJob b{argb.data(), w * 4, w, h, 75, 1, nullptr, nullptr, 0, -1};
  image_encode_jpeg(&a);
  image_encode_jpeg(&b);
  ASSERT_EQ(a.error, 0);
  ASSERT_EQ(b.error, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a.buffer), a.size), std::string(reinterpret_cast<char*>(b.buffer), b.size));
  image_encoded_free(a.result);
  image_encoded_free(b.result);
}

// A 1x1 picture at quality 100 needs far more than its 3 bytes: the buffer grows.
TEST_F(JpegEncode, OutputLargerThanThePictureGrowsTheBuffer) {
  const uint32_t px[1] = {0x123456};
  JpegEncodeJob job{px, 4, 1, 1, 100, 0, nullptr, nullptr, 0, -1};
  image_encode_jpeg(&job);
  ASSERT_EQ(job.error, 0);
  EXPECT_GT(job.size, 100u);
  uint32_t* back = nullptr;
  int w = 0, h = 0;
  ASSERT_EQ(image_read_jpeg(job.buffer, job.size, 0, &w, &h, &back), 0);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  mem_free(back);
  image_encoded_free(job.result);
}

TEST_F(JpegEncode, AnEmptyPictureFails) {
  const uint32_t px[1] = {0};
  JpegEncodeJob job{px, 4, 0, 1, 75, 0, nullptr, nullptr, 0, -1};
  image_encode_jpeg(&job);
  EXPECT_EQ(job.error, ERR_MEM);
  EXPECT_EQ(job.result, nullptr);
}

}  // namespace
