// Background pictures through the real player, headless: pictures loaded
// over their fills, made from gradients and textures, scaled, drawn into,
// cut into parts, converted, freed while shown, declared by the applet and
// shown by displays; read back with BGPicToBrush (as ARGB numbers) and
// SaveSnapshot, and compared with what PIL, djpeg and Python models of the
// documented rules give.
#include <string>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::crop;
using brush_test::message;

// Constants by name, and a picture dumped as a brush.
constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function W(id) return GetAttribute(C('BGPIC'), id, C('ATTRWIDTH')) end
function H(id) return GetAttribute(C('BGPIC'), id, C('ATTRHEIGHT')) end
function dumpbg(id)
  BGPicToBrush(id, 999)
  dump(999, W(id), H(id))
  FreeBrush(999)
end
)";

// The nearest scaling rule of the pixel engine: columns step by
// trunc(65536 x (float) (sw / dw)) in 16.16, rows by a float accumulator.
Argb nearest(const Argb& src, int dw, int dh)
{
  // The words are pushed in reading order, row by row, so the y loop has to stay outside the x
  // loop; at() and the comparisons rely on that layout.
  Argb out{dw, dh, {}};
  // Worked example: 20 columns shown in 16 give 1.25, so step is 81920, and columns 0 to 4 read
  // source columns 0, 1, 2, 3 and 5. The cast to float comes before the multiplication because the
  // rounding at each stage decides which source column is hit at a tie.
  const uint32_t step = static_cast<uint32_t>(65536.0 * static_cast<float>(double(src.width) / dw));
  // Going from 12 rows to 16 gives 0.75, so the first five rows read source rows 0, 0, 1, 2 and 3.
  const float row_step = static_cast<float>(double(src.height) / dh);
  // The row position is summed up step by step, not computed as y * row_step: with a step that
  // float can't hold exactly, the two can land on different source rows.
  float row = 0;
  for (int y = 0; y < dh; y++, row += row_step) {
    uint32_t col = 0;
    // The fraction is cut off, not rounded, in both directions. The column counter is 32 bits wide
    // with 16 of them for the fraction, so this model holds for sources narrower than 65536
    // pixels.
    for (int x = 0; x < dw; x++, col += step) out.words.push_back(src.at(static_cast<int>(col >> 16), static_cast<int>(row)));
  }
  return out;
}

// Fixture whose helpers put kPrelude in front of the script, so that the tests can use C, W, H and
// dumpbg. Calls that go straight to ok() or declared_applet() have to add the prelude themselves.
class Bgpic : public brush_test::BrushTest {
 protected:
  // Gives one entry per dump, in the order the script made them; tests index the result by that
  // order and not by picture id.
  std::vector<Argb> pictures(const std::string& source) { return dumps(kPrelude + source); }
  Argb picture(const std::string& source)
  {
    // A non-fatal check is used because gtest's ASSERT macros work in void functions alone. With
    // no dump the empty Argb returned below makes the caller's comparison fail instead of indexing
    // an empty vector.
    std::vector<Argb> d = pictures(source);
    EXPECT_EQ(d.size(), 1u);
    return d.empty() ? Argb{} : d[0];
  }
  // For scripts that are meant to stop with an error: the returned text is compared with message()
  // or message_with() for the expected code.
  std::string fails(const std::string& source) { return failure(kPrelude + source); }
  // What the applet printed with DebugPrint, the dumps left out.
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
};

