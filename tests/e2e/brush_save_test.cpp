// Saving brushes through the real player: each built-in format read back by
// an independent decoder (PIL, netpbm's ilbmtoppm and giftopnm; JPEG byte
// for byte against cjpeg), BMP rows and header, masks and alpha planes, bad
// formats and options, and a save that fails half-way leaving the old file.
#include <filesystem>
#include <string>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;

class BrushSave : public brush_test::BrushTest {
 protected:
  void SetUp() override
  {
    BrushTest::SetUp();
    magick("-seed 21 -size 13x7 plasma: -depth 8 PPM:src.ppm");
    magick("src.ppm PNG24:src.png");
  }
  static Argb opaque(Argb a)
  {
    for (uint32_t& w : a.words) w |= 0xFF000000u;
    return a;
  }
};

TEST_F(BrushSave, EachFormatReadsBackThroughItsOwnDecoder)
{
  ok("LoadBrush(1, 'src.png')\nSaveBrush(1, 'o.bmp')\nSaveBrush(1, 'o.png', 0, 1)\n"
     "SaveBrush(1, 'o.iff', 0, 4)\nSaveBrush(1, 'o.gif', 0, 3, {colors = 256, dither = 0})\n"
     "SaveBrush(1, 'o.jpg', 0, 2, 75)\nSaveBrush(1, 'q.jpg', 0, 2, {quality = 500})\n");
  const Argb want = ppm("src.ppm");
  EXPECT_EQ(pil("o.bmp", "opaque"), want);
  EXPECT_EQ(pil("o.png", "opaque"), want);
  pm_test::spit(dir_ / "iff.ppm", tool("ilbmtoppm o.iff"));
  EXPECT_EQ(ppm("iff.ppm"), want);
  // 91 pixels of a plasma keep their exact colours in a 256-colour palette.
  pm_test::spit(dir_ / "gif.ppm", tool("giftopnm o.gif"));
  EXPECT_EQ(ppm("gif.ppm"), want);
  // The JPEG encoder is libjpeg's, as cjpeg drives it; quality is clamped to 100.
  tool("cjpeg -quality 75 -outfile ref.jpg src.ppm");
  tool("cjpeg -quality 100 -outfile ref100.jpg src.ppm");
  EXPECT_EQ(pm_test::slurp(dir_ / "o.jpg"), pm_test::slurp(dir_ / "ref.jpg"));
  EXPECT_EQ(pm_test::slurp(dir_ / "q.jpg"), pm_test::slurp(dir_ / "ref100.jpg"));
}

TEST_F(BrushSave, BmpRowsArePaddedAndTheHeaderCountsTheFile)
{
  for (int w : {1, 2, 3, 4, 5}) {
    const std::string name = "w" + std::to_string(w) + ".bmp";
    ok("CreateBrush(1, " + std::to_string(w) + ", 2, 0x102030)\nWriteBrushPixel(1, 0, 0, 0xA0B0C0)\nSaveBrush(1, '" +
       name + "')\n");
    const std::string f = pm_test::slurp(dir_ / name);
    const size_t row = 3 * w + w % 4;
    ASSERT_EQ(f.size(), 54 + 2 * row) << w;
    auto u32 = [&](size_t at) {
      return uint32_t(uint8_t(f[at])) | uint32_t(uint8_t(f[at + 1])) << 8 | uint32_t(uint8_t(f[at + 2])) << 16 |
             uint32_t(uint8_t(f[at + 3])) << 24;
    };
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), f.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), static_cast<uint32_t>(w));
    // Bottom-up: the second row in the file is the picture's first.
    EXPECT_EQ(f.substr(54 + row, 3), "\xC0\xB0\xA0");
    EXPECT_EQ(f.substr(54, 3), "\x30\x20\x10");
    for (size_t pad = 3 * w; pad < row; pad++) EXPECT_EQ(f[54 + pad], '\0') << w;
    EXPECT_EQ(pil(name, "opaque").width, w);
  }
}

