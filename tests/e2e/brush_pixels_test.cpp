// A brush's pixels and planes through the real player: single pixels,
// flood fill on a spiral against ImageMagick's, colour replacement, ARGB
// tables both ways, mask and alpha commands, crops and trims, creation and
// copies; failing commands leave the brush as it was.
#include <string>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;

// Runs small scripts in the player and checks what they did to a brush, through the printed text,
// the brush's ARGB words or the first line of an error message. sample() writes the script that
// builds a known 4 x 3 brush, and sample_words() computes the same picture in C++, so a change to
// one formula needs the same change in the other. Tests that alter the brush derive their expected
// picture from those words; only the flood fill takes its reference from ImageMagick.
class BrushPixels : public brush_test::BrushTest {};

// A 4 x 3 brush of distinct colours with the plane asked for: "" none,
// ", 28" a mask (every third pixel invisible), ", 30" alpha i * 20.
std::string sample(int id, const std::string& planes)
{
  std::string t = "local t = {}\nfor i = 0, 11 do\n";
  // With no plane asked for, the else branch still puts i * 20 in the top byte. sample_words()
  // expects 255 there, so the tests also show that this byte is ignored when the brush has no
  // plane.
  if (planes == ", 28")
    t += "  local a = 255\n  if i % 3 == 0 then a = 0 end\n";
  else
    t += "  local a = i * 20\n";
  // Multiplying by 16777216 (2^24) moves the alpha into the top byte. The colour peaks at 0x101010
  // * 12 = 0xC0C0C0, so it never carries into that byte.
  t += "  t[i] = a * 16777216 + 0x101010 * (i + 1)\nend\n";
  // The planes text is pasted in as a further argument, hence its leading comma; "" leaves the
  // argument out.
  return t + "RGBArrayToBrush(" + std::to_string(id) + ", t, 4, 3" + planes + ")\n";
}

// The words a dump of sample(id, planes) must give. Entry i = 3 is 0x00404040 with the mask,
// 0x3C404040 with alpha (3 * 20 = 60) and 0xFF404040 without a plane.
Argb sample_words(const std::string& planes)
{
  Argb a{4, 3, {}};
  for (uint32_t i = 0; i < 12; i++) {
    uint32_t alpha = planes == ", 28" ? (i % 3 == 0 ? 0 : 255) : planes == ", 30" ? i * 20 : 255;
    a.words.push_back(alpha << 24 | 0x101010 * (i + 1));
  }
  return a;
}

TEST_F(BrushPixels, ReadAndWriteSinglePixels)
{
  // Pixel (1, 0) is entry 1: 0x202020 = 2105376 with alpha 20. The last is entry 11: 0xC0C0C0 =
  // 12632256 with alpha 220. Reads outside give -1 and writes outside are ignored without an
  // error. Writing 0xFFABCDEF keeps only 0xABCDEF; the alpha comes from the separate argument, 7.
  EXPECT_EQ(ok(sample(1, ", 30") +
               "DebugPrint(ReadBrushPixel(1, 1, 0))\n"
               "DebugPrint(ReadBrushPixel(1, -80000, -60000))\n"  // #RIGHT, #BOTTOM: the last pixel
               "DebugPrint(ReadBrushPixel(1, 4, 0), ReadBrushPixel(1, -1, -1))\n"  // the first call gives one result
               "WriteBrushPixel(1, 2, 1, 0xFFABCDEF, 7)\n"
               "WriteBrushPixel(1, -1, -1, 0)\nWriteBrushPixel(1, 4, 3, 0)\n"
               "DebugPrint(ReadBrushPixel(1, 2, 1))\n"),
            "2105376 20\n12632256 220\n-1 -1 -1\n11259375 7\n");
  // In a mask a nonzero value such as 9 reads back as 1. A brush with no plane ignores the value
  // given and reports -1 for it.
  EXPECT_EQ(ok(sample(1, ", 28") + "WriteBrushPixel(1, 0, 0, 0, 9)\nWriteBrushPixel(1, 1, 0, 0, 0)\n"
                                    "DebugPrint(ReadBrushPixel(1, 0, 0))\nDebugPrint(ReadBrushPixel(1, 1, 0))\n"
                                    "CreateBrush(2, 1, 1, 0x123456)\nWriteBrushPixel(2, 0, 0, 0x654321, 0)\n"
                                    "DebugPrint(ReadBrushPixel(2, 0, 0))\n"),
            "0 1\n0 0\n6636321 -1\n");
}