TEST_F(Bgpic, LoadedPicturesAreTheirDecodersPixels)
{
  // The gradient becomes the alpha plane of the plasma, so the rows carry different alpha values
  // and a lost or shifted plane shows up in the comparison.
  magick("-seed 3 -size 7x5 plasma: \\( -size 7x5 gradient: \\) -alpha off -compose copy_opacity -composite "
         "PNG32:rgba.png");
  // A palette PNG takes its transparency from a palette entry and not from an alpha channel, so it
  // is tested apart from rgba.png.
  magick("-size 6x4 xc:red -fill blue -draw 'point 1,1' -fill lime -draw 'point 4,2' -transparent red PNG8:pal.png");
  magick("-seed 4 -size 11x7 plasma: -quality 85 photo.jpg");
  // JPEG is lossy, so the expected pixels come from djpeg decoding the same file and not from the
  // plasma it was made of.
  tool("djpeg -pnm -outfile photo.ppm photo.jpg");
  std::vector<Argb> d = pictures("LoadBGPic(1, 'rgba.png', {loadalpha = 1})\ndumpbg(1)\n"
                                 "LoadBGPic(2, 'pal.png', {loadalpha = 1})\ndumpbg(2)\n"
                                 "LoadBGPic(3, 'rgba.png')\ndumpbg(3)\n"
                                 "LoadBGPic(4, 'photo.jpg')\ndumpbg(4)\n");
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0], pil("rgba.png"));
  EXPECT_EQ(d[1], pil("pal.png"));
  // The same file as d[0], loaded without loadalpha: the colours stay and the alpha is expected to
  // be full everywhere.
  EXPECT_EQ(d[2], pil("rgba.png", "opaque"));
  EXPECT_EQ(d[3], ppm("photo.ppm"));
}

TEST_F(Bgpic, ATransparentPictureIsDrawnOverItsFill)
{
  // Half-transparent red over blue, and a clear pixel that shows the fill.
  magick("-size 1x2 xc:none -fill 'rgba(255,0,0,0.50196)' -draw 'point 0,0' PNG32:half.png");
  // Checks the input first: the blend expected below holds for an alpha of exactly 0x80, which
  // depends on how the tool rounds 0.50196.
  ASSERT_EQ(pil("half.png").words, (std::vector<uint32_t>{0x80FF0000u, 0u}));
  const std::string text = printed(
      "LoadBGPic(1, 'half.png', {loadalpha = 1, fillstyle = 1, fillcolor = 0x0000FF})\ndumpbg(1)\n"
      "DebugPrint('flags', GetAttribute(C('BGPIC'), 1, C('ATTRHASALPHA')), GetAttribute(C('BGPIC'), 1, "
      "C('ATTRHASMASK')))\n");
  // The output mixes a dump with the printed flags, so the dump is cut out here; 6 is the length
  // of "brush ".
  Argb got = parse(text.substr(text.find("brush ") + 6));
  // With alpha 0x80, red and blue each come out as 0x7F, and the clear pixel becomes the plain
  // fill. Both pixels are opaque afterwards.
  EXPECT_EQ(got.words, (std::vector<uint32_t>{0xFF7F007Fu, 0xFF0000FFu}));
  // Blending over the fill uses up the transparency: the loaded picture has neither an alpha plane
  // nor a mask left.
  EXPECT_NE(text.find("flags 0 0"), std::string::npos) << text;

  // A texture is tiled from its offsets under a clear picture; a picture
  // without transparency ignores its fill.
  magick("-seed 9 -size 9x6 plasma: PNG24:p.png");
  magick("-size 20x13 xc:none PNG32:clear.png");
  // The expected tile is read as opaque, since the texture's own pixels are what a fully clear
  // picture lets through.
  const Argb tex = pil("p.png", "opaque");
  std::vector<Argb> d = pictures("LoadBrush(7, 'p.png')\n"
                                 "LoadBGPic(1, 'clear.png', {loadalpha = 1, fillstyle = 3, texturebrush = 7, "
                                 "texturex = 4, texturey = 10})\ndumpbg(1)\n"
                                 "LoadBGPic(2, 'p.png', {fillstyle = 1, fillcolor = 0xFF})\ndumpbg(2)\n");
  ASSERT_EQ(d.size(), 2u);
  // Fatal, because the loop below reads up to column 19 of this dump.
  ASSERT_EQ(d[0].width, 20);
  // Pixel (0,0) shows texel (4, 10 % 6) = (4,4); at x = 5 the column wraps to 0 and the next tile
  // starts.
  for (int y = 0; y < 13; y++)
    for (int x = 0; x < 20; x++) EXPECT_EQ(d[0].at(x, y), tex.at((x + 4) % 9, (y + 10) % 6)) << x << "," << y;
  EXPECT_EQ(d[1], tex);
}

