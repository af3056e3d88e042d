// ILBM reading against ilbmtoppm (HAM against the player's formula over the
// codes ilbmtoppm reads), palette and key requests, bad headers, and the
// writer round-tripped through ilbmtoppm.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/error/error.h"
#include "base/mem.h"
#include "pixel/picture_refs.h"
#include "pixel/formats/ilbm_codec.h"
#include "pixel/formats/image_input.h"
#include "support/run_in_folder.h"

namespace {

using namespace pm_test;

// 1, 4 and 8 planes, ByteRun1 and uncompressed, 24 planes, HAM6 and HAM8
// (ppmtoilbm), Extra-Half-Brite with CAMG behind BODY and mask planes
// (crafted).
const char* const kIlbmFixtures[] = {
    "planes1", "planes4", "planes8", "planes4_plain", "deep24", "deep24_plain", "ham6", "ham8",
    "ehb_camg_after_body", "mask_plain", "mask_byterun1",
};

class IlbmFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(IlbmFixture, LoadsWhatTheReferenceDecodes) {
  const std::string name = GetParam();
  expect_loads_as_reference(name + ".iff", name + ".ref.ppm", IMAGE_KIND_ILBM);
}

INSTANTIATE_TEST_SUITE_P(Ilbm, IlbmFixture, ::testing::ValuesIn(kIlbmFixtures),
                         fixture_test_name);

TEST(IlbmRead, PaletteCopyOnlyForIndexedPictures) {
  for (const char* name : {"planes4.iff", "ham6.iff", "deep24.iff"}) {
    Loaded p;
    load_picture(fixture(name), &p);
    // Stops at the first picture that fails to load, so the palette check below cannot pass for
    // the HAM and 24-plane files merely because nothing was loaded.
    ASSERT_EQ(p.rc, 0) << name;
    EXPECT_EQ(p.palette != nullptr, std::string(name) == "planes4.iff") << name;
  }
}

// The palette of planes4.iff, as the loader hands it out.
std::vector<uint32_t> file_palette(const char* name) {
  // Returns a copy, so the colours outlive the local load. The check is an EXPECT because ASSERT
  // macros need a void function; with no palette the caller gets 256 zeros and can still index the
  // result.
  Loaded p;
  load_picture(fixture(name), &p);
  EXPECT_NE(p.palette, nullptr);
  return p.palette ? std::vector<uint32_t>(p.palette, p.palette + 256) : std::vector<uint32_t>(256);
}

TEST(IlbmRead, CallerPaletteReplacesTheFirstEntries) {
  const std::vector<uint32_t> pal = file_palette("planes4.iff");
  // 0xFFFFFFFF leaves its entry alone: entries 0 and 1 are replaced, while entry 2 must still hold
  // the file's colour.
  const uint32_t caller[] = {0x111111, 0x222222, 0xFFFFFFFF};
  Loaded p, plain;
  load_picture(fixture("planes4.iff"), &p, {.palette = caller});
  load_picture(fixture("planes4.iff"), &plain);
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.palette[0], 0x111111u);
  EXPECT_EQ(p.palette[1], 0x222222u);
  EXPECT_EQ(p.palette[2], pal[2]);
  EXPECT_EQ(p.transparent, IMAGE_NO_KEY);
  for (int i = 0; i < p.width * p.height; ++i) {
    const uint32_t was = plain.pixels()[i];
    // Maps by colour, not by index, since only decoded pixels are at hand. This relies on no other
    // used entry of the file's palette repeating the colour of entry 0 or 1.
    const uint32_t want = was == pal[0] ? 0x111111 : was == pal[1] ? 0x222222 : was;
    ASSERT_EQ(p.pixels()[i], want) << i;
  }
}

