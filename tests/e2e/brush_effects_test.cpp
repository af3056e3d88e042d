// The brush library's colour operations, effects, shadows, borders,
// gradients and textures through the real player: ImageMagick's results
// where its rule is the same, the documented sums elsewhere, and the order
// of the argument checks (what the arguments alone decide fails before the
// brush is looked up).
#include <cmath>
#include <set>
#include <string>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;

class BrushEffects : public brush_test::BrushTest {
 protected:
  void SetUp() override
  {
    BrushTest::SetUp();
    magick("-seed 31 -size 9x6 plasma: PNG24:p.png");
  }
  Argb after(const std::string& commands, int w = 9, int h = 6)
  {
    return dump_one("LoadBrush(1, 'p.png')\n" + commands + "\ndump(1, " + std::to_string(w) + ", " +
                    std::to_string(h) + ")\n");
  }
};

TEST_F(BrushEffects, ColourOperationsAsImageMagickAndTheirSums)
{
  magick("p.png -channel RGB -negate PNG24:negated.png");
  EXPECT_EQ(after("InvertBrush(1)"), pil("negated.png", "opaque"));
  const Argb src = pil("p.png", "opaque");
  auto each = [&](auto f) {
    Argb a = src;
    for (uint32_t& w : a.words) w = 0xFF000000u | f(w & 0xFFFFFF);
    return a;
  };
  auto mix = [](uint32_t d, uint32_t s, uint32_t w) {
    uint32_t out = 0;
    for (int sh : {16, 8, 0}) out |= ((((d >> sh) & 255) * (256 - w) + ((s >> sh) & 255) * w) >> 8) << sh;
    return out;
  };
  // grey = 0.587 G + 0.299 R + 0.114 B, its integer part.
  EXPECT_EQ(after("BrushToGray(1)"), each([](uint32_t c) {
    uint32_t g = static_cast<uint32_t>(0.587 * ((c >> 8) & 255) + 0.299 * (c >> 16) + 0.114 * (c & 255));
    return g * 0x010101u;
  }));
  EXPECT_EQ(after("TintBrush(1, 0x0080FF, '50%')"), each([&](uint32_t c) { return mix(c, 0x0080FF, 127); }));
  EXPECT_EQ(after("TintBrush(1, 0x0080FF, 999)"), each([](uint32_t) { return 0x0080FFu; }));
  // MixBrush blends over the smaller size.
  Argb mixed = after("CreateBrush(2, 4, 20, 0xFFFFFF)\nMixBrush(1, 2, 64)");
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 9; x++)
      EXPECT_EQ(mixed.at(x, y), 0xFF000000u | (x < 4 ? mix(0xFFFFFF, src.at(x, y) & 0xFFFFFF, 191) : src.at(x, y) & 0xFFFFFF))
          << x << "," << y;
  // Changes that change nothing.
  EXPECT_EQ(after("GammaBrush(1, 1, 1, 1)\nModulateBrush(1, 1, 1, 1)\nPixelateBrush(1, 1)"), src);
  // Levels that are no number count as level 0.
  const std::string nan_source = "nan = 1e308 * 10 - 1e308 * 10\nLoadBrush(2, 'p.png')\nInvertBrush(2)\n";
  EXPECT_EQ(after(nan_source + "TintBrush(1, 0xFF, nan)\nMixBrush(1, 2, nan)"),
            after(nan_source + "TintBrush(1, 0xFF, 0)\nMixBrush(1, 2, 0)"));
}