TEST_F(Bgpic, AGradientFillIsTheGradientModel)
{
  magick("-size 37x23 xc:none PNG32:clear.png");
  Argb got = picture("LoadBGPic(1, 'clear.png', {loadalpha = 1, fillstyle = 2, gradientstyle = 3, "
                     "gradientstartcolor = 0xFF8000, gradientendcolor = 0x0040FF, gradientcenterx = 0.2, "
                     "gradientcentery = 0.8, gradientbalance = 0.5, gradientborder = 0.3})\ndumpbg(1)\n");
  // The job repeats the script's arguments in decimal: 16744448 is 0xFF8000 and 16639 is 0x0040FF,
  // followed later by the centre, balance and border values. Change both places together, or the
  // model draws another gradient.
  pm_test::spit(dir_ / "job", "gradient 37 23 32 3 16744448 16639 0 0.2 0.8 0.5 0.3 0");
  const std::string model = pm_test::source_dir() + "/tests/pixel/reference/effect_reference.py";
  // The model reads the job file written above and leaves its result in out.ppm.
  tool("/usr/bin/python3 " + pm_test::quote(model) + " job");
  EXPECT_EQ(got, ppm("out.ppm"));
}

TEST_F(Bgpic, GradientAndTexturePicturesAreTheBrushesOfTheSameArguments)
{
  magick("-seed 9 -size 9x6 plasma: PNG24:p.png");
  // The picture commands take the style and colours before the size, while CreateGradientBrush
  // takes the size first; the values are the same.
  std::vector<Argb> d = pictures(
      "CreateGradientBGPic(1, 3, 0xFF0000, 0x0000FF, 13, 9, 45, {centerx = 0.2, colors = {0xFF, 0, 0xFF00, 1}})\n"
      "dumpbg(1)\n"
      "CreateRainbowBGPic(2, 3, 0xFF0000, 0x0000FF, 13, 9, 45, {centerx = 0.2, colors = {0xFF, 0, 0xFF00, 1}})\n"
      "dumpbg(2)\n"
      "CreateGradientBrush(3, 13, 9, 3, 0xFF0000, 0x0000FF, 45, {centerx = 0.2, colors = {0xFF, 0, 0xFF00, 1}})\n"
      "dump(3, 13, 9)\n"
      "CreateGradientBGPic(4, 1, 0, 0xFFFFFF, 13, 9)\ndumpbg(4)\n"
      "CreateGradientBGPic(5, 2, 0, 0xFFFFFF, 13, 9, 90)\ndumpbg(5)\n"
      "LoadBrush(7, 'p.png')\n"
      "CreateTexturedBGPic(6, 7, 20, 13, 4, 10)\ndumpbg(6)\n"
      "CreateTexturedBrush(8, 7, 20, 13, 4, 10)\ndump(8, 20, 13)\n"
      "DebugPrint('types', GetAttribute(C('BGPIC'), 1, C('ATTRTYPE')), GetAttribute(C('BGPIC'), 6, C('ATTRTYPE')))\n");
  // The entries are pictures 1 and 2, brush 3, pictures 4, 5 and 6, then brush 8, so ids and
  // indexes differ.
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0], d[1]);
  EXPECT_EQ(d[0], d[2]);
  EXPECT_EQ(d[3], d[4]);  // type 1 is LINEAR at 90
  EXPECT_EQ(d[5], d[6]);
  // Without a size they take the size of the picture drawing goes into.
  Argb sized = picture("CreateBGPic(3, 5, 4)\nCreateDisplay(2, {bgpic = 3})\nSelectDisplay(2)\n"
                       "CreateGradientBGPic(1, 2, 0, 0xFFFFFF)\ndumpbg(1)\n");
  // Packs both sizes into one number: 5 wide and 4 high gives 54, the size of picture 3, which
  // display 2 shows.
  EXPECT_EQ(sized.width * 10 + sized.height, 54);
}

