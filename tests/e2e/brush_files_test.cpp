// Loading brushes through the real player: pictures ImageMagick made in
// every format the readers know, with their alpha, transparent pens and key
// colours, crops and odd sizes, linked into the applet and declared by it;
// each brush dumped as ARGB and compared with PIL's or djpeg's decoding.
#include <string>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;

class BrushFiles : public brush_test::BrushTest {
 protected:
  // Loads file with the option text and dumps it.
  Argb load(const std::string& file, int w, int h, const std::string& options = "")
  {
    return dump_one("LoadBrush(1, '" + file + "'" + (options.empty() ? "" : ", " + options) + ")\ndump(1, " +
                    std::to_string(w) + ", " + std::to_string(h) + ")\n");
  }
};

TEST_F(BrushFiles, EveryFormatLoadsAsItsDecodersSee)
{
  magick("-seed 3 -size 7x5 plasma: \\( -size 7x5 gradient: \\) -alpha off -compose copy_opacity -composite "
         "PNG32:rgba.png");
  magick("-size 6x4 xc:red -fill blue -draw 'point 1,1' -fill lime -draw 'point 4,2' -transparent red PNG8:pal.png");
  magick("-seed 5 -size 5x3 plasma: -colorspace Gray -depth 8 -define png:color-type=0 grey.png");
  magick("-seed 2 -size 9x3 plasma: BMP3:rgb.bmp");
  magick("-seed 6 -size 1x1 plasma: PNG24:one.png");
  magick("-seed 7 -size 13x1 plasma: PNG24:row.png");
  magick("-seed 8 -size 1x9 plasma: PNG24:column.png");
  struct Case {
    const char* file;
    int w, h;
    const char* options;
    const char* view;
  } cases[] = {
      {"rgba.png", 7, 5, "{loadalpha = 1}", "alpha"},
      {"rgba.png", 7, 5, "", "opaque"},
      {"pal.png", 6, 4, "{loadalpha = 1}", "alpha"},
      {"grey.png", 5, 3, "", "opaque"},
      {"rgb.bmp", 9, 3, "", "opaque"},
      {"one.png", 1, 1, "", "opaque"},
      {"row.png", 13, 1, "", "opaque"},
      {"column.png", 1, 9, "", "opaque"},
  };
  for (const Case& c : cases) {
    Argb want = pil(c.file, c.view);
    ASSERT_EQ(want.width, c.w) << c.file;
    EXPECT_EQ(load(c.file, c.w, c.h, c.options), want) << c.file << " " << c.options;
  }
}

TEST_F(BrushFiles, JpegPixelsAreDjpegs)
{
  magick("-seed 4 -size 11x7 plasma: -quality 85 photo.jpg");
  tool("djpeg -pnm -outfile photo.ppm photo.jpg");
  EXPECT_EQ(load("photo.jpg", 11, 7), ppm("photo.ppm"));
}

TEST_F(BrushFiles, TransparencyFromPensKeysAndAlpha)
{
  // A GIF's transparent pen becomes the alpha plane when asked for.
  magick("-size 5x4 xc:red -fill blue -draw 'rectangle 1,1 2,2' -transparent red pen.gif");
  Argb gif = load("pen.gif", 5, 4, "{loadtransparency = 1}");
  Argb want = pil("pen.gif");
  ASSERT_EQ(gif.words.size(), want.words.size());
  for (size_t i = 0; i < want.words.size(); i++) {
    EXPECT_EQ(gif.words[i] >> 24, want.words[i] >> 24) << i;
    if (want.words[i] >> 24) {
      EXPECT_EQ(gif.words[i], want.words[i]) << i;
    }
  }
  // A key colour makes a mask: its pixels are invisible.
  magick("-size 4x3 xc:'#102030' -fill '#FF8000' -draw 'point 2,1' key.bmp");
  EXPECT_EQ(load("key.bmp", 4, 3, "{transparency = 0x102030}"), pil("key.bmp", "102030"));
  EXPECT_EQ(load("key.bmp", 4, 3, "0xFF8000"), pil("key.bmp", "FF8000"));
  // globalalpha fills a plane of its own, or scales the picture's.
  Argb half = load("key.bmp", 4, 3, "{globalalpha = 128}");
  for (uint32_t w : half.words) EXPECT_EQ(w >> 24, 128u);
  magick("-size 2x1 xc:'rgba(0,0,255,0.4)' PNG32:part.png");
  Argb scaled = load("part.png", 2, 1, "{loadalpha = 1, globalalpha = 128}");
  const uint32_t a = pil("part.png").words[0] >> 24;
  EXPECT_EQ(scaled.words[0] >> 24, a * 128 / 255);
}