TEST_F(BrushEffects, EffectsRunOnTheirPlanes)
{
  // Each effect changes the pictures it should, and a blur reaches the alpha plane too.
  const Argb src = pil("p.png", "opaque");
  for (const char* c : {"BlurBrush(1, 2)", "EmbossBrush(1, 1)", "EdgeBrush(1, 1)", "SharpenBrush(1, 1)",
                        "SolarizeBrush(1, 100)", "GammaBrush(1, 2, 1, 0.5)", "ContrastBrush(1, 1, 2)",
                        "ModulateBrush(1, 1.2, 0.5, 1)", "SepiaToneBrush(1, '80%')", "CharcoalBrush(1, 1)",
                        "SwirlBrush(1, 90)", "PixelateBrush(1, 3)", "BrushToMonochrome(1)", "BrushToMonochrome(1, 0)",
                        "WaterRippleBrush(1, 4, 3)", "OilPaintBrush(1, 2)", "QuantizeBrush(1, 4)"})
    EXPECT_NE(after(c), src) << c;
  Argb blurred = dump_one("CreateBrush(1, 9, 9, 0, {alphachannel = 1, clear = 1})\nWriteBrushPixel(1, 4, 4, 0, 255)\n"
                          "BlurBrush(1, 2)\ndump(1, 9, 9)\n");
  EXPECT_GT(blurred.at(3, 4) >> 24, 0u);
  EXPECT_LT(blurred.at(4, 4) >> 24, 255u);
  // Pixelate and quantize keep to their blocks and colours.
  Argb blocks = after("PixelateBrush(1, 3)");
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 9; x++) EXPECT_EQ(blocks.at(x, y), blocks.at(x / 3 * 3, y / 3 * 3)) << x << "," << y;
  std::set<uint32_t> colours;
  for (uint32_t w : after("QuantizeBrush(1, 3, 0)").words) colours.insert(w);
  EXPECT_LE(colours.size(), 3u);
}

TEST_F(BrushEffects, ContrastCountsPastWhereThePictureStops)
{
  // Repeated contrast steps settle; the largest count gives the settled
  // picture at once, as the steps one by one do.
  for (int direction : {0, 1}) {
    const std::string d = std::to_string(direction);
    EXPECT_EQ(after("ContrastBrush(1, " + d + ", 2147483647)"),
              after("for i = 1, 300 do ContrastBrush(1, " + d + ", 1) end"))
        << direction;
    EXPECT_EQ(after("ContrastBrush(1, " + d + ", 3)"),
              after("ContrastBrush(1, " + d + ")\nContrastBrush(1, " + d + ")\nContrastBrush(1, " + d + ")"))
        << direction;
  }
}

TEST_F(BrushEffects, FlatBrushesBlurAsTheirRowRepeated)
{
  // The vertical pass over identical rows sums to what it gives a lone row:
  // brushes one and two rows high blur as the three-row brush of that row.
  magick("-seed 5 -size 40x1 plasma: PNG24:row.png");
  magick("row.png -sample 40x3! PNG24:rows.png");
  std::vector<Argb> d = dumps("LoadBrush(1, 'row.png')\nLoadBrush(2, 'rows.png')\nLoadBrush(3, 'rows.png')\n"
                              "CropBrush(3, 0, 0, 40, 2)\nBlurBrush(1, 2)\nBlurBrush(2, 2)\nBlurBrush(3, 2)\n"
                              "dump(1, 40, 1)\ndump(2, 40, 3)\ndump(3, 40, 2)\n");
  ASSERT_EQ(d.size(), 3u);
  ASSERT_EQ(d[1].words.size(), 120u);
  ASSERT_EQ(d[2].words.size(), 80u);
  EXPECT_NE(d[0].words, pil("row.png", "opaque").words);
  for (int y = 0; y < 3; y++)
    EXPECT_EQ(std::vector<uint32_t>(d[1].words.begin() + 40 * y, d[1].words.begin() + 40 * (y + 1)), d[0].words) << y;
  for (int y = 0; y < 2; y++)
    EXPECT_EQ(std::vector<uint32_t>(d[2].words.begin() + 40 * y, d[2].words.begin() + 40 * (y + 1)), d[0].words) << y;
}