TEST_F(Bgpic, ScaleBGPicResolvesItsSizesFirst)
{
  magick("-seed 5 -size 100x50 plasma: PNG24:big.png");
  const Argb src = pil("big.png", "opaque");
  // Picture 1 has its size printed and is not dumped, so a single dump comes back although two
  // pictures are scaled.
  std::vector<Argb> d = pictures("LoadBGPic(1, 'big.png')\nScaleBGPic(1, 200, C('KEEPASPRAT'))\n"
                                 "DebugPrint('size', W(1), H(1))\n"
                                 "LoadBGPic(2, 'big.png')\nScaleBGPic(2, '50%', '50%')\ndumpbg(2)\n");
  ASSERT_EQ(d.size(), 1u);
  // Half of 100x50 is 50x25, an exact step of 2 in both directions, so every second column and row
  // is taken.
  EXPECT_EQ(d[0], nearest(src, 50, 25));
  // The width doubles from 100 to 200, so KEEPASPRAT has to turn the height of 50 into 100.
  EXPECT_NE(debug_text().find("size 200 100"), std::string::npos) << debug_text();
  // Each refusal leaves the picture as it was, and drawable.
  struct Case {
    // Script text run after the picture is loaded and ExitOnError(0) is set; it may hold several
    // commands, as the last case does to show the picture before scaling it.
    const char* call;
    ErrorCode code;
  } cases[] = {
      {"ScaleBGPic(1, 0, 10)", ERR_BADDIMENSIONS},
      {"ScaleBGPic(1, '0%', 10)", ERR_BADDIMENSIONS},
      {"ScaleBGPic(1, C('KEEPASPRAT'), C('KEEPASPRAT'))", ERR_WRONGUSAGE},
      {"DisplayBGPic(1)\nScaleBGPic(1, 20, 20)", ERR_SCALEBGPIC},
  };
  for (const Case& c : cases) {
    // ExitOnError(0) lets the script go on after the refusal, so the error code can be printed and
    // the picture dumped in the same run. GetLastError comes directly after the call, before
    // another command can change it.
    std::vector<Argb> after = pictures(std::string("LoadBGPic(1, 'big.png')\nExitOnError(0)\n") + c.call +
                                       "\nDebugPrint('code', GetLastError())\ndumpbg(1)\n");
    ASSERT_EQ(after.size(), 1u) << c.call;
    EXPECT_EQ(after[0], src) << c.call;
    EXPECT_NE(debug_text().find("code " + std::to_string(c.code)), std::string::npos) << c.call << debug_text();
  }
}

