// A brush's size and shape through the real player: flips and quarter turns
// equal ImageMagick's -flip, -flop and -rotate with their masks and alpha,
// scaling and its aspect rule, turns by other angles, transforms, the
// distortions and the key-colour mask; and the same turns and scales as
// drawing options of DisplayBrush.
#include <string>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;

class BrushGeometry : public brush_test::BrushTest {
 protected:
  void SetUp() override
  {
    BrushTest::SetUp();
    // Odd sizes, a varying alpha plane, and a key colour for masks.
    magick("-seed 41 -size 7x5 plasma: \\( -size 7x5 gradient: \\) -alpha off -compose copy_opacity -composite "
           "PNG32:a.png");
    magick("-seed 42 -size 7x5 plasma: -fill '#FF00FF' -draw 'point 1,1' -draw 'point 6,4' -draw 'point 3,0' "
           "PNG24:k.png");
  }
  Argb turned(const std::string& load, const std::string& command, int w, int h)
  {
    return dump_one("LoadBrush(1, " + load + ")\n" + command + "\ndump(1, " + std::to_string(w) + ", " +
                    std::to_string(h) + ")\n");
  }
};

TEST_F(BrushGeometry, FlipsAndQuarterTurnsAreImageMagicks)
{
  struct Case {
    const char* command;
    const char* magick;
    bool swaps;
  } cases[] = {
      {"FlipBrush(1, 0)", "-flip", false},          {"FlipBrush(1, 1)", "-flop", false},
      {"RotateBrush(1, 90)", "-rotate 270", true},  {"RotateBrush(1, 180)", "-rotate 180", false},
      {"RotateBrush(1, 270)", "-rotate 90", true},  {"RotateBrush(1, -90)", "-rotate 90", true},
      {"RotateBrush(1, 450)", "-rotate 270", true},
  };
  for (const Case& c : cases) {
    const int w = c.swaps ? 5 : 7, h = c.swaps ? 7 : 5;
    magick(std::string("a.png ") + c.magick + " PNG32:a2.png");
    magick(std::string("k.png ") + c.magick + " PNG24:k2.png");
    EXPECT_EQ(turned("'a.png', {loadalpha = 1}", c.command, w, h), pil("a2.png")) << c.command << " alpha";
    EXPECT_EQ(turned("'k.png', {transparency = 0xFF00FF}", c.command, w, h), pil("k2.png", "FF00FF"))
        << c.command << " mask";
    EXPECT_EQ(turned("'k.png'", c.command, w, h), pil("k2.png", "opaque")) << c.command;
  }
}

TEST_F(BrushGeometry, ScalingAndItsAspectRule)
{
  // Nearest scaling by two repeats each pixel in a 2 x 2 block.
  const Argb src = pil("a.png");
  Argb big = turned("'a.png', {loadalpha = 1}", "ScaleBrush(1, 14, '200%')", 14, 10);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 14; x++) EXPECT_EQ(big.at(x, y), src.at(x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(ok("CreateBrush(1, 100, 50)\nScaleBrush(1, 200, 100000)\nDebugPrint(ReadBrushPixel(1, 199, 99))\n"
               "DebugPrint(ReadBrushPixel(1, 200, 99), ReadBrushPixel(1, 199, 100))\n"
               "ScaleBrush(1, '50%', '50%')\nDebugPrint(ReadBrushPixel(1, 99, 49), ReadBrushPixel(1, 100, 0))\n"
               "ScaleBrush(1, 100000, 10, 1)\nDebugPrint(ReadBrushPixel(1, 19, 9), ReadBrushPixel(1, 20, 9))\n"),
            "0 -1\n-1 -1 -1\n0 -1 -1\n0 -1 -1\n");  // a call inside the list gives one result
  // A size the rule refuses leaves the brush as it was.
  for (const char* bad : {"ScaleBrush(1, 0, 5)", "ScaleBrush(1, 100000, 100000)", "ScaleBrush(1, 5, -3)"}) {
    std::vector<Argb> d = dumps(std::string("LoadBrush(1, 'a.png', {loadalpha = 1})\nExitOnError(0)\n") + bad +
                                "\ndump(1, 7, 5)\n");
    ASSERT_EQ(d.size(), 1u) << bad;
    EXPECT_EQ(d[0], src) << bad;
  }
  EXPECT_EQ(failure("CreateBrush(1, 10, 10)\nScaleBrush(1, 0, 5)"), message(ERR_BADDIMENSIONS));
  EXPECT_EQ(failure("CreateBrush(1, 10, 10)\nScaleBrush(1, 100000, 100000)"), message(ERR_WRONGUSAGE));
}

TEST_F(BrushGeometry, TurnsTransformsAndDistortions)
{
  // 45 degrees on 10 x 10: a 14 x 14 box whose corners are invisible.
  EXPECT_EQ(ok("CreateBrush(1, 10, 10, 0xFF)\nRotateBrush(1, 45)\nDebugPrint(ReadBrushPixel(1, 13, 13))\n"
               "DebugPrint(ReadBrushPixel(1, 14, 0))\nDebugPrint(ReadBrushPixel(1, 7, 7))\n"),
            "0 0\n-1 -1\n255 1\n");
  // The identity and a half turn through TransformBrush.
  magick("a.png -rotate 180 PNG32:half.png");
  EXPECT_EQ(turned("'a.png', {loadalpha = 1}", "TransformBrush(1, 1, 0, 0, 1)", 7, 5), pil("a.png"));
  EXPECT_EQ(turned("'a.png', {loadalpha = 1}", "RotateBrush(1, 90, 1, 1, 1)\nRotateBrush(1, 90)", 7, 5),
            pil("half.png"));
  // Moving the right corners inward narrows the picture and leaves the
  // uncovered area transparent.
  EXPECT_EQ(ok("CreateBrush(1, 20, 10, 0xFF)\nPerspectiveDistortBrush(1, 0, 0, 20, 3, 20, 7, 0, 10)\n"
               "DebugPrint(ReadBrushPixel(1, 19, 0))\nDebugPrint(ReadBrushPixel(1, 2, 5))\n"),
            "0 0\n255 1\n");
  struct Case {
    const char* source;
    std::string text;
  } cases[] = {
      {"CreateBrush(1, 4, 4)\nRotateBrush(1, 30, 0)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 4, 4)\nRotateBrush(1, 30, 1, 0)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 4, 4)\nTransformBrush(1, 0, 1, 1, 1)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 4, 4)\nArcDistortBrush(1, 0)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 4, 4)\nPolarDistortBrush(1, 1, 2, 3)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 4, 4)\nBarrelDistortBrush(1, 1, 2, 3, 4, 5)", message(ERR_WRONGUSAGE)},
      {"RotateBrush(6, 30)", brush_test::message_with(ERR_FINDBRUSH, 6)},
      {"CreateBrush(1, 4, 4)\nSelectBrush(1)\nRotateBrush(1, 30)", message(ERR_MODIFYABR)},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.source), c.text) << c.source;
  ok("CreateBrush(1, 9, 7)\nArcDistortBrush(1, 60)\nPolarDistortBrush(1)\nBarrelDistortBrush(1, 0, 0, 0, 1)\n"
     "ArcDistortBrush(1, 90, 0, 20, 5, 1)");
  // A polar picture centred near the end of the int range is the picture
  // centred anywhere else: only the distance from the centre counts.
  std::vector<Argb> polar = dumps(
      "LoadBrush(1, 'a.png', {loadalpha = 1})\nCopyBrush(1, 2)\n"
      "PolarDistortBrush(1, 5, 1, 2147483645, 2147483645)\nPolarDistortBrush(2, 5, 1, 40, 40)\n"
      "local w, h = 0, 0\nwhile ReadBrushPixel(2, w, 0) ~= -1 do w = w + 1 end\n"
      "while ReadBrushPixel(2, 0, h) ~= -1 do h = h + 1 end\ndump(1, w, h)\ndump(2, w, h)\n");
  ASSERT_EQ(polar.size(), 2u);
  EXPECT_GT(polar[0].words.size(), 50u);
  EXPECT_EQ(polar[0], polar[1]);
}