TEST_F(BrushEffects, ArgumentChecksComeBeforeTheLookupWhereTheyCan)
{
  struct Case {
    const char* source;
    std::string text;
  } cases[] = {
      // Brush 99 does not exist: these fail on their arguments first.
      {"BlurBrush(99, -1)", message(ERR_WRONGUSAGE)},
      {"EmbossBrush(99, -1)", message(ERR_WRONGUSAGE)},
      {"CharcoalBrush(99, -0.5)", message(ERR_WRONGUSAGE)},
      {"OilPaintBrush(99, -1)", message(ERR_WRONGUSAGE)},
      {"ContrastBrush(99, 1, 0)", message(ERR_WRONGUSAGE)},
      {"ModulateBrush(99, 1, -1, 1)", message(ERR_WRONGUSAGE)},
      // These depend on the brush.
      {"PixelateBrush(99, 100)", brush_test::message_with(ERR_FINDBRUSH, 99)},
      {"CreateBrush(1, 9, 6)\nPixelateBrush(1, 7)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 9, 6)\nPixelateBrush(1, 0)", message(ERR_WRONGUSAGE)},
      {"QuantizeBrush(99, 257)", brush_test::message_with(ERR_FINDBRUSH, 99)},
      {"CreateBrush(1, 9, 6)\nQuantizeBrush(1, 257)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 9, 6)\nMixBrush(1, 5, 10)", brush_test::message_with(ERR_FINDBRUSH, 5)},
      {"CreateBrush(1, 9, 6)\nSelectBrush(1)\nBlurBrush(1, 1)", message(ERR_MODIFYABR)},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.source), c.text) << c.source;
}

TEST_F(BrushEffects, ShadowAndBorderBrushes)
{
  // A shadow of a plain rectangle: the colour everywhere, a blurred box of
  // level 255 - 0x80 as its alpha, grown by the size on every side.
  Argb shadow = dump_one("CreateBrush(1, 6, 4)\nCreateShadowBrush(2, 1, 0x80FF0000, 3)\ndump(2, 12, 10)\n");
  ASSERT_EQ(shadow.width, 12);
  for (uint32_t w : shadow.words) EXPECT_EQ(w & 0xFFFFFF, 0xFF0000u);
  EXPECT_LE(shadow.at(6, 5) >> 24, 127u);
  EXPECT_GT(shadow.at(6, 5) >> 24, 100u);
  EXPECT_LT(shadow.at(0, 0) >> 24, shadow.at(6, 5) >> 24);
  // A border of a masked brush is its hardened outline; of a plain one, a rectangle.
  Argb border = dump_one("CreateBrush(1, 5, 5, 0, {mask = 1, clear = 1})\nWriteBrushPixel(1, 2, 2, 0, 1)\n"
                         "CreateBorderBrush(2, 1, 0x0000FF, 2)\ndump(2, 9, 9)\n");
  EXPECT_EQ(border.at(4, 4), 0xFF0000FFu);
  EXPECT_EQ(border.at(0, 0) >> 24, 0u);
  Argb box = dump_one("CreateBrush(1, 3, 2)\nCreateBorderBrush(nil, 1, 0x00FF00)\nCreateBorderBrush(2, 1, 0x00FF00)\n"
                      "dump(2, 13, 12)\n");
  for (uint32_t w : box.words) EXPECT_EQ(w, 0xFF00FF00u);
  struct Case {
    const char* source;
    std::string text;
  } cases[] = {
      {"CreateBrush(1, 3, 2)\nCreateShadowBrush(2, 1, 0, 0)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 3, 2)\nCreateShadowBrush(1, 1, 0)", message(ERR_WRONGUSAGE)},
      // 2 x 2^30 passes an int: no size at all.
      {"CreateBrush(1, 3, 2)\nCreateShadowBrush(2, 1, 0, 1073741824)", message(ERR_BADDIMENSIONS)},
      {"CreateBrush(1, 3, 2)\nCreateBorderBrush(2, 1, 0, 1073741820)", message(ERR_BITMAP)},
      {"CreateShadowBrush(2, 8, 0)", brush_test::message_with(ERR_FINDBRUSH, 8)},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.source), c.text) << c.source;
}