TEST_F(Bgpic, DrawingIntoAPictureThroughItsMaster)
{
  magick("-seed 5 -size 20x12 plasma: PNG24:pic.png");
  magick("-seed 6 -size 20x12 plasma: \\( -size 20x12 gradient: \\) -alpha off -compose copy_opacity -composite "
         "PNG32:alpha.png");
  const Argb src = pil("pic.png", "opaque");
  // Models brush 5, 4x3 pixels drawn at (2,3): columns 2 to 5 and rows 3 to 5 turn opaque green.
  Argb drawn = src;
  for (int y = 3; y < 6; y++)
    for (int x = 2; x < 6; x++) drawn.words[static_cast<size_t>(y) * 20 + x] = 0xFF00FF00u;
  // The four blocks share one script and its state. SetMaskMode is called once, for picture 8,
  // while picture 9 is expected to get a clear rectangle too, so keep the blocks in this order.
  std::vector<Argb> d = pictures(
      "CreateBrush(5, 4, 3, 0x00FF00)\n"
      "LoadBGPic(6, 'pic.png')\nSelectBGPic(6, C('SELMODE_NORMAL'))\nDisplayBrush(5, 2, 3)\nEndSelect()\ndumpbg(6)\n"
      // Scaled first: the copy scripts see is made again from the drawn master.
      "LoadBGPic(7, 'pic.png')\nScaleBGPic(7, 16, 16)\nSelectBGPic(7, C('SELMODE_NORMAL'))\nDisplayBrush(5, 2, 3)\n"
      "EndSelect()\ndumpbg(7)\n"
      // SelectMask on a picture without one: a new mask, all visible but the drawing.
      "LoadBGPic(8, 'pic.png')\nSetMaskMode(C('MASKINVISIBLE'))\nSelectMask(8, C('BGPIC'))\nDisplayBrush(5, 2, 3)\n"
      "EndSelect()\ndumpbg(8)\nDebugPrint('mask', GetAttribute(C('BGPIC'), 8, C('ATTRHASMASK')))\n"
      // An alpha picture: the mask replaces its alpha plane at the first
      // drawing, and a part of it read before EndSelect sees the new mask.
      "LoadBGPic(9, 'alpha.png', {loadalpha = 1})\nSelectMask(9, C('BGPIC'))\nDisplayBrush(5, 2, 3)\n"
      "DisplayBGPicPart(9, 0, 0, 20, 12)\ndumpbg(9)\n"
      "DebugPrint('planes', GetAttribute(C('BGPIC'), 9, C('ATTRHASMASK')), GetAttribute(C('BGPIC'), 9, "
      "C('ATTRHASALPHA')))\n");
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0], drawn);
  // The drawing goes in before the scaling, although the script scales first. The 4x3 brush
  // therefore shows as 3 columns by 4 rows in the 16x16 copy; drawn straight into the copy it
  // would have kept its own size.
  EXPECT_EQ(d[1], nearest(drawn, 16, 16));
  // Masking clears the alpha byte and keeps the colour below it, hence the AND with 0xFFFFFF
  // instead of writing zero.
  Argb masked = src;
  for (int y = 3; y < 6; y++)
    for (int x = 2; x < 6; x++) masked.words[static_cast<size_t>(y) * 20 + x] &= 0xFFFFFF;
  EXPECT_EQ(d[2], masked);
  EXPECT_NE(debug_text().find("mask 1"), std::string::npos);
  // Starts from the opaque reading because the new mask takes the place of the gradient alpha:
  // outside the drawn rectangle each pixel is fully visible.
  Argb alpha_masked = pil("alpha.png", "opaque");
  for (int y = 3; y < 6; y++)
    for (int x = 2; x < 6; x++) alpha_masked.words[static_cast<size_t>(y) * 20 + x] &= 0xFFFFFF;
  EXPECT_EQ(d[3], alpha_masked);
  // The picture ends up with a mask and no alpha plane.
  EXPECT_NE(debug_text().find("planes 1 0"), std::string::npos);
  // A picture that a display is showing can't be selected for drawing.
  EXPECT_EQ(fails("CreateBGPic(6, 4, 4)\nDisplayBGPic(6)\nSelectBGPic(6, C('SELMODE_NORMAL'))"),
            message(ERR_SELECTBGPIC2));
  // A gradient picture is refused because of its type, even though no display shows it.
  EXPECT_EQ(fails("CreateGradientBGPic(6, 2, 0, 0xFF, 4, 4)\nSelectBGPic(6, C('SELMODE_NORMAL'))"),
            message(ERR_BGPICTYPE));
  // Between SelectBGPic and EndSelect the picture can't be freed.
  EXPECT_EQ(fails("CreateBGPic(6, 4, 4)\nSelectBGPic(6, C('SELMODE_NORMAL'))\nFreeBGPic(6)"),
            message(ERR_MODIFYABGPIC));
}