TEST_F(BrushSave, MasksAndAlphaPlanes)
{
  magick("-size 3x2 xc:'rgba(255,0,0,0.5)' -fill '#00FF0000' -draw 'point 1,0' PNG32:a.png");
  ok("LoadBrush(1, 'a.png', {loadalpha = 1})\nSaveBrush(1, 'alpha.png', -1, 1)\n"
     "CreateBrush(2, 3, 1, 0x00FF00, {mask = 1})\nWriteBrushPixel(2, 1, 0, 0x00FF00, 0)\n"
     "SaveBrush(2, 'key.png', 0x0000FF, 1)\nSaveBrush(2, 'key.gif', 0x0000FF, 3)\n"
     "CreateBrush(3, 2, 1, 0x000000)\nSaveBrush(3, 'black.gif', 0, 3)\n");
  // An alpha plane is written as the file's alpha.
  EXPECT_EQ(pil("alpha.png"), pil("a.png"));
  // Pixels a mask hides take the key colour; a GIF makes that its transparent index.
  EXPECT_EQ(pil("key.png", "opaque").words, (std::vector<uint32_t>{0xFF00FF00, 0xFF0000FF, 0xFF00FF00}));
  EXPECT_EQ(pil("key.gif").words, (std::vector<uint32_t>{0xFF00FF00, 0x000000FF, 0xFF00FF00}));
  // A brush with nothing transparent has no transparent colour either.
  EXPECT_EQ(pil("black.gif").words, (std::vector<uint32_t>{0xFF000000, 0xFF000000}));
}

TEST_F(BrushSave, BadFormatsAndOptions)
{
  EXPECT_EQ(failure("CreateBrush(1, 2, 2)\nSaveBrush(1, 'x.out', 0, 9)"), message(ERR_UNKNOWNIMGOUT));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.out"));
  for (const char* colours : {"0", "257"})
    EXPECT_EQ(failure(std::string("CreateBrush(1, 2, 2)\nSaveBrush(1, 'x.gif', 0, 3, {colors = ") + colours + "})"),
              message(ERR_WRONGUSAGE))
        << colours;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.gif"));
  set_error_arg_string("nofolder/x.bmp");
  EXPECT_EQ(failure("CreateBrush(1, 2, 2)\nSaveBrush(1, 'nofolder/x.bmp')"), message(ERR_WRITEFILE));
  EXPECT_EQ(failure("SaveBrush(4, 'x.bmp')"), brush_test::message_with(ERR_FINDBRUSH, 4));
}

TEST_F(BrushSave, AFullDiskIsReportedAsOne)
{
  // /dev/full takes the open and fails every write; not a regular file, it
  // is written directly. The BMP header's failure is no lack of memory.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* format : {"0", "3", "4"})
    EXPECT_EQ(failure(std::string("CreateBrush(1, 300, 300)\nSaveBrush(1, '/dev/full', -1, ") + format + ")"),
              message(ERR_WRITE))
        << format;
}