// The line is open and never crosses itself, so it encloses nothing: a fill from the middle must
// follow the turns outward, and one from the corner must follow them inward.
TEST_F(BrushPixels, FloodFillOfASpiralEqualsImageMagicks)
{
  // A black square spiral on white, drawn without antialiasing.
  magick("-size 31x29 xc:white +antialias -fill none -stroke black -draw "
         "'polyline 2,2 28,2 28,26 4,26 4,5 25,5 25,23 7,23 7,8 22,8 22,20 10,20 10,11 19,11 19,17 13,17 13,14' "
         "-type TrueColor BMP3:spiral.bmp");
  magick("spiral.bmp -fill red -bordercolor black -draw 'color 16,15 filltoborder' BMP3:want.bmp");
  magick("spiral.bmp -fill blue -bordercolor black -draw 'color 0,0 filltoborder' BMP3:outside.bmp");
  // Brush 2 is copied before the first fill, so the second one starts from the untouched spiral.
  std::vector<Argb> d = dumps("LoadBrush(1, 'spiral.bmp')\nCopyBrush(1, 2)\n"
                              "FloodFill(1, 16, 15, 0, 0xFF0000)\ndump(1, 31, 29)\n"
                              "FloodFill(2, 0, 0, 0, 0x0000FF)\ndump(2, 31, 29)\n");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], pil("want.bmp", "opaque"));
  EXPECT_EQ(d[1], pil("outside.bmp", "opaque"));
  // Without a border the whole connected area fills up to the edges.
  Argb all = dump_one("CreateBrush(1, 3, 2, 0x00FF00)\nFloodFill(1, 1, 1, 0x123456, 0xFF)\ndump(1, 3, 2)\n");
  // The border colour 0x123456 occurs nowhere in the brush, so nothing stops the fill and all six
  // pixels turn blue.
  for (uint32_t w : all.words) EXPECT_EQ(w, 0xFF0000FFu);
  // Width 3 allows x from 0 to 2, so 3 is the first column refused. A negative coordinate has an
  // error code of its own.
  EXPECT_EQ(failure("CreateBrush(1, 3, 2)\nFloodFill(1, 3, 0)"), message(ERR_COORDSRANGE));
  EXPECT_EQ(failure("CreateBrush(1, 3, 2)\nFloodFill(1, 0, -1)"), message(ERR_NEGCOORDS));
}

TEST_F(BrushPixels, ReplaceColorsWalksThePairsInOrder)
{
  // Each pair acts on the result of the pair before it. Looking each pixel up just once would
  // leave the first one at BB.
  Argb a = dump_one("CreateBrush(1, 3, 1, 0x0000AA)\nWriteBrushPixel(1, 1, 0, 0x0000BB)\n"
                    "WriteBrushPixel(1, 2, 0, 0x0000CC)\n"
                    "ReplaceColors(1, {0xAA, 0xBB, 0xBB, 0xDD, -1, 0xCC, 0xEE})\ndump(1, 3, 1)\n");
  // AA becomes BB and then DD; the pairs end at -1, so CC stays.
  EXPECT_EQ(a.words, (std::vector<uint32_t>{0xFF0000DD, 0xFF0000DD, 0xFF0000CC}));
  // An odd number of entries leaves a colour without its replacement and is refused.
  EXPECT_EQ(failure("CreateBrush(1, 1, 1)\nReplaceColors(1, {1, 2, 3})"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(failure("CreateBrush(1, 1, 1)\nReplaceColors(1, 5)"), brush_test::message_with(ERR_TABEXPECTED, 2));
  ok("CreateBrush(1, 1, 1)\nReplaceColors(1, {})\nReplaceColors(7, {})");  // no pair: nothing looked up
}

TEST_F(BrushPixels, RgbTablesBothWays)
{
  for (const std::string planes : {"", ", 28", ", 30"}) {
    std::vector<Argb> d = dumps(sample(1, planes) + "dump(1, 4, 3)\n"
                                "RGBArrayToBrush(2, BrushToRGBArray(1, 1), 4, 3" + planes + ", 1)\n"
                                "dump(2, 4, 3)\n"
                                "dump(1, 4, 3, 1)\n");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], sample_words(planes)) << planes;
    EXPECT_EQ(d[1], sample_words(planes)) << planes;  // inverted out, inverted back in
    // Mode 1 inverts only the transparency: alpha 20 comes out as 235, and the 255 of a brush
    // without a plane as 0.
    for (size_t i = 0; i < 12; i++)
      EXPECT_EQ(d[2].words[i] >> 24, 255 - (sample_words(planes).words[i] >> 24)) << planes << " " << i;
  }
  // One entry short: no brush remains.
  EXPECT_EQ(failure("RGBArrayToBrush(1, {1, 2, 3}, 2, 2)"), message(ERR_NOTENOUGHPIXELS));
  // ExitOnError(0) lets the script run on past the failed creation; switching it back on makes the
  // read report that id 1 holds no brush.
  EXPECT_EQ(failure("ExitOnError(0)\nRGBArrayToBrush(1, {1, 2, 3}, 2, 2)\nExitOnError(1)\nReadBrushPixel(1, 0, 0)"),
            brush_test::message_with(ERR_FINDBRUSH, 1));
  // A table entry that is no number is reported as the argument interface
  // reports values handed back to it.
  EXPECT_EQ(failure("RGBArrayToBrush(1, {1, 'x'}, 2, 1)"), message(ERR_NUMCALLBACK));
  EXPECT_EQ(failure("RGBArrayToBrush(1, {}, 0, 1)"), message(ERR_BADDIMENSIONS));
}