TEST_F(Bgpic, PartsOfAPictureAreExactCropsClippedAtTheEdge)
{
  magick("-seed 5 -size 20x12 plasma: PNG24:pic.png");
  const Argb src = pil("pic.png", "opaque");
  std::vector<Argb> d = pictures(
      "LoadBGPic(1, 'pic.png')\nCreateBrush(2, 8, 6, 0x123456)\nSelectBrush(2)\n"
      "DisplayBGPicPart(1, 3, 4, 5, 3, 1, 2)\nEndSelect()\ndump(2, 8, 6)\n"
      // Past the picture's edge the rectangle is clipped; -1 takes the source coordinate.
      "CreateBrush(3, 20, 12, 0)\nSelectBrush(3)\nDisplayBGPicPart(1, 16, 9, 10, 10, -1, -1)\nEndSelect()\n"
      "dump(3, 20, 12)\n");
  ASSERT_EQ(d.size(), 2u);
  // The brush's own colour stays around the copied part; 48 is 8 * 6 pixels.
  Argb want{8, 6, std::vector<uint32_t>(48, 0xFF123456u)};
  // The part starts at (3,4) in the picture and at (1,2) in the brush, so brush pixel (1,2) is
  // source pixel (3,4).
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++) want.words[static_cast<size_t>(y + 2) * 8 + x + 1] = src.at(3 + x, 4 + y);
  EXPECT_EQ(d[0], want);
  Argb edge{20, 12, std::vector<uint32_t>(240, 0xFF000000u)};
  // A 10x10 part asked for at (16,9) of a 20x12 picture leaves 4 columns and 3 rows. The
  // destination -1, -1 puts it at (16,9) again, so both sides use the same coordinates.
  for (int y = 9; y < 12; y++)
    for (int x = 16; x < 20; x++) edge.words[static_cast<size_t>(y) * 20 + x] = src.at(x, y);
  EXPECT_EQ(d[1], edge);
  // Column 20 is the first one past the right edge: a part that starts outside is an error, while
  // one that just reaches outside is clipped as above.
  EXPECT_EQ(fails("LoadBGPic(1, 'pic.png')\nDisplayBGPicPart(1, 20, 0, 2, 2)"), message(ERR_COORDSRANGE));
  // As a source coordinate -1 is refused; the special meaning it has above belongs to the
  // destination.
  EXPECT_EQ(fails("LoadBGPic(1, 'pic.png')\nDisplayBGPicPart(1, -1, 0, 2, 2)"), message(ERR_NEGCOORDS));
  EXPECT_EQ(fails("LoadBGPic(1, 'pic.png')\nDisplayBGPicPart(1, 0, 0, 0, 2)"), message(ERR_BADDIMENSIONS));

  // Onto a display (id -1: its own picture), read back by a snapshot.
  ok(std::string(kPrelude) + "LoadBGPic(1, 'pic.png')\nCreateBGPic(2, 20, 12, 0x0000FF)\n"
                             "CreateDisplay(2, {bgpic = 2})\nSelectDisplay(2)\n"
                             "DisplayBGPicPart(1, 3, 4, 5, 3, 17, 8, {layers = 1})\n"
                             // The display's own picture with what was drawn on it.
                             "DisplayBGPicPart(-1, 17, 8, 2, 2, 0, 0, 1)\n"
                             "SaveSnapshot('snap.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))\n");
  Argb snap = pil("snap.png", "opaque");
  Argb screen{20, 12, std::vector<uint32_t>(240, 0xFF0000FFu)};
  // The 5 columns start at x = 17 on a display 20 wide, so 3 of them fit; the 3 rows from y = 8
  // all fit.
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) screen.words[static_cast<size_t>(y + 8) * 20 + 17 + x] = src.at(3 + x, 4 + y);
  // The second call copies what the first one drew at (17,8) to the top left corner, so the same
  // source pixels are expected there. Were the display's picture read without the drawing, blue
  // would show.
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++) screen.words[static_cast<size_t>(y) * 20 + x] = src.at(3 + x, 4 + y);
  EXPECT_EQ(snap, screen);
}

TEST_F(Bgpic, DisplaysShowTheirPictures)
{
  magick("-seed 5 -size 20x12 plasma: PNG24:pic.png");
  const Argb src = pil("pic.png", "opaque");
  // The count n is taken before the picture is freed, and the later counts are printed as
  // differences from it, so pictures that exist for other reasons don't matter.
  const std::string text = printed(
      "LoadBGPic(5, 'pic.png')\nCreateBGPic(6, 9, 7, 0xFF8000)\n"
      "CreateDisplay(2, {bgpic = 5})\nSelectDisplay(2)\n"
      "DebugPrint('shows', GetAttribute(C('DISPLAY'), 2, C('ATTRBGPIC')))\n"
      "SaveSnapshot('a.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))\n"
      "DisplayBGPic(6)\n"
      "DebugPrint('now', GetAttribute(C('DISPLAY'), 2, C('ATTRBGPIC')), GetAttribute(C('DISPLAY'), 2, "
      "C('ATTRWIDTH')), GetAttribute(C('DISPLAY'), 2, C('ATTRRAWHEIGHT')))\n"
      "SaveSnapshot('b.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))\n"
      // Freed while shown: the display keeps it, the id is free, the record
      // goes once another picture is shown.
      "local n = GetAttribute(C('BGPIC'), 0, C('ATTRCOUNT'))\n"
      "FreeBGPic(6)\nCreateBGPic(6, 3, 3, 0xFF)\n"
      "DebugPrint('freed', GetAttribute(C('BGPIC'), 0, C('ATTRCOUNT')) - n, W(6))\n"
      "SaveSnapshot('c.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))\n"
      "DisplayBGPic(5, {x = 100000})\n"
      "DebugPrint('purged', GetAttribute(C('BGPIC'), 0, C('ATTRCOUNT')) - n)\n"
      "ExitOnError(0)\nSelectDisplay(1)\nDisplayBGPic(5)\nDebugPrint('multi', GetLastError())\n");
  EXPECT_NE(text.find("shows 5"), std::string::npos) << text;
  // The display takes the size of the picture it changes to, here 9x7.
  EXPECT_NE(text.find("now 6 9 7"), std::string::npos) << text;
  // The freed record is still held by the display and the new picture 6 adds another, so the count
  // is one up; the width of 3 shows that id 6 now means the new picture.
  EXPECT_NE(text.find("freed 1 3"), std::string::npos) << text;
  // Showing picture 5 releases the held record, which brings the count back to n.
  EXPECT_NE(text.find("purged 0"), std::string::npos) << text;
  // Picture 5 is on display 2 at that moment, so display 1 can't show it as well.
  EXPECT_NE(text.find("multi " + std::to_string(ERR_MULTIBGPIC)), std::string::npos) << text;
  EXPECT_EQ(pil("a.png", "opaque"), src);
  const Argb orange{9, 7, std::vector<uint32_t>(63, 0xFFFF8000u)};
  EXPECT_EQ(pil("b.png", "opaque"), orange);
  // Taken after id 6 was freed and reused: still the orange 9x7 picture and not the new 3x3 one.
  EXPECT_EQ(pil("c.png", "opaque"), orange);
}