TEST_F(BrushSave, SidesPastAMillionAndPastTheFormatsFields)
{
  // PNG sides reach 2^31 - 1: a brush over a million pixels long saves and
  // loads again, as PIL reads it (netpbm's tools keep libpng's million).
  ok("CreateBrush(1, 1100000, 1, 0x102030)\nWriteBrushPixel(1, 1099999, 0, 0xA0B0C0)\nSaveBrush(1, 'w.png', -1, 1)\n"
     "CreateBrush(2, 1, 1100000, 0x405060)\nSaveBrush(2, 't.png', -1, 1)\n");
  const std::string read = "/usr/bin/python3 -c " +
                           pm_test::quote("import sys\nfrom PIL import Image\nfor f in sys.argv[1:]:\n"
                                          " im = Image.open(f)\n w, h = im.size\n"
                                          " print(w, h, im.getpixel((w - 2, h - 1)), im.getpixel((w - 1, h - 1)))");
  EXPECT_EQ(tool(read + " w.png t.png"), "1100000 1 (16, 32, 48) (160, 176, 192)\n1 1100000 (64, 80, 96) (64, 80, 96)\n");
  EXPECT_EQ(ok("LoadBrush(1, 'w.png')\nLoadBrush(2, 't.png')\nDebugPrint(ReadBrushPixel(1, 1099999, 0))\n"
               "DebugPrint(ReadBrushPixel(2, 0, 1099999))\n"),
            "10531008 -1\n4214880 -1\n");
  // GIF and ILBM keep each side in 16 bits, JPEG below 65501: a longer
  // side is refused before any file is touched, never written cut short.
  for (const char* format : {"2", "3", "4"})
    for (const char* size : {"70000, 1", "1, 70000"}) {
      pm_test::spit(dir_ / "old", "the old file");
      EXPECT_EQ(failure(std::string("CreateBrush(1, ") + size + ")\nSaveBrush(1, 'old', -1, " + format + ")"),
                message(ERR_WRONGUSAGE))
          << format << " " << size;
      EXPECT_EQ(pm_test::slurp(dir_ / "old"), "the old file") << format;
    }
  ok("CreateBrush(1, 65500, 1)\nSaveBrush(1, 'j.jpg', -1, 2)\nCreateBrush(2, 65535, 1)\nSaveBrush(2, 'g.gif', -1, 3)\n"
     "SaveBrush(2, 'i.iff', -1, 4)\n");
  for (const char* command : {"giftopnm g.gif", "ilbmtoppm i.iff"})
    EXPECT_NE(tool("sh -c " + pm_test::quote(std::string(command) + " 2>/dev/null | pamfile -")).find("65535 by 1"), std::string::npos)
        << command;
  const std::string sizes = tool(read + " g.gif j.jpg");
  EXPECT_EQ(sizes.substr(0, 8), "65535 1 ");
  EXPECT_NE(sizes.find("\n65500 1 "), std::string::npos) << sizes;
}

TEST_F(BrushSave, AFailedSaveLeavesTheOldFile)
{
  // The file-size limit stops the write half-way (SIGXFSZ ignored, so the
  // write fails instead of the process): the old picture is untouched and
  // no partial file is left beside it.
  magick("-seed 5 -size 300x300 xc: +noise Random PNG24:noise.png");
  // The last name is as long as a name may be: its temporary is too.
  struct Save {
    int format;
    std::string name;
  } saves[] = {{0, "old0"}, {1, "old1"}, {3, "old3"}, {4, "old4"}, {0, std::string(255, 'n')}};
  for (const Save& save : saves) {
    const int format = save.format;
    const std::string& name = save.name;
    pm_test::spit(dir_ / name, "the old file");
    compile_tl("LoadBrush(1, 'noise.png')\nSaveBrush(1, '" + name + "', 0, " + std::to_string(format) + ")\n", "big");
    pm_test::RunResult r = run("sh -c " + pm_test::quote("trap '' XFSZ; ulimit -f 16; exec " +
                                                         pm_test::quote(pm_test::player_path()) + " -QUIET big.pma"));
    EXPECT_EQ(r.status, 1) << format << r.err;
    EXPECT_EQ(pm_test::slurp(dir_ / name), "the old file") << format;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().rfind("." + name.substr(0, 200), 0), std::string::npos) << e.path();
  }
  // A save that succeeds replaces it, keeping its permissions.
  std::filesystem::permissions(dir_ / "old0", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ok("CreateBrush(1, 2, 2)\nSaveBrush(1, 'old0')");
  EXPECT_EQ(pm_test::slurp(dir_ / "old0").substr(0, 2), "BM");
  EXPECT_EQ(std::filesystem::status(dir_ / "old0").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A name is taken whole: "./" repeated up to "x.bmp" at byte 4095, then
// "zzz/y.bmp". Cut to 4095 bytes it named x.bmp, which the save wrote and
// reported as done; whole, no folder zzz holds it and the save fails.
TEST_F(BrushSave, ALongNameIsNotCutToAnotherFile)
{
  EXPECT_EQ(ok("ExitOnError(0)\nCreateBrush(1, 4, 4, 0xFF0000)\n"
               "SaveBrush(1, RepeatStr('./', 2045) .. 'x.bmp' .. 'zzz/y.bmp')\nDebugPrint(GetLastError())\n"),
            std::to_string(ERR_WRITEFILE) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.bmp"));
}

}  // namespace