TEST_F(BrushEffects, GradientsAndTextures)
{
  std::vector<Argb> d = dumps(
      "CreateGradientBrush(1, 5, 4, 0, 0x000000, 0xFFFFFF)\ndump(1, 5, 4)\n"
      "CreateGradientBrush(2, 5, 4, 2, 0x000000, 0xFFFFFF, 0)\ndump(2, 5, 4)\n"
      "CreateGradientBrush(3, 5, 4, 1, 0x000000, 0xFFFFFF)\ndump(3, 5, 4)\n"
      "CreateGradientBrush(4, 5, 4, 2, 0x000000, 0xFFFFFF, 90)\ndump(4, 5, 4)\n"
      "CreateGradientBrush(5, 5, 4, 3, 0xFF0000, 0x0000FF, 45, {centerx = 0.2, colors = {0xFF, 0, 0xFF00, 1}})\n"
      "dump(5, 5, 4)\n");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0], d[1]);  // type 0 is linear at 0 degrees
  EXPECT_EQ(d[2], d[3]);  // type 1 at 90
  EXPECT_NE(d[0], d[2]);
  for (const Argb& a : d)
    for (uint32_t w : a.words) EXPECT_EQ(w >> 24, 255u);
  struct Case {
    const char* table;
    std::string text;
  } cases[] = {
      {"{colors = {0xFF, 0.5}}", message(ERR_WRONGUSAGE)},
      {"{colors = {0xFF, 2, 0, 1}}", message(ERR_WRONGUSAGE)},
      {"{colors = {0xFF, 0, 0}}", message(ERR_MISSINGPARAMTR)},
      {"{colors = {'x', 0, 0, 1}}", (set_error_arg_string("colors"), message(ERR_NUMTABLEARG))},
      {"{centerx = 1.5}", message(ERR_WRONGUSAGE)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure(std::string("CreateGradientBrush(1, 5, 4, 3, 0, 0xFFFFFF, 0, ") + c.table + ")"), c.text)
        << c.table;
  std::string stops = "{colors = {";
  for (int i = 0; i < 65; i++) stops += std::to_string(i) + ", " + std::to_string(i / 64.0) + ", ";
  EXPECT_EQ(failure("CreateGradientBrush(1, 5, 4, 4, 0, 0, 0, " + stops + "}})"), message(ERR_INTERNAL));
  EXPECT_EQ(failure("CreateGradientBrush(1, 0, 4, 2, 0, 0)"), message(ERR_BADDIMENSIONS));
  EXPECT_EQ(failure("CreateGradientBrush(1, 5, 4, 7, 0, 0)"), message(ERR_WRONGUSAGE));

  // A texture is tiled from its offsets: pixel (x, y) is the texture's
  // ((x + ox) mod w, (y + oy) mod h).
  const Argb tex = pil("p.png", "opaque");
  Argb tiled = dump_one("LoadBrush(1, 'p.png')\nCreateTexturedBrush(2, 1, 20, 13, 4, 10)\ndump(2, 20, 13)\n");
  ASSERT_EQ(tiled.width, 20);
  for (int y = 0; y < 13; y++)
    for (int x = 0; x < 20; x++) EXPECT_EQ(tiled.at(x, y), tex.at((x + 4) % 9, (y + 10) % 6)) << x << "," << y;
  EXPECT_EQ(failure("CreateBrush(1, 2, 2)\nCreateTexturedBrush(1, 1, 4, 4)"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(failure("CreateTexturedBrush(2, 1, 4, 4)"), brush_test::message_with(ERR_FINDBRUSH, 1));
}

TEST_F(BrushEffects, TintAndTransparencyOptionsOfDisplayBrush)
{
  // The drawing options' tint runs on a copy: the brush itself is unchanged.
  const Argb src = pil("p.png", "opaque");
  std::vector<Argb> d = dumps("LoadBrush(1, 'p.png')\nCreateBrush(2, 9, 6)\nSelectBrush(2)\n"
                              "DisplayBrush(1, 0, 0, {tint = 255, tintcolor = 0x00FF00})\nEndSelect()\n"
                              "dump(2, 9, 6)\ndump(1, 9, 6)\n");
  ASSERT_EQ(d.size(), 2u);
  for (uint32_t w : d[0].words) EXPECT_EQ(w, 0xFF00FF00u);
  EXPECT_EQ(d[1], src);
}

}  // namespace