TEST(IlbmRead, OnePlaneTakesThePenColourAndKeysTheTransparentEntry) {
  Loaded p;
  load_picture(fixture("one_plane.iff"), &p, {.pen = 0x445566});
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.transparent, 0x010203);  // entry 0, the transparent index
  EXPECT_EQ(p.palette[0], 0x010203u);
  EXPECT_EQ(p.palette[1], 0x445566u);
  EXPECT_EQ(p.pixels()[1], 0x445566u);
}

// The first key 0xA8A8A8 is in the palette: the next one free is 0xA8A8B7.
TEST(IlbmRead, MaskingTwoGetsAKeyColourNotInThePalette) {
  for (int mode : {IMAGE_TRANSPARENCY_KEY, IMAGE_TRANSPARENCY_ALPHA}) {
    Loaded p, plain;
    load_picture(fixture("key_colour.iff"), &p, {.transparency = mode});
    // Loaded without a transparency request, this copy keeps the file's own colours and so shows
    // which pixels use entry 2.
    load_picture(fixture("key_colour.iff"), &plain);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.transparent, 0xA8A8B7);
    EXPECT_EQ(p.palette[2], 0xA8A8B7u);
    // Entry 5 is the one that already holds the first key colour. It must stay as it is, or its
    // opaque pixels would become transparent.
    EXPECT_EQ(p.palette[5], 0xA8A8A8u);
    EXPECT_EQ(plain.transparent, IMAGE_NO_KEY);
    int keyed = 0;
    for (int i = 0; i < p.width * p.height; ++i)
      if (plain.pixels()[i] == plain.palette[2]) {
        EXPECT_EQ(p.pixels()[i], 0xA8A8B7u);
        ++keyed;
      }
    // Without a pixel of entry 2 in the fixture, the loop above would compare nothing and still
    // pass.
    EXPECT_GT(keyed, 0);
  }
}

// BMHD fields, from the chunk's id: width at +8, height at +10, planes at
// +16, masking at +17, transparent index at +20.
std::string patch_bmhd(std::string data, size_t field, std::initializer_list<uint8_t> bytes) {
  // The chunk must be present, as the search result is not checked. Bytes are overwritten in
  // place, so the length and all later offsets stay the same, and the by-value parameter leaves
  // the caller's string unchanged.
  size_t at = data.find("BMHD") + field;
  for (uint8_t b : bytes) data[at++] = char(b);
  return data;
}

TEST(IlbmRead, ATransparentIndexPastThePaletteIsNoKey) {
  // The field is big-endian, so 0x01 0x00 is index 256, one past the last of the 256 palette
  // entries.
  MemoryFile f(patch_bmhd(read_bytes(fixture("key_colour.iff")), 20, {0x01, 0x00}));
  Loaded p;
  load_picture(f.name(), &p, {.transparency = IMAGE_TRANSPARENCY_KEY});
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.transparent, IMAGE_NO_KEY);
  MemoryFile g(patch_bmhd(read_bytes(fixture("one_plane.iff")), 20, {0x01, 0x00}));
  Loaded q;
  load_picture(g.name(), &q, {.transparency = IMAGE_TRANSPARENCY_KEY});
  ASSERT_EQ(q.rc, 0);
  EXPECT_EQ(q.transparent, IMAGE_NO_KEY);
}

TEST(IlbmRead, UnusableHeadersAndMissingChunksFail) {
  const std::string good = read_bytes(fixture("planes4_plain.iff"));
  // Renames a chunk instead of removing it, so its length field still leads to the next chunk and
  // only the id is missed.
  auto without = [&](const char* id) {
    std::string d = good;
    d.replace(d.find(id), 4, "XXXX");
    return d;
  };
  // Height bytes 0x80 0x01 are -32767 as a signed 16-bit number. The plane counts 0, 9, 23 and 25
  // are neighbours of the loadable 1, 8 and 24. Cutting three bytes takes more than a possible pad
  // byte, so pixel data is lost.
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"width 0", patch_bmhd(good, 8, {0, 0})},
      {"height 0", patch_bmhd(good, 10, {0, 0})},
      {"negative height", patch_bmhd(good, 10, {0x80, 0x01})},
      {"0 planes", patch_bmhd(good, 16, {0})},
      {"9 planes", patch_bmhd(good, 16, {9})},
      {"23 planes", patch_bmhd(good, 16, {23})},
      {"25 planes", patch_bmhd(good, 16, {25})},
      {"no CMAP", without("CMAP")},
      {"no BODY", without("BODY")},
      {"body cut short", good.substr(0, good.size() - 3)},
      {"no BMHD", without("BMHD")},
  };
  for (const auto& c : cases) {
    MemoryFile f(c.data);
    Loaded p;
    load_picture(f.name(), &p);
    EXPECT_EQ(p.rc, ERR_LOADPICTURE2) << c.what;
  }
}

