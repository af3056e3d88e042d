// The size ceiling of decoded pictures: a header may declare a picture of
// gigabytes in a few bytes; past 2^31 - 1 bytes of ARGB the load fails with
// ERR_BITMAP before any reader allocates.
#include <gtest/gtest.h>

#include <string>

#include "pixel/formats/image_memory.h"
#include "pixel/picture_refs.h"

namespace {

using namespace pm_test;

// The casts keep the low 8 bits, and the braces build a two-character string, so zero bytes
// survive: 60000 is 0xEA60 and gives EA 60.
std::string be16(int v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string le16(int v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string be32(uint32_t v) { return be16(int(v >> 16)) + be16(int(v & 0xFFFF)); }
std::string le32(uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }

TEST(ImageCeiling, TheRuleItself)
{
  EXPECT_TRUE(image_argb_fits(0, 0));
  EXPECT_TRUE(image_argb_fits(23170, 23170));   // 2147395600 bytes
  EXPECT_FALSE(image_argb_fits(23171, 23170));  // 2147488280 bytes
  // 536870911 * 4 is 2147483644, the last multiple of 4 under the ceiling; one more pixel makes
  // exactly 2^31.
  EXPECT_TRUE(image_argb_fits(536870911, 1));
  EXPECT_FALSE(image_argb_fits(536870912, 1));
  EXPECT_FALSE(image_argb_fits(-1, 5));
  // The byte count, 17179344900, does not even fit in 32 bits.
  EXPECT_EQ(image_argb_alloc(65535, 65535), nullptr);
}

TEST(ImageCeiling, EveryReaderRefusesAHugeHeader)
{
  // Explicit lengths keep zero bytes that would otherwise end a literal early.
  const std::string gif = std::string("GIF89a") + le16(65535) + le16(65535) + std::string("\0\0\0", 3) + ";";
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(60000) + be32(60000) +
                          std::string("\x08\x02\0\0\0", 5) + be32(0);
  const std::string jfif = std::string("\xFF\xE0", 2) + be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
  const std::string jpeg = std::string("\xFF\xD8", 2) + jfif + std::string("\xFF\xC0", 2) + be16(17) + std::string(1, '\x08') + be16(60000) +
                           be16(60000) + std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10) + "\xFF\xD9";
  const std::string bmp = std::string("BM") + le32(0) + le32(0) + le32(54) + le32(40) + le32(40000) + le32(40000) +
                          le16(1) + le16(24) + std::string(24, '\0');
  // The lengths add up: 40 is the ILBM id (4), the BMHD chunk (8 + 20) and the empty BODY (8).
  // Byte 0x18 declares 24 planes.
  const std::string iff = std::string("FORM") + be32(40) + "ILBM" + "BMHD" + be32(20) + be16(60000) + be16(60000) +
                          std::string(4, '\0') + std::string(1, '\x18') + std::string(11, '\0') + "BODY" + be32(0);
  for (const auto& [what, bytes] : {std::pair{"gif", gif}, {"png", png}, {"jpeg", jpeg}, {"bmp", bmp}, {"ilbm", iff}}) {
    MemoryFile f(bytes);
    Loaded p;
    load_picture(f.name(), &p);
    // None of these files holds pixel data, so this error, unlike ERR_LOADPICTURE2, shows that the
    // declared size was what stopped the load.
    EXPECT_EQ(p.rc, ERR_BITMAP) << what;
    EXPECT_EQ(p.image, nullptr) << what;
    // Measuring such a file still works: it allocates nothing.
    Loaded m;
    load_picture(f.name(), &m, {.measure = true});
    EXPECT_EQ(m.rc, 0) << what;
    // 23170 is the largest square side that fits; the declared sides, 40000 to 65535, must come
    // back as positive numbers.
    EXPECT_GT(m.width, 23170) << what;
  }
}

}  // namespace