TEST_F(BrushGeometry, KeyColourMasks)
{
  EXPECT_EQ(turned("'k.png'", "SetBrushTransparency(1, 0xFF00FF)", 7, 5), pil("k.png", "FF00FF"));
  EXPECT_EQ(turned("'a.png', {loadalpha = 1}", "SetBrushTransparency(1, -1)", 7, 5), pil("a.png", "opaque"));
  EXPECT_EQ(ok("CreateBrush(1, 2, 1, 0xFF00FF)\nSetBrushTransparency(1, 0xFF00FF)\nDebugPrint(ReadBrushPixel(1, 0, 0))\n"),
            "16711935 0\n");
}

TEST_F(BrushGeometry, TurnsAndScalesAsDrawingOptions)
{
  // Drawing with {rotate = 90} draws the turned brush, turned about its
  // anchor (the top left corner): 7 x 5 goes to 5 x 7 six rows up. With
  // {scalex = 2} the scaled one, in place. The anchor keeps its place.
  std::vector<Argb> d = dumps(
      "LoadBrush(1, 'k.png', {transparency = 0xFF00FF})\nCopyBrush(1, 2)\nRotateBrush(2, 90)\n"
      "CreateBrush(3, 12, 12, 0x000080)\nCreateBrush(4, 12, 12, 0x000080)\n"
      "SelectBrush(3)\nDisplayBrush(1, 2, 3, {rotate = 90})\nEndSelect()\n"
      "SelectBrush(4)\nDisplayBrush(2, 2, -3)\nEndSelect()\ndump(3, 12, 12)\ndump(4, 12, 12)\n"
      "CopyBrush(1, 5)\nScaleBrush(5, 14, 5)\n"
      "CreateBrush(6, 16, 8, 0x000080)\nCreateBrush(7, 16, 8, 0x000080)\n"
      "SelectBrush(6)\nDisplayBrush(1, 1, 2, {scalex = 2})\nEndSelect()\n"
      "SelectBrush(7)\nDisplayBrush(5, 1, 2)\nEndSelect()\ndump(6, 16, 8)\ndump(7, 16, 8)\n"
      "CreateBrush(8, 16, 8, 0x000080)\nSelectBrush(8)\nDisplayBrush(1, 8, 4, {anchorx = 1, anchory = 1})\n"
      "EndSelect()\ndump(8, 16, 8)\n");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0], d[1]);
  EXPECT_EQ(d[2], d[3]);
  // Anchored at its bottom right corner at (8, 4): the brush's pixel (i, j)
  // lands at (1 + i, j - 1), its first row cut away.
  const Argb k = pil("k.png", "FF00FF");
  for (int j = 1; j < 5; j++)
    for (int i = 0; i < 7; i++)
      EXPECT_EQ(d[4].at(1 + i, j - 1), k.at(i, j) >> 24 ? k.at(i, j) : 0xFF000080u) << i << "," << j;
  EXPECT_EQ(d[4].at(8, 3), 0xFF000080u);
  EXPECT_EQ(d[4].at(1, 4), 0xFF000080u);
}

}  // namespace