TEST(IlbmRead, CompressedBodyCutAnywhereFails) {
  const std::string good = read_bytes(fixture("planes8.iff"));
  // Skips the 4-byte id and the 4-byte length, so the first cut leaves an empty body whose header
  // still declares the full length.
  const size_t body = good.find("BODY") + 8;
  for (size_t cut = body; cut < good.size() - 1; cut += 7) {  // the last byte is the pad byte
    MemoryFile f(good.substr(0, cut));
    Loaded p;
    load_picture(f.name(), &p);
    EXPECT_EQ(p.rc, ERR_LOADPICTURE2) << cut;
  }
}

// One row of pixels: a HAM code per byte and the colour expected for each.
struct HamCase {
  std::vector<uint8_t> codes;
  std::vector<uint32_t> want;
};

// The top two bits of a code choose the action: 00 takes a palette entry, 01 sets blue, 10 red and
// 11 green. In HAM6 the low four bits become the high nibble and the low nibble is cleared: 0x35
// is 11 0101, so green 0x34 becomes 0x50.
TEST(IlbmHam, CodesModifyOneComponentOfThePixelToTheLeft) {
  uint32_t pal[256] = {};
  pal[1] = 0x123456;
  pal[3] = 0xABCDEF;
  const HamCase ham6[] = {
      {{0x01, 0x2F}, {0x123456, 0xF03456}},              // red
      {{0x01, 0x1A}, {0x123456, 0x1234A0}},              // blue
      {{0x01, 0x35}, {0x123456, 0x125056}},              // green
      {{0x2F, 0x3F, 0x1F, 0x03}, {0xF00000, 0xF0F000, 0xF0F0F0, 0xABCDEF}},  // rows start black
  };
  for (const auto& c : ham6) {
    std::vector<uint32_t> out(c.codes.size());
    ilbm_decode_ham6(c.codes.data(), out.data(), pal, int(c.codes.size()), 1);
    EXPECT_EQ(out, c.want);
  }
  // Six value bits are shifted left by two, and the component's old low bits are not kept: 0xBF
  // gives red 0x3F << 2 = 0xFC, and 0x41 turns blue 0xEF into 0x04.
  const HamCase ham8[] = {
      {{0x01, 0xBF}, {0x123456, 0xFC3456}},  // red, 6 bits
      {{0x03, 0x41}, {0xABCDEF, 0xABCD04}},  // blue
      {{0x01, 0xC0}, {0x123456, 0x120056}},  // green
  };
  for (const auto& c : ham8) {
    std::vector<uint32_t> out(c.codes.size());
    ilbm_decode_ham8(c.codes.data(), out.data(), pal, int(c.codes.size()), 1);
    EXPECT_EQ(out, c.want);
  }
}

