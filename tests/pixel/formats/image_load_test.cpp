// The image loader: LoaderList admission, recognition by content, the size
// probe and its limits, and failures with the file's name.
#include <gtest/gtest.h>

#include <cstring>

#include "core/error/error.h"
#include "pixel/picture_refs.h"

namespace {

using namespace pm_test;

TEST(ImageLoad, LoaderListAdmitsTheBuiltInReaders) {
  const struct {
    const char* list;
    bool loads;
  } cases[] = {
      {nullptr, true},           {"", true},          {"default", true},         {"DEFAULT", true},
      {"inbuilt", true},         {"Inbuilt", true},   {"native|inbuilt", true},  {"xinbuilt|inbuilt", true},
      {"native", false},         {"plugin", false},   {"inbuiltx", false},       {"someplugin", false},
  };
  for (const auto& c : cases) {
    for (bool measure : {false, true}) {
      Loaded p;
      load_picture(fixture("rgb8.png"), &p, {.loaders = c.list, .measure = measure});
      // Without "inbuilt" only the native loader may try, and this port has none.
      EXPECT_EQ(p.rc, c.loads ? 0 : ERR_LOADPICTURE2) << (c.list ? c.list : "NULL") << " measure " << measure;
      if (c.loads) {
        EXPECT_EQ(p.width, 13);
        EXPECT_EQ(p.native, measure ? -1 : 0);
      } else {
        EXPECT_EQ(std::string(error_arg_string()), fixture("rgb8.png"));
      }
    }
  }
}

TEST(ImageLoad, UnknownContentAndMissingFilesFailWithTheName) {
  MemoryFile text(std::string(100, 'x'));
  for (bool measure : {false, true}) {
    Loaded p;
    load_picture(text.name(), &p, {.loaders = "inbuilt", .measure = measure});
    EXPECT_EQ(p.rc, ERR_LOADPICTURE2);
    EXPECT_EQ(std::string(error_arg_string()), text.name());
    EXPECT_EQ(p.image, nullptr);
    Loaded q;
    load_picture("/nonexistent/picture.png", &q, {.measure = measure});
    EXPECT_EQ(q.rc, ERR_READFILE);
    EXPECT_EQ(std::string(error_arg_string()), "/nonexistent/picture.png");
  }
}

// Recognition goes by the first bytes, whatever the name says.
TEST(ImageLoad, KindComesFromTheContent) {
  const struct {
    const char* file;
    uint32_t kind;
  } cases[] = {{"planes4.iff", IMAGE_KIND_ILBM}, {"baseline.jpg", IMAGE_KIND_JPEG}, {"rgb8.png", IMAGE_KIND_PNG},
               {"ppm8.bmp", IMAGE_KIND_BMP},     {"still.gif", IMAGE_KIND_GIF},      {"im87a.gif", IMAGE_KIND_GIF}};
  for (const auto& c : cases) {
    MemoryFile f(read_bytes(fixture(c.file)));
    Loaded p;
    load_picture(f.name(), &p);
    ASSERT_EQ(p.rc, 0) << c.file;
    EXPECT_EQ(p.image->kind, c.kind) << c.file;
    EXPECT_EQ(p.palette != nullptr, c.kind == IMAGE_KIND_ILBM) << c.file;
  }
}

TEST(ImageProbe, MeasuresWithoutDecoding) {
  const struct {
    const char* file;
    int width, height, alpha, transparent;
  } cases[] = {
      {"little.tif", 6, 4, 0, -1},
      {"big_alpha.tif", 6, 4, 1, -1},
      {"comment3000.jpg", 23, 17, 0, -1},  // the frame header lies beyond the first 1024 bytes
      {"progressive.jpg", 23, 17, 0, -1},
      {"top_down.bmp", 2, 2, 0, -1},
      {"v5_8.bmp", 7, 5, 0, -1},
      {"key_colour.iff", 17, 5, 0, 1},
      {"planes4.iff", 17, 5, 0, -1},
      {"still_transparent.gif", 9, 7, 0, 1},
      {"anim.gif", 12, 8, 0, -1},
      {"palette4_trns.png", 13, 7, 1, -1},
      {"grey8_trns.png", 13, 7, 0, -1},
  };
  for (const auto& c : cases) {
    Loaded m;
    load_picture(fixture(c.file), &m, {.measure = true});
    ASSERT_EQ(m.rc, 0) << c.file;
    EXPECT_EQ(m.width, c.width) << c.file;
    EXPECT_EQ(m.height, c.height) << c.file;
    EXPECT_EQ(m.alpha, c.alpha) << c.file;
    EXPECT_EQ(m.transparent, c.transparent) << c.file;
  }
}

TEST(ImageProbe, TiffIsMeasuredButNotLoaded) {
  for (const char* file : {"little.tif", "big_alpha.tif"}) {
    Loaded p;
    load_picture(fixture(file), &p);
    EXPECT_EQ(p.rc, ERR_LOADPICTURE2) << file;
    EXPECT_EQ(std::string(error_arg_string()), fixture(file));
  }
}

void measure_bytes(const std::string& data, Loaded* m) {
  MemoryFile f(data);
  load_picture(f.name(), m, {.loaders = "inbuilt", .measure = true});
}

std::string gif_header(uint16_t w, uint16_t h, uint8_t packed) {
  std::string d = "GIF89a";
  d += {char(w & 0xFF), char(w >> 8), char(h & 0xFF), char(h >> 8), char(packed), 0, 0};
  return d;
}

// Sizes of 32768 and more are not negative.
TEST(ImageProbe, SixteenBitSizesAreUnsigned) {
  Loaded gif;
  measure_bytes(gif_header(40000, 50000, 0), &gif);
  ASSERT_EQ(gif.rc, 0);
  EXPECT_EQ(gif.width, 40000);
  EXPECT_EQ(gif.height, 50000);
  const std::string jfif("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  const std::string sof("\xFF\xC0\x00\x11\x08\xC3\x50\x9C\x40\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
  Loaded jpeg;
  measure_bytes(jfif + sof, &jpeg);
  ASSERT_EQ(jpeg.rc, 0);
  EXPECT_EQ(jpeg.width, 40000);
  EXPECT_EQ(jpeg.height, 50000);
}

// A segment length below 2 would walk back into the segment for ever.
TEST(ImageProbe, JpegSegmentLengthBelowTwoFails) {
  for (const char* len : {"\x00\x00", "\x00\x01"}) {
    Loaded m;
  measure_bytes(std::string("\xFF\xD8\xFF\xE0", 4) + std::string(len, 2) + std::string(40, '\0'), &m);
    EXPECT_EQ(m.rc, ERR_LOADPICTURE2);
  }
}

// Fields behind a tag found near the end of the 1024-byte buffer read as 0:
// the masking byte of this BMHD lies past the buffer, so no key is seen.
TEST(ImageProbe, FieldsPastTheBufferReadAsZero) {
  std::string d = read_bytes(fixture("key_colour.iff"));
  const size_t bmhd = d.find("BMHD");
  const size_t pad = 1012 - bmhd;
  const size_t junk = pad - 8;
  d.insert(bmhd, "JUNK" + std::string{0, 0, char(junk >> 8), char(junk & 0xFF)} + std::string(junk, 'j'));
  ASSERT_EQ(d.find("BMHD"), 1012u);
  Loaded m;
  measure_bytes(d, &m);
  ASSERT_EQ(m.rc, 0);
  EXPECT_EQ(m.width, 17);
  EXPECT_EQ(m.height, 5);
  EXPECT_EQ(m.transparent, -1);
  Loaded p;
  MemoryFile f(d);
  load_picture(f.name(), &p, {.transparency = IMAGE_TRANSPARENCY_KEY});
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.transparent, 0xA8A8B7);
}

// Extension sub-blocks that run past the buffer end the walk; a control
// extension behind them is not seen.
TEST(ImageProbe, GifExtensionWalkStaysInsideItsBuffer) {
  std::string d = gif_header(3, 2, 0);
  d += "\x21\xFE";
  for (int i = 0; i < 5; ++i) d += char(250) + std::string(250, 'c');
  d += std::string("\x00\x21\xF9\x04\x01\x00\x00\x00\x00", 9);
  Loaded m;
  measure_bytes(d, &m);
  ASSERT_EQ(m.rc, 0);
  EXPECT_EQ(m.transparent, -1);
  // Within the buffer it is found.
  Loaded near;
  measure_bytes(gif_header(3, 2, 0) + std::string("\x21\xFE\x02hi\x00\x21\xF9\x04\x01\x00\x00\x00\x00", 15), &near);
  EXPECT_EQ(near.transparent, 1);
}

// A palette file cut before tRNS or IEND counts as one without tRNS.
TEST(ImageProbe, PngChunkWalkEndsAtTheEndOfTheFile) {
  const std::string d = read_bytes(fixture("palette4_trns.png"));
  Loaded m;
  measure_bytes(d.substr(0, d.find("tRNS") - 4), &m);
  ASSERT_EQ(m.rc, 0);
  EXPECT_EQ(m.alpha, 0);
}

}  // namespace