TEST_F(BrushPixels, MasksAndAlphaPlanes)
{
  const Argb mask = sample_words(", 28"), alpha = sample_words(", 30");
  // Applies f to the top byte of each word and keeps the colour. The picture is taken by value, so
  // mask and alpha stay unchanged for the later cases; f must return 0 to 255.
  auto with_alpha = [](Argb a, auto f) {
    for (uint32_t& w : a.words) w = f(w >> 24) << 24 | (w & 0xFFFFFF);
    return a;
  };
  // The sample's highest alpha is 220, so the mask made from it hides every pixel. '50%' counts as
  // 127 and the division truncates: 220 * 127 / 255 gives 109.
  struct Case {
    std::string planes, commands;
    Argb want;
  } cases[] = {
      // A mask from the alpha plane: only opaque pixels stay visible.
      {", 30", "ChangeBrushTransparency(1, 28)", with_alpha(alpha, [](uint32_t a) { return a == 255 ? 255u : 0u; })},
      {", 28", "ChangeBrushTransparency(1, 30)", mask},
      {"", "ChangeBrushTransparency(1, 28)", sample_words("")},
      {", 28", "ChangeBrushTransparency(1, -1)", sample_words("")},
      {", 28", "ChangeBrushTransparency(1, 28)", mask},  // a mask exists: nothing
      {", 28", "DeleteMask(1)", sample_words("")},
      {", 30", "DeleteAlphaChannel(1)", sample_words("")},
      {", 28", "InvertMask(1)", with_alpha(mask, [](uint32_t a) { return 255 - a; })},
      {", 30", "InvertAlphaChannel(1)", with_alpha(alpha, [](uint32_t a) { return 255 - a; })},
      {", 30", "ReduceAlphaChannel(1, '50%')", with_alpha(alpha, [](uint32_t a) { return a * 127 / 255; })},
      {", 30", "ReduceAlphaChannel(1, 0)", with_alpha(alpha, [](uint32_t) { return 0u; })},
  };
  for (const Case& c : cases) EXPECT_EQ(dump_one(sample(1, c.planes) + c.commands + "\ndump(1, 4, 3)\n"), c.want)
      << c.planes << " " << c.commands;
  struct Err {
    std::string planes, command;
    ErrorCode code;
  } errors[] = {
      {"", "InvertMask(1)", ERR_WRONGUSAGE},
      {", 28", "InvertAlphaChannel(1)", ERR_WRONGUSAGE},
      {", 28", "ReduceAlphaChannel(1, 10)", ERR_WRONGUSAGE},
      {", 30", "ReduceAlphaChannel(1, 256)", ERR_WRONGUSAGE},
      {"", "ChangeBrushTransparency(1, 7)", ERR_WRONGUSAGE},
      {"", "RasterizeBrush(1)", ERR_WRONGUSAGE},
  };
  // Errors are switched off only after the sample is built, so a failure in the setup still ends
  // the run and fails the test.
  for (const Err& e : errors) {
    // The brush is as it was after the failure.
    std::vector<Argb> d = dumps(sample(1, e.planes) + "ExitOnError(0)\n" + e.command +
                                "\nDebugPrint('code', GetLastError())\ndump(1, 4, 3)\n");
    ASSERT_EQ(d.size(), 1u) << e.command;
    EXPECT_EQ(d[0], sample_words(e.planes)) << e.command;
    EXPECT_NE(debug_text().find("code " + std::to_string(e.code)), std::string::npos) << e.command << debug_text();
  }
}