TEST_F(BrushFiles, CropRectanglesAreClippedToThePicture)
{
  magick("-seed 9 -size 8x6 plasma: PNG24:p.png");
  Argb all = pil("p.png", "opaque");
  auto part = [&](int x, int y, int w, int h) {
    Argb a{w, h, {}};
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++) a.words.push_back(all.at(x + i, y + j));
    return a;
  };
  EXPECT_EQ(load("p.png", 3, 2, "{x = 2, y = 3, width = 3, height = 2}"), part(2, 3, 3, 2));
  // Running past the edges is clipped, not an error.
  EXPECT_EQ(load("p.png", 3, 2, "{x = 5, y = 4, width = 10, height = 10}"), part(5, 4, 3, 2));
  EXPECT_EQ(failure("LoadBrush(1, 'p.png', {x = 8})"), message(ERR_COORDSRANGE));
  EXPECT_EQ(failure("LoadBrush(1, 'p.png', {y = -1})"), message(ERR_NEGCOORDS));
}

TEST_F(BrushFiles, ScaledLoads)
{
  magick("-seed 3 -size 7x5 plasma: \\( -size 7x5 gradient: \\) -alpha off -compose copy_opacity -composite "
         "PNG32:rgba.png");
  const Argb src = pil("rgba.png");
  // Twice the size without smoothing repeats each pixel, alpha included.
  Argb big = load("rgba.png", 14, 10, "{loadalpha = 1, scalewidth = 14, scaleheight = '200%'}");
  ASSERT_EQ(big.words.size(), 140u);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 14; x++) EXPECT_EQ(big.at(x, y), src.at(x / 2, y / 2)) << x << "," << y;
  // Smoothing mixes the alpha as it mixes the colours: a uniform plane stays uniform.
  magick("-size 4x4 xc:'rgba(10,200,30,0.6)' PNG32:flat.png");
  Argb smooth = load("flat.png", 9, 6, "{loadalpha = 1, scalewidth = 9, scaleheight = 6, smoothscale = 1}");
  for (uint32_t w : smooth.words) EXPECT_EQ(w, pil("flat.png").words[0]);
  EXPECT_EQ(failure("LoadBrush(1, 'flat.png', {scalewidth = 'wide'})"),
            (set_error_arg_string("scalewidth"), message(ERR_PERCENTFORMATSTR)));
}

TEST_F(BrushFiles, OptionConflictsAndMissingPlanes)
{
  magick("-size 3x3 xc:red PNG24:opaque.png");
  struct Case {
    const char* options;
    ErrorCode code;
  } cases[] = {
      {"{loadalpha = 1, loadtransparency = 1}", ERR_WRONGUSAGE},
      {"{loadtransparency = 1, transparency = 0xFF0000}", ERR_WRONGUSAGE},
      {"{loadalpha = 1, transparency = 0xFF0000}", ERR_MASKNALPHA},
      {"{globalalpha = 9, transparency = 0xFF0000}", ERR_MASKNALPHA},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure(std::string("LoadBrush(1, 'opaque.png', ") + c.options + ")"), message(c.code)) << c.options;
  set_error_arg_string("opaque.png");
  EXPECT_EQ(failure("LoadBrush(1, 'opaque.png', {loadalpha = 1})"), message(ERR_NOALPHA));
  EXPECT_EQ(failure("LoadBrush(1, 'opaque.png', {loadtransparency = 1})"), message(ERR_NOTRANSPARENCY));
}

TEST_F(BrushFiles, AutomaticIdsAndReusedIds)
{
  magick("-size 2x2 xc:'#00FF00' PNG24:g.png");
  magick("-size 3x1 xc:'#0000FF' PNG24:b.png");
  std::vector<Argb> d = dumps(
      "local h = LoadBrush(nil, 'g.png')\n"
      "dump(h, 2, 2)\n"
      "LoadBrush(5, 'g.png')\n"
      "LoadBrush(5, 'b.png')\n"  // the id's old brush goes first
      "dump(5, 3, 1)\n");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], pil("g.png", "opaque"));
  EXPECT_EQ(d[1], pil("b.png", "opaque"));
  // A freed handle is no brush.
  EXPECT_EQ(failure("local h = LoadBrush(nil, 'g.png')\nFreeBrush(h)\nReadBrushPixel(h, 0, 0)"),
            message(ERR_FINDARRAY));
}