// A control byte n up to 127 precedes n + 1 literal bytes; a larger one repeats the next byte 257
// - n times. So 0xFE means three copies and 0x81 means 128, which splits 130 equal bytes into 128
// and 2.
TEST(IlbmPack, ByteRun1Groups) {
  const struct {
    std::vector<uint8_t> in, out;
  } cases[] = {
      {{1, 2, 3}, {2, 1, 2, 3}},
      {{7, 7, 1, 2}, {0xFF, 7, 1, 1, 2}},           // two equal bytes start a group as a run
      {{1, 7, 7, 2}, {3, 1, 7, 7, 2}},              // but not inside one
      {{1, 7, 7, 7, 2}, {0, 1, 0xFE, 7, 0, 2}},     // three do
      {std::vector<uint8_t>(130, 9), {0x81, 9, 0xFF, 9}},  // runs stop at 128
  };
  for (const auto& c : cases) {
    // Worst case: every byte is literal, with one control byte per started group of 128.
    std::vector<uint8_t> out(c.in.size() + c.in.size() / 128 + 1);
    out.resize(ilbm_pack_row(c.in.data(), c.in.size(), out.data()));
    EXPECT_EQ(out, c.out);
  }
  // Literal groups stop at 128 bytes.
  std::vector<uint8_t> in(300);
  // Neighbours differ by 7 modulo 256, so no run can form.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7);
  std::vector<uint8_t> out(in.size() + in.size() / 128 + 1);
  out.resize(ilbm_pack_row(in.data(), in.size(), out.data()));
  // 300 literals and 3 control bytes. Groups of 128, 128 and 44 put the control bytes at 0, 129
  // and 258, and the last is 44 - 1 = 43.
  ASSERT_EQ(out.size(), 303u);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[129], 127);
  EXPECT_EQ(out[258], 43);
}

class IlbmWrite : public FolderTest {};

TEST_F(IlbmWrite, RoundTripsThroughIlbmtoppm) {
  const int w = 17, h = 3;  // 4 bytes per plane row
  std::vector<uint32_t> px = noise_pixels(w, h, 21);
  for (int i = 0; i < 9; ++i) px[i] = 0x80FF8000;  // runs, and alpha that is not written
  const std::string path = (dir_ / "out.iff").string();
  ASSERT_EQ(image_write_ilbm(path.c_str(), px.data(), w, h), 0);
  const std::string data = read_bytes(path);
  ASSERT_GE(data.size(), 48u);
  // The FORM length leaves out its own id and length field, 8 bytes in all.
  EXPECT_EQ(load_u32be(reinterpret_cast<const uint8_t*>(data.data()) + 4), data.size() - 8);
  const RunResult r = run("ilbmtoppm " + quote(path));
  ASSERT_EQ(r.status, 0) << r.err;
  // Alpha is not stored, so it is cleared before both comparisons; our reader also returns pixels
  // with a zero top byte.
  for (auto& p : px) p &= 0xFFFFFF;
  EXPECT_TRUE(pixels_match(px.data(), w, h, read_pnm_data(r.out), false));
  // And our reader takes it back.
  Loaded back;
  load_picture(path, &back);
  ASSERT_EQ(back.rc, 0);
  EXPECT_EQ(std::vector<uint32_t>(back.pixels(), back.pixels() + w * h), px);
}

TEST_F(IlbmWrite, WriteFailures) {
  const uint32_t px[4] = {1, 2, 3, 4};
  const std::string missing = (dir_ / "no" / "x.iff").string();
  // The folder "no" does not exist, so the file cannot be created, and the error carries its name.
  EXPECT_EQ(image_write_ilbm(missing.c_str(), px, 2, 2), ERR_WRITEFILE);
  EXPECT_EQ(std::string(error_arg_string()), missing);
  const std::string path = (dir_ / "full.iff").string();
  std::vector<uint32_t> big = noise_pixels(200, 100, 1);
  // 200 x 100 pixels of 24 bits are 60000 bytes before packing, and noise hardly packs, so the
  // limit is hit while writing. The lambda returns 0 for the expected error.
  EXPECT_EQ(with_file_size_limit(2000, [&] { return image_write_ilbm(path.c_str(), big.data(), 200, 100) == ERR_WRITE ? 0 : 1; }), 0);
}

}  // namespace