// The crop asks for 9 rows from row 1 of 3 and gets the 2 that exist. The trim's visible pixels
// (2, 1) and (4, 3) leave a 3 x 3 box, so the second is then read at (2, 2), and column 3 lies
// outside.
TEST_F(BrushPixels, CropTrimCreateAndCopy)
{
  const Argb s = sample_words(", 30");
  auto part = [&](int x, int y, int w, int h) {
    Argb a{w, h, {}};
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++) a.words.push_back(s.at(x + i, y + j));
    return a;
  };
  EXPECT_EQ(dump_one(sample(1, ", 30") + "CropBrush(1, 1, 1, 2, 9)\ndump(1, 2, 2)\n"), part(1, 1, 2, 2));
  EXPECT_EQ(failure(sample(1, "") + "CropBrush(1, 0, 0, 0, 10)"), message(ERR_BADDIMENSIONS));
  EXPECT_EQ(failure(sample(1, "") + "CropBrush(1, 4, 0, 1, 1)"), message(ERR_COORDSRANGE));
  // Trimming keeps the box of the visible pixels and tells where it was.
  EXPECT_EQ(ok("CreateBrush(1, 6, 5, 0xFF, {alphachannel = 1, clear = 1})\nWriteBrushPixel(1, 2, 1, 0xFF, 9)\n"
               "WriteBrushPixel(1, 4, 3, 0xFF, 200)\nDebugPrint(TrimBrush(1))\nDebugPrint(ReadBrushPixel(1, 2, 2))\n"
               "DebugPrint(ReadBrushPixel(1, 3, 0))\nCreateBrush(2, 3, 3)\nDebugPrint(TrimBrush(2))\n"),
            "2 1\n255 200\n-1 -1\n0 0\n");
  // With every pixel invisible there is no box to keep, so trimming is an error.
  EXPECT_EQ(failure("CreateBrush(1, 3, 3, 0, {mask = 1, clear = 1})\nTrimBrush(1)"), message(ERR_TRANSBRUSH));
  // Creation options: planes visible or clear.
  std::vector<Argb> d = dumps(
      "CreateBrush(1, 2, 1, 0xABCDEF, {mask = 1})\ndump(1, 2, 1)\n"
      "CreateBrush(2, 2, 1, 0xABCDEF, {alphachannel = 1, clear = 1})\ndump(2, 2, 1)\n"
      "DebugPrint('key', ReadBrushPixel(1, 0, 0))\n");
  // The word 'key' ends the parsing of the second dump; bare numbers there would be read as
  // further pixels.
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].words, (std::vector<uint32_t>{0xFFABCDEF, 0xFFABCDEF}));
  // A clear plane hides the pixels but keeps their colour.
  EXPECT_EQ(d[1].words, (std::vector<uint32_t>{0x00ABCDEF, 0x00ABCDEF}));
  // Copies and conversions own their pixels.
  std::vector<Argb> c = dumps(sample(1, ", 28") + "CopyBrush(1, 2)\nConvertToBrush(3, 1, 3)\nGetBrushLink(4, 3, 1)\n"
                              "InvertMask(1)\ndump(2, 4, 3)\ndump(3, 4, 3)\ndump(4, 4, 3)\n");
  // Brush 1's mask is inverted after the copies are made, so a copy sharing its plane would show
  // the inverted mask.
  ASSERT_EQ(c.size(), 3u);
  for (const Argb& a : c) EXPECT_EQ(a, sample_words(", 28"));
  // The texts are stored as finished strings because message_with() sets a shared error index,
  // which the next entry overwrites.
  struct Err {
    const char* source;
    std::string text;
  } errors[] = {
      {"CreateBrush(1, 1, 1)\nCopyBrush(1, 1)", message(ERR_WRONGUSAGE)},
      {"CopyBrush(3, 1)", brush_test::message_with(ERR_FINDBRUSH, 3)},
      {"CreateBrush(1, 1, 1)\nConvertToBrush(3, 1, 1)", message(ERR_WRONGUSAGE)},
      {"ConvertToBrush(22, 1, 2)", message(ERR_NOLAYERS)},
      {"ConvertToBrush(60, 1, 2)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 0, 5)", message(ERR_BADDIMENSIONS)},
      {"CreateBrush(1, 1000000, 1000000)", message(ERR_BITMAP)},
      {"FreeBrush(7)", brush_test::message_with(ERR_FINDBRUSH, 7)},
  };
  for (const Err& e : errors) EXPECT_EQ(failure(e.source), e.text) << e.source;
}

TEST_F(BrushPixels, AVeryWideMaskedBrush)
{
  // Drawing under SelectMask leaves brush 2's colour at 0. Trimming brush 1 drops its hidden last
  // column, so 599998 becomes the last valid index; its word 4278190335 is 0xFF0000FF, opaque
  // blue.
  EXPECT_EQ(ok("CreateBrush(1, 600000, 1, 0xFF, {mask = 1})\nWriteBrushPixel(1, 599999, 0, 0xFF00, 0)\n"
               "CreateBrush(2, 600000, 1)\nSelectMask(2)\nDisplayBrush(1, 0, 0)\nEndSelect()\n"
               "DebugPrint(ReadBrushPixel(2, 599999, 0))\nDebugPrint(ReadBrushPixel(2, 599998, 0))\n"
               "DebugPrint(TrimBrush(1))\nDebugPrint(ReadBrushPixel(1, 599998, 0))\n"
               "local t = BrushToRGBArray(1)\nDebugPrint(t[599998])\n"),
            "0 1\n0 1\n0 0\n255 1\n4278190335\n");
}

}  // namespace