TEST_F(Bgpic, AttributesAndConversions)
{
  magick("-seed 5 -size 6x4 plasma: PNG24:pic.png");
  const std::string text = printed(
      "LoadBGPic(1, 'pic.png', 0x102030)\n"
      "DebugPrint('attrs', W(1), H(1), GetAttribute(C('BGPIC'), 1, C('ATTRTRANSPARENTCOLOR')), "
      "GetAttribute(C('BGPIC'), 1, C('ATTRLAYERS')), GetAttribute(C('BGPIC'), 1, C('ATTRTYPE')), "
      "GetAttribute(C('BGPIC'), 1, C('ATTRHASMASK')), GetAttribute(C('BGPIC'), 1, C('ATTRHASALPHA')), "
      "GetAttribute(C('BGPIC'), 1, C('ATTRCLIPREGION')), GetAttribute(C('BGPIC'), 1, C('ATTRLOADER')), "
      "GetAttribute(C('BGPIC'), 1, C('ATTRSPRITES')))\n"
      "CreateBGPic(2, 3, 2)\n"
      "DebugPrint('plain', GetAttribute(C('BGPIC'), 2, C('ATTRTRANSPARENTCOLOR')))\n"
      "local h = CopyBGPic(1, nil)\nDebugPrint('copy', GetAttribute(C('BGPIC'), h, C('ATTRWIDTH')))\n"
      "ConvertToBrush(C('BGPIC'), 1, 4)\nGetBrushLink(5, C('BGPIC'), 1)\nBrushToBGPic(4, 3)\n"
      "DebugPrint('brush', GetAttribute(C('BGPIC'), 3, C('ATTRWIDTH')), GetAttribute(C('BGPIC'), 3, "
      "C('ATTRHASMASK')))\n");
  // The values follow the order of the DebugPrint arguments; 1056816 is 0x102030, the transparent
  // colour given at loading, and that colour is why the picture reports a mask but no alpha plane.
  EXPECT_NE(text.find("attrs 6 4 1056816 0 0 1 0 -1 inbuilt 0"), std::string::npos) << text;
  // A picture without a transparent colour reports 0xFFFFFFFF, printed as an unsigned number.
  EXPECT_NE(text.find("plain 4294967295"), std::string::npos) << text;
  // With nil as the new id CopyBGPic returns a handle, which the script uses in place of an id.
  EXPECT_NE(text.find("copy 6"), std::string::npos) << text;
  // The mask survives the way from picture 1 through brush 4 to picture 3.
  EXPECT_NE(text.find("brush 6 1"), std::string::npos) << text;
  // Picture 1 is display 1's own.
  EXPECT_EQ(fails("GetAttribute(C('BGPIC'), 9, C('ATTRXPOS'))"), brush_test::message_with(ERR_FINDBGPIC, 9));
  EXPECT_EQ(fails("CreateBGPic(1, 2, 2)\nGetAttribute(C('BGPIC'), 1, C('ATTRXPOS'))"), message(ERR_UNKNOWNATTR));
}

