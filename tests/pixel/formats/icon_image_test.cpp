// The icon image writer: an icon file built around its output decodes, in
// Debian's python3-pil, to the pixels and transparency it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/file_handle.h"
#include "core/files/file_types.h"
#include "pixel/formats/icon_image.h"
#include "support/run_in_folder.h"

namespace {

class IconImage : public pm_test::FolderTest {};

void put_le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
}

// The 6-byte icon directory, one 16-byte entry and the 40-byte image header.
std::string icon_headers(int w, int h) {
  std::string out;
  put_le(out, 0, 2);
  put_le(out, 1, 2);  // an icon
  put_le(out, 1, 2);  // one image
  out += char(w);
  out += char(h);
  out += '\0';  // no palette
  out += '\0';
  put_le(out, 1, 2);   // planes
  put_le(out, 32, 2);  // bits per pixel
  put_le(out, uint32_t(40 + icon_image_data_size(w, h)), 4);
  put_le(out, 22, 4);  // the image starts after the directory
  put_le(out, 40, 4);
  put_le(out, uint32_t(w), 4);
  put_le(out, uint32_t(2 * h), 4);  // colour rows and mask rows
  put_le(out, 1, 2);
  put_le(out, 32, 2);
  out.append(24, '\0');
  return out;
}

// A 3 x 2 picture with opaque, half-transparent and one fully transparent
// pixel, in a row of 4 pixels (the last one not part of the picture).
const uint32_t pixels[2][4] = {
    {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xDEADBEEF},
    {0xFF112233, 0xFFFFFFFF, 0xC0808080, 0xDEADBEEF},
};

// Decodes the icon with PIL and prints its pixels as aarrggbb, then its
// transparency mask read by PIL's own 1-bit decoder (bottom-up rows of
// `stride` bytes), one line per row.
const char decoder[] = R"(
import sys
from PIL import Image
path = sys.argv[1]
im = Image.open(path).convert("RGBA")
w, h = im.size
print(w, h)
for y in range(h):
    print(" ".join("%02x%02x%02x%02x" % ((a, r, g, b)) for r, g, b, a in (im.getpixel((x, y)) for x in range(w))))
data = open(path, "rb").read()
off = 22 + 40 + w * h * 4
stride = ((w + 31) >> 3) & ~3
mask = Image.frombuffer("1", (w, h), data[off:off + stride * h], "raw", "1", stride, -1)
for y in range(h):
    print("".join("1" if mask.getpixel((x, y)) else "0" for x in range(w)))
)";

const char expected_decoding[] =
    "3 2\n"
    "ffff0000 8000ff00 000000ff\n"
    "ff112233 ffffffff c0808080\n"
    "001\n"
    "000\n";

TEST_F(IconImage, FileDecodesInAnIndependentReader) {
  const std::string path = (dir_ / "t.ico").string();
  FileHandle* f = vfs_open(path.c_str(), VFS_WRITE, nullptr);
  ASSERT_NE(f, nullptr);
  const std::string head = icon_headers(3, 2);
  ASSERT_EQ(vfs_write(f, head.data(), head.size()), head.size());
  EXPECT_EQ(icon_write_image_data(&pixels[0][0], 3, 2, 4, nullptr, f), ERR_NONE);
  ASSERT_NE(vfs_close(f), 0);

  pm_test::spit(dir_ / "decode.py", decoder);
  pm_test::RunResult r = run("/usr/bin/python3 decode.py t.ico");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected_decoding);
}

TEST_F(IconImage, BufferHoldsTheSameBytesAfterTheHeader) {
  const std::string path = (dir_ / "t.bin").string();
  FileHandle* f = vfs_open(path.c_str(), VFS_WRITE, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(icon_write_image_data(&pixels[0][0], 3, 2, 4, nullptr, f), ERR_NONE);
  ASSERT_NE(vfs_close(f), 0);
  const std::string written = pm_test::slurp(path);

  const size_t size = icon_image_data_size(3, 2);
  ASSERT_EQ(size, 3 * 2 * 4 + 4 * 2u);  // mask rows padded to 4 bytes
  std::vector<uint8_t> buffer(40 + size, 0xAA);
  EXPECT_EQ(icon_write_image_data(&pixels[0][0], 3, 2, 4, buffer.data(), nullptr), ERR_NONE);
  EXPECT_EQ(buffer[39], 0xAA);  // the header is the caller's
  EXPECT_EQ(std::string(buffer.begin() + 40, buffer.end()), written);
}

TEST(IconMask, RowsPadToFourBytes) {
  const int cases[][2] = {{1, 4}, {16, 4}, {32, 4}, {33, 8}, {64, 8}, {65, 12}};
  for (const auto& c : cases) EXPECT_EQ(icon_mask_row_bytes(c[0]), c[1]) << c[0];
}

TEST_F(IconImage, ShortWriteAndBadSizes) {
  const std::string path = (dir_ / "ro.bin").string();
  pm_test::spit(path, "");
  FileHandle* f = vfs_open(path.c_str(), VFS_READ, nullptr);  // refuses writes
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(icon_write_image_data(&pixels[0][0], 3, 2, 4, nullptr, f), ERR_WRITE);
  vfs_close(f);
  uint8_t buffer[64];
  EXPECT_EQ(icon_write_image_data(&pixels[0][0], 0, 2, 4, buffer, nullptr), ERR_BADDIMENSIONS);
  EXPECT_EQ(icon_write_image_data(&pixels[0][0], 3, -1, 4, buffer, nullptr), ERR_BADDIMENSIONS);
}

}  // namespace