TEST_F(BrushFiles, LinkedAndDeclaredPictures)
{
  magick("-seed 11 -size 4x3 plasma: PNG24:linked.png");
  const Argb want = pil("linked.png", "opaque");
  // Brushes 2 and 3 are declared: kind 1, their file the linked picture,
  // preloaded before the script runs (the second from the picture cache the
  // first fills).
  auto declared = [&](int id) {
    return std::string(1, '\x01') + be32(id) + name_marker() + be32(7) + be32(0) + be32(0) + be32(0xFFFFFFFF) +
           be32(0) + be32(1) + std::string(4, '\0') + be16(0) + be16(0) + be16(0) + be16(0) + be16(-1) +
           std::string(1, '\0') + be32(0) + be32(0) + be32(0) + be32(0);
  };
  declared_applet(std::string(brush_test::kDumpPrelude) +
                      "LoadBrush(1, 'pic.png')\ndump(1, 4, 3)\ndump(2, 4, 3)\ndump(3, 4, 3)\n",
                  declared(2) + declared(3), 2, "linked.png");
  pm_test::RunResult r = play(device() + " -QUIET t.pma");
  ASSERT_EQ(r.status, 0) << r.err << debug_text();
  std::vector<Argb> got;
  const std::string text = debug_text();
  for (size_t at = 0; (at = text.find("brush ", at)) != std::string::npos;) {
    at += 6;
    size_t end = text.find("brush ", at);
    got.push_back(parse(text.substr(at, end == std::string::npos ? std::string::npos : end - at)));
  }
  ASSERT_EQ(got.size(), 3u) << text;
  for (const Argb& g : got) EXPECT_EQ(g, want);
}

// Names are taken whole: "./" repeated up to "x.bmp" at byte 4095, then more
// of the name. Cut to 4095 bytes it named x.bmp, which was loaded; a loader
// list cut at 256 bytes admitted a loader the whole list does not.
TEST_F(BrushFiles, LongNamesAreTakenWhole)
{
  magick("-size 2x2 xc:'#102030' BMP3:x.bmp");
  const std::string n = "RepeatStr('./', 2045) .. 'x.bmp'";
  EXPECT_EQ(ok("local n = " + n + "\nDebugPrint(StrLen(n))\n"), "4095\n");
  EXPECT_EQ(ok("ExitOnError(0)\nLoadBrush(1, " + n + " .. 'zzz/y.bmp')\nDebugPrint(GetLastError())\n"),
            std::to_string(ERR_READFILE) + "\n");
  const std::string list = "RepeatStr('z', 248) .. '|inbuilt'";
  EXPECT_EQ(load("x.bmp", 2, 2, "{loader = " + list + "}").width, 2);
  set_error_arg_string("x.bmp");
  EXPECT_EQ(failure("LoadBrush(1, 'x.bmp', {loader = " + list + " .. 'x'})"), message(ERR_LOADPICTURE2));
}

TEST_F(BrushFiles, BrokenAndMissingFiles)
{
  magick("-seed 1 -size 40x30 plasma: PNG24:whole.png");
  std::string png = pm_test::slurp(dir_ / "whole.png");
  pm_test::spit(dir_ / "cut.png", png.substr(0, png.size() / 2));
  pm_test::spit(dir_ / "garbage.png", std::string(300, 'x'));
  set_error_arg_string("missing.png");
  EXPECT_EQ(failure("LoadBrush(1, 'missing.png')"), message(ERR_READFILE));
  for (const char* f : {"cut.png", "garbage.png"}) {
    set_error_arg_string(f);
    EXPECT_EQ(failure(std::string("LoadBrush(1, '") + f + "')"), message(ERR_LOADPICTURE2)) << f;
  }
  // A header declaring a picture past every memory is refused before
  // anything is allocated.
  std::string huge = png;
  const size_t ihdr = huge.find("IHDR");
  ASSERT_NE(ihdr, std::string::npos);
  huge.replace(ihdr + 4, 8, std::string("\x00\x0f\x42\x40\x00\x0f\x42\x40", 8));  // 10^6 x 10^6
  pm_test::spit(dir_ / "huge.png", huge);
  EXPECT_EQ(failure("LoadBrush(1, 'huge.png')"), message(ERR_BITMAP));
}

}  // namespace