TEST_F(Bgpic, Refusals)
{
  magick("-size 2x2 xc:red PNG32:red.png");
  struct Case {
    const char* source;
    // Built at run time, since message() puts the text together. The palette entry uses the comma
    // operator so that the error argument is set before its message is formed.
    std::string text;
  } cases[] = {
      {"FreeBGPic(99)", "Could not find BGPic 99!"},
      {"CreateBGPic(5, 2, 2)\nCopyBGPic(5, 5)", message(ERR_WRONGUSAGE)},
      {"CreateBGPic(7, 0, 10)", message(ERR_WRONGUSAGE)},
      {"CreateGradientBGPic(1, 2, 0, 0xFF, 0, 10)", message(ERR_BADDIMENSIONS)},
      {"CreateTexturedBGPic(1, 9, 4, 4)", brush_test::message_with(ERR_FINDBRUSH, 9)},
      {"LoadBGPic(1, 'red.png', {loadalpha = 1, transparency = 0xFF0000})", message(ERR_MASKNALPHA)},
      {"LoadBGPic(1, 'red.png', {loadalpha = 1, loadtransparency = 1})", message(ERR_WRONGUSAGE)},
      {"LoadBGPic(1, 'red.png', {fillstyle = 4})", message(ERR_WRONGUSAGE)},
      {"LoadBGPic(1, 'red.png', 0, {0xFF, 'x'})", (set_error_arg_string("palette"), message(ERR_NUMTABLEARG))},
      {"SelectBGPic(1)", message(ERR_NOLAYERS)},  // layer mode, the default, on a display without layers
      {"ScaleBGPic(9, 2, 2)", brush_test::message_with(ERR_FINDBGPIC, 9)},
      {"ScaleBGPic(1, 2, 2)", message(ERR_SCALEBGPIC)},  // display 1's own picture
      {"local h = CreateBGPic(nil, 2, 2)\nFreeBGPic(h)\nDisplayBGPic(h)", message(ERR_FINDARRAY)},
      {"CreateBGPic(1, 2, 2)\nSelectBGPic(1, 0)\nScaleBGPic(1, 4, 4)", message(ERR_MODIFYABGPIC)},
      {"EndSelect()", message(ERR_WRONGUSAGE)},
  };
  // Each case is a separate run, so ids such as 5 can be reused; the check is non-fatal, and a
  // failing case prints its script while the rest still run.
  for (const Case& c : cases) EXPECT_EQ(fails(c.source), c.text) << c.source;
}

TEST_F(Bgpic, ADeclaredPictureShownByDisplayOne)
{
  magick("-seed 11 -size 12x7 plasma: PNG24:linked.png");
  // Kind 0 (a picture) of id 1 and no fill: fill style, colours, angle,
  // texture; the gradient; the scaled size.
  const std::string declared = std::string(1, '\0') + be32(1) + name_marker() + be32(7) + be32(0) + be32(0) +
                               be32(0xFFFFFFFF) + be32(0) + be32(1) + std::string(4, '\0') + std::string(1, '\0') +
                               be32(0) + be32(0) + be16(0) + be32(0) + be32(0) + be32(0) + std::string(1, '\0') +
                               be32(0) + be32(0) + be32(0) + be32(0) + std::string(1, '\0') + be32(0) + be32(0) +
                               be32(0);
  // The script creates and loads nothing: picture 1 has to come from the declaration and the
  // linked file. The dump prelude is added by hand because this test doesn't go through
  // pictures().
  declared_applet(std::string(brush_test::kDumpPrelude) + kPrelude +
                      "SaveSnapshot('snap.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))\nDebugPrint('size', W(1), H(1))\n",
                  declared, 1, "linked.png");
  // The applet is played directly, so its exit status has to be checked here before the output and
  // snapshot are read.
  pm_test::RunResult r = play(device() + " -QUIET t.pma");
  ASSERT_EQ(r.status, 0) << r.err << debug_text();
  // No command in the script sets a size, so 12x7 can come from the linked picture alone.
  EXPECT_NE(debug_text().find("size 12 7"), std::string::npos) << debug_text();
  EXPECT_EQ(pil("snap.png", "opaque"), pil("linked.png", "opaque"));
}

}  // namespace
