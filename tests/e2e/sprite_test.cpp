// Sprites through the real player, headless: sprites made from a sheet, a
// translucent picture, a small picture of six colours and a GIF (PIL and
// ImageMagick made them), shown, moved, stacked, removed and freed; every
// snapshot (SNAPDISPLAY) compared with PIL's model of the frames over the
// background (sprite/sprite_model.py), every frame read back through
// ConvertToBrush against PIL's and ImageMagick's views of the files.
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::crop;
using brush_test::message;
using brush_test::message_with;

// Runs ahead of each script in this file, so brush 1 holds the 40 x 10 sheet from the start and
// brush 90 is the scratch brush that frame() makes and frees again. A script must not keep a brush
// of its own under 90. The dump function that frame() calls is not defined here and has to come
// before this text.
constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function SA(id, name) return GetAttribute(C('SPRITE'), id, C('ATTR' .. name)) end
-- display id of its own picture, w x h of one colour, made current
function display(id, w, h, colour, options)
  CreateBGPic(id, w, h, colour)
  local o = options or {}
  o.bgpic = id
  CreateDisplay(id, o)
  OpenDisplay(id)
  SelectDisplay(id)
end
-- frame f of sprite id dumped as a brush of w x h
function frame(id, f, w, h)
  ConvertToBrush(C('SPRITE'), id, 90, f)
  dump(90, w, h)
  FreeBrush(90)
end
LoadBrush(1, 'sheet.png')
)";

// The sheet's frames: red, green, blue, yellow, 10 x 10 each.
std::string sheet_frame(int index, int x, int y)
{
  // Builds the part description that sprite_model.py takes: file, source x, y, width and height,
  // then the place after the "@". Index counts from 0 while the scripts count frames from 1, so
  // sheet_frame(2, 15, 15) gives "sheet.png:20,0,10,10@15,15", the blue frame that a script calls
  // frame 3.
  return "sheet.png:" + std::to_string(index * 10) + ",0,10,10@" + std::to_string(x) + "," + std::to_string(y);
}

// Every test runs the player on a script behind kPrelude and compares what comes out with pictures
// built outside the player. The expected side depends on the same source files, so a script must
// not overwrite them.
class SpriteTest : public brush_test::BrushTest {
 protected:
  void SetUp() override
  {
    BrushTest::SetUp();
    // The pictures must exist before a script starts, because kPrelude loads sheet.png at once.
    // The six pixels of six.png all differ, so a mirror along the wrong axis or a mixed-up scale
    // shows. The alpha of 128 in half.png makes it neither opaque nor clear.
    tool("/usr/bin/python3 -c \"from PIL import Image\n"
         "im = Image.new('RGB', (40, 10))\n"
         "for i, c in enumerate([(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]):\n"
         "    im.paste(c, (i * 10, 0, i * 10 + 10, 10))\n"
         "im.save('sheet.png')\n"
         "Image.new('RGBA', (10, 10), (255, 0, 0, 128)).save('half.png')\n"
         "six = Image.new('RGB', (3, 2))\n"
         "six.putdata([(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255)])\n"
         "six.save('six.png')\n\"");
    // Three frames of 4 x 2, one plain colour each, so a frame read in the wrong order shows as a
    // wrong colour.
    magick("-size 4x2 xc:red xc:lime xc:blue -loop 0 three.gif");
  }
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  std::string refusal(const std::string& source) { return failure(kPrelude + source); }
  std::vector<Argb> frames(const std::string& source) { return dumps(kPrelude + source); }
  Argb shot(const std::string& file) { return pil(file, "opaque"); }
  // The model of a w x h display of one colour with the frames drawn over it.
  Argb model(int w, int h, const std::string& ground, const std::vector<std::string>& drawn = {})
  {
    // The script is named by its path in the source tree, while the pictures in the drawn list are
    // named relative to the folder the tool runs in.
    std::string line = "/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/e2e/sprite/sprite_model.py") +
                       " " + std::to_string(w) + " " + std::to_string(h) + " " + ground;
    // The order of the list is the stacking order: a later entry covers an earlier one, so the
    // front sprite goes last.
    for (const std::string& d : drawn) line += " " + pm_test::quote(d);
    return parse(tool(line));
  }
};

TEST_F(SpriteTest, ShownMovedStackedAndRemoved)
{
  // Sprite 1 has the red and green frames, sprite 3 the blue one, cut at x 20. DisplaySprite
  // without a frame number takes the next frame and wraps, so five calls show red, green, red,
  // green, red. The move to 15,10 overlaps the old place and the one to 40,30 does not, which
  // tests both ways of restoring the background. Frame 1 is then asked for by number, so the
  // stacking pictures do not depend on that count.
  const std::string text = printed("display(2, 64, 48, 0)\nCreateSprite(1, C('BRUSH'), 1, 10, 10, 2, 2, 0, 0)\n"
          "CreateSprite(3, C('BRUSH'), 1, 10, 10, 1, 1, 20, 0)\n"
          "DisplaySprite(1, 10, 10)\nsnap('f1.png')\nDisplaySprite(1, 10, 10)\nsnap('f2.png')\n"
          "DisplaySprite(1, 10, 10)\nsnap('f3.png')\n"
          "DisplaySprite(1, 15, 10)\nsnap('near.png')\nDisplaySprite(1, 40, 30)\nsnap('far.png')\n"
          "DisplaySprite(1, 10, 10, 1)\nDisplaySprite(3, 15, 15)\nsnap('front3.png')\n"
          "SetSpriteZPos(3, 1)\nsnap('front1.png')\n"
          "RemoveSprite(1)\nsnap('removed.png')\n"
          "DisplaySprite(1, 30, 5)\nRemoveSprites()\nsnap('all.png')\n"
          "DisplaySprite(1, 30, 5)\nDisplaySprite(3, 0, 0)\nRemoveSprites(true)\nsnap('kept.png')\n"
          "DebugPrint('left', GetAttribute(C('DISPLAY'), 2, C('ATTRSPRITES')), SA(1, 'ONSCREEN'))\n");
  EXPECT_EQ(shot("f1.png"), model(64, 48, "000000", {sheet_frame(0, 10, 10)}));
  EXPECT_EQ(shot("f2.png"), model(64, 48, "000000", {sheet_frame(1, 10, 10)}));
  EXPECT_EQ(shot("f3.png"), model(64, 48, "000000", {sheet_frame(0, 10, 10)}));
  EXPECT_EQ(shot("near.png"), model(64, 48, "000000", {sheet_frame(1, 15, 10)}));
  EXPECT_EQ(shot("far.png"), model(64, 48, "000000", {sheet_frame(0, 40, 30)}));
  // Sprite 3 was shown last and lies in front, so blue covers red where they overlap, from 15,15
  // to 19,19.
  EXPECT_EQ(shot("front3.png"), model(64, 48, "000000", {sheet_frame(0, 10, 10), sheet_frame(2, 15, 15)}));
  // Position 1 is the back, so after SetSpriteZPos(3, 1) red covers the same overlap.
  EXPECT_EQ(shot("front1.png"), model(64, 48, "000000", {sheet_frame(2, 15, 15), sheet_frame(0, 10, 10)}));
  EXPECT_EQ(shot("removed.png"), model(64, 48, "000000", {sheet_frame(2, 15, 15)}));
  EXPECT_EQ(shot("all.png"), model(64, 48, "000000"));
  // RemoveSprites(true) leaves the pixels in the picture, although the sprites themselves are off
  // the display, as the two zeros in the printed line confirm.
  EXPECT_EQ(shot("kept.png"), model(64, 48, "000000", {sheet_frame(0, 30, 5), sheet_frame(2, 0, 0)}));
  EXPECT_NE(text.find("left 0 0\n"), std::string::npos) << text;
}

TEST_F(SpriteTest, TheListCommandsRefuse)
{
  // The wanted text is a full string rather than a code, since some messages carry the id of the
  // sprite.
  struct Case {
    const char* script;
    std::string want;
  };
  // Sprite 1 is shown first and gets position 1, sprite 3 gets position 2 and lies in front. The
  // cases below build on that order.
  const std::string two = "display(2, 64, 48, 0)\nCreateSprite(1, C('BRUSH'), 1, 10, 10, 2, 2, 0, 0)\n"
                          "CreateSprite(3, C('BRUSH'), 1, 10, 10, 1, 1, 20, 0)\n"
                          "DisplaySprite(1, 0, 0)\nDisplaySprite(3, 5, 5)\n";
  // SetSpriteZPos(1, 1) asks for the position the sprite holds already, and 9 lies beyond the two
  // sprites shown. Frame 3 is refused because sprite 1 has two. The last case changes the
  // background picture first, after which sprite 1 no longer counts as shown.
  const std::vector<Case> cases = {
      {"SetSpriteZPos(1, 1)", message(ERR_WRONGUSAGE)},
      {"SetSpriteZPos(3, 0)", message(ERR_WRONGUSAGE)},
      {"SetSpriteZPos(3, 9)", message(ERR_WRONGUSAGE)},
      {"SetSpriteZPos(1, -1)", message(ERR_WRONGUSAGE)},
      {"RemoveSprite(1)\nRemoveSprite(1)", message_with(ERR_SPRITEONSCREEN, 1)},
      {"DisplaySprite(1, 0, 0, 3)", message(ERR_ANIMFRAME)},
      {"DisplaySprite(4, 0, 0)", message_with(ERR_FINDSPRITE, 4)},
      {"EnableLayers()", message(ERR_NOSPRITES)},
      {"BeginDoubleBuffer()", message(ERR_NOSPRITES)},
      {"SelectBrush(1)\nDisplaySprite(1, 0, 0)", message(ERR_SELECTBRUSH)},
      {"SelectBrush(1)\nRemoveSprites()", message(ERR_SELECTBRUSH)},
      {"CreateBGPic(7, 64, 48, 0)\nDisplayBGPic(7)\nRemoveSprite(1)", message_with(ERR_SPRITEONSCREEN, 1)},
  };
  // A refusal ends the script, so each case gets a player run of its own and starts from the same
  // two sprites.
  for (const Case& c : cases) EXPECT_EQ(refusal(two + c.script), c.want) << c.script;
  // The exclusion works both ways: layers cannot be enabled while sprites are shown, as in the
  // table above, and a sprite cannot be shown on a display that has layers.
  EXPECT_EQ(refusal("display(2, 64, 48, 0, {layers = 1})\nCreateSprite(1, C('BRUSH'), 1)\nDisplaySprite(1, 0, 0)"),
            message(ERR_LAYERSOFF));
}

TEST_F(SpriteTest, LinksShowTheFramesOfTheirSources)
{
  // Sprite 5 links to the frames of 3 and then of 4, so its frames 1 to 4 are red, green, blue,
  // yellow, and frame 3 is the first of sprite 4. Freeing one source while the link is shown must
  // also take the link off the picture.
  printed("display(2, 64, 48, 0)\nCreateSprite(3, C('BRUSH'), 1, 10, 10, 2, 2, 0, 0)\n"
          "CreateSprite(4, C('BRUSH'), 1, 10, 10, 2, 2, 20, 0)\nCreateSprite(5, C('SPRITE'), 3, 4)\n"
          "DebugPrint('frames', SA(5, 'NUMFRAMES'))\n"
          "DisplaySprite(5, 20, 20, 3)\nsnap('third.png')\nFreeSprite(3)\nsnap('freed.png')\n");
  EXPECT_EQ(shot("third.png"), model(64, 48, "000000", {sheet_frame(2, 20, 20)}));
  EXPECT_EQ(shot("freed.png"), model(64, 48, "000000"));
  const std::string made = "display(2, 64, 48, 0)\nCreateSprite(3, C('BRUSH'), 1, 10, 10, 2, 2, 0, 0)\n"
                           "CreateSprite(4, C('BRUSH'), 1, 10, 10, 2, 2, 20, 0)\nCreateSprite(5, C('SPRITE'), 3, 4)\n";
  // Freeing one source frees the link with it, so the id 5 is unknown afterwards even though
  // sprite 4 still exists.
  EXPECT_EQ(refusal(made + "FreeSprite(3)\nDisplaySprite(5, 0, 0)"), message_with(ERR_FINDSPRITE, 5));
  // Sprite 6 is the whole sheet, 40 x 10, and cannot share a link with the 10 x 10 frames of
  // sprite 3.
  EXPECT_EQ(refusal(made + "CreateSprite(6, C('BRUSH'), 1)\nCreateSprite(7, C('SPRITE'), 3, 6)"),
            message(ERR_WRONGSPRITESIZE));
  // A link may not serve as the source of another link.
  EXPECT_EQ(refusal(made + "CreateSprite(7, C('SPRITE'), 5, 3)"), message(ERR_SPRITELINK));
}

TEST_F(SpriteTest, MadeFromBrushesFilesAnimsAndCopies)
{
  const Argb sheet = pil("sheet.png", "opaque");
  // Thirteen dumps in order: four frames cut from a brush, four loaded from the file, four of a
  // copy, and one sprite made of the whole brush. Sprite 3 is freed before its copy is read, which
  // shows that a copy owns its frames, unlike a link.
  std::vector<Argb> got = frames(
      "CreateSprite(2, C('BRUSH'), 1, 10, 10, 4, 4, 0, 0)\nfor f = 1, 4 do frame(2, f, 10, 10) end\n"
      "LoadSprite(3, 'sheet.png', {width = 10, height = 10, frames = 4, fpr = 4})\n"
      "for f = 1, 4 do frame(3, f, 10, 10) end\n"
      "CopySprite(3, 4)\nFreeSprite(3)\nfor f = 1, 4 do frame(4, f, 10, 10) end\n"
      "CreateSprite(5, C('BRUSH'), 1)\nframe(5, 1, 40, 10)\n");
  // Stops the test here on a short list, since the lines below index into it.
  ASSERT_EQ(got.size(), 13u);
  // The three groups share one expectation. For example, i = 6 is frame 3 of the loaded sprite,
  // and 6 % 4 * 10 = 20 is the left edge of blue.
  for (int i = 0; i < 12; i++) EXPECT_EQ(got[i], crop(sheet, i % 4 * 10, 0, 10, 10)) << i;
  EXPECT_EQ(got[12], sheet);

  // Coalescing writes out full frames, numbered from 0, to compare with the player's.
  magick("three.gif -coalesce PNG32:three-%d.png");
  // The same GIF reaches a sprite by two ways, straight from the file and through an anim, and
  // both must give the same three frames: i = 4 is frame 2 of the second sprite and is compared
  // with three-1.png.
  got = frames("LoadSprite(2, 'three.gif')\nfor f = 1, 3 do frame(2, f, 4, 2) end\n"
               "LoadAnim(1, 'three.gif')\nCreateSprite(3, C('ANIM'), 1)\nfor f = 1, 3 do frame(3, f, 4, 2) end\n");
  ASSERT_EQ(got.size(), 6u);
  for (int i = 0; i < 6; i++) EXPECT_EQ(got[i], pil("three-" + std::to_string(i % 3) + ".png", "opaque")) << i;

  // The colour key turns the red quarter of the sheet transparent, and loadalpha keeps the alpha
  // channel of the file. The dumps therefore go against views with that key and with alpha, not
  // the opaque ones.
  got = frames("LoadSprite(2, 'sheet.png', {transparency = 0xFF0000})\nframe(2, 1, 40, 10)\n"
               "DebugPrint('marks', SA(2, 'HASMASK'), SA(2, 'HASALPHA'), SA(2, 'TRANSPARENTCOLOR'))\n"
               "LoadSprite(3, 'half.png', {loadalpha = 1})\nframe(3, 1, 10, 10)\n"
               "DebugPrint('marks', SA(3, 'HASMASK'), SA(3, 'HASALPHA'))\n");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], pil("sheet.png", "FF0000"));
  EXPECT_EQ(got[1], pil("half.png", "alpha"));

  // The second LoadSprite reuses id 2 and replaces the cut sprite, so the "keyed" line describes
  // the new one.
  const std::string text = printed("CreateSprite(2, C('BRUSH'), 1, 10, 10, 4, 4, 0, 0)\n"
                                   "DebugPrint('cut', SA(2, 'TRANSPARENTCOLOR'), SA(2, 'WIDTH'), SA(2, 'NUMFRAMES'))\n"
                                   "LoadSprite(2, 'sheet.png', {transparency = 0xFF0000})\n"
                                   "DebugPrint('keyed', SA(2, 'HASMASK'), SA(2, 'HASALPHA'), SA(2, 'TRANSPARENTCOLOR'))\n"
                                   "LoadSprite(3, 'half.png', {loadalpha = 1})\n"
                                   "DebugPrint('alpha', SA(3, 'HASMASK'), SA(3, 'HASALPHA'))\n");
  // 4294967295 is 0xFFFFFFFF, what a sprite without a transparent colour reports. The keyed one
  // below reports 16711680, which is 0xFF0000.
  EXPECT_NE(text.find("cut 4294967295 10 4\n"), std::string::npos) << text;
  // A colour key counts as a mask and not as alpha, while the alpha picture checked next reports
  // the reverse.
  EXPECT_NE(text.find("keyed 1 0 16711680\n"), std::string::npos) << text;
  EXPECT_NE(text.find("alpha 0 1\n"), std::string::npos) << text;

  // A layout must be given whole or left out. Five frames of 10 need 50 of the 40 columns, and
  // four frames starting at x 1 end at 41, so both exceed the brush. A negative start has its own
  // error, and a sprite cannot be copied onto itself.
  const struct {
    const char* script;
    ErrorCode code;
  } cases[] = {
      {"CreateSprite(2, C('BRUSH'), 1, 10, 10)", ERR_WRONGUSAGE},
      {"CreateSprite(2, C('BRUSH'), 1, 10, 10, 4)", ERR_WRONGUSAGE},
      {"CreateSprite(2, C('BRUSH'), 1, 10, 10, 5, 5, 0, 0)", ERR_BRUSHSIZE},
      {"CreateSprite(2, C('BRUSH'), 1, 10, 10, 4, 4, 1, 0)", ERR_BRUSHSIZE},
      {"CreateSprite(2, C('BRUSH'), 1, 10, 10, 1, 1, -1, 0)", ERR_NEGCOORDS},
      {"CreateSprite(2, C('BOX'), 1)", ERR_WRONGUSAGE},
      {"LoadAnim(1, 'three.gif')\nCreateSprite(2, C('ANIM'), 1, 2)", ERR_TOOMANYARGS},
      {"CreateSprite(2, C('BRUSH'), 1)\nCopySprite(2, 2)", ERR_WRONGUSAGE},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.script), message(c.code)) << c.script;
}

TEST_F(SpriteTest, ATranslucentSpriteMixesWithThePicture)
{
  // The snapshot has a name of its own because the model still has to read half.png afterwards.
  printed("display(2, 32, 32, 0)\nLoadSprite(3, 'half.png', {loadalpha = 1})\nDisplaySprite(3, 4, 4)\nsnap('half.png.png')\n");
  const Argb got = shot("half.png.png");
  EXPECT_EQ(got, model(32, 32, "000000", {"half.png:0,0,10,10@4,4"}));
  // Pins the rounding independently of the model: red 255 at alpha 128 over black is expected as
  // 127 (0x7F), as 255 * 128 / 256 = 127.5 cut down gives, and not as 128.
  EXPECT_EQ(got.at(5, 5), 0xFF7F0000u);
}

TEST_F(SpriteTest, ScaledFlippedAndTheirRefusals)
{
  // Sampling repeats pixels without blending, so the expected 6 x 4 picture still has just the six
  // colours.
  magick("six.png -sample 200% PNG24:sampled.png");
  magick("six.png -flop PNG24:flopped.png");
  magick("six.png -flip PNG24:flipped.png");
  // FlipSprite mirrors left to right with true and top to bottom with false. With KEEPASPRAT the
  // height follows from the width: 3 x 2 widened to 6 becomes 6 x 4, the same picture as 200% both
  // ways.
  const std::vector<Argb> got =
      frames("LoadBrush(6, 'six.png')\nCreateSprite(2, C('BRUSH'), 6)\nScaleSprite(2, '200%', '200%')\nframe(2, 1, 6, 4)\n"
             "CreateSprite(3, C('BRUSH'), 6)\nFlipSprite(3, true)\nframe(3, 1, 3, 2)\n"
             "CreateSprite(4, C('BRUSH'), 6)\nFlipSprite(4, false)\nframe(4, 1, 3, 2)\n"
             "CreateSprite(5, C('BRUSH'), 6)\nScaleSprite(5, 6, C('KEEPASPRAT'))\nframe(5, 1, 6, 4)\n");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], pil("sampled.png", "opaque"));
  EXPECT_EQ(got[1], pil("flopped.png", "opaque"));
  EXPECT_EQ(got[2], pil("flipped.png", "opaque"));
  EXPECT_EQ(got[3], pil("sampled.png", "opaque"));
  const std::string made = "display(2, 64, 48, 0)\nCreateSprite(3, C('BRUSH'), 1, 10, 10, 2, 2, 0, 0)\n"
                           "CreateSprite(4, C('BRUSH'), 1, 10, 10, 2, 2, 20, 0)\nCreateSprite(5, C('SPRITE'), 3, 4)\n";
  // Sprite 3 is both shown and a source of link 5 in the first two cases, and the error for a
  // shown sprite comes first. Off the display, the link and its sources alike refuse changes.
  // KEEPASPRAT for both sides leaves no size to work from.
  const struct {
    const char* script;
    ErrorCode code;
  } cases[] = {
      {"DisplaySprite(3, 0, 0)\nScaleSprite(3, 20, 20)", ERR_MODIFYSPRITE},
      {"DisplaySprite(3, 0, 0)\nFlipSprite(3, true)", ERR_MODIFYSPRITE},
      {"ScaleSprite(5, 20, 20)", ERR_MODIFYSPRITE2},
      {"ScaleSprite(3, 20, 20)", ERR_MODIFYSPRITE2},
      {"FlipSprite(4, false)", ERR_MODIFYSPRITE2},
      {"CreateSprite(6, C('BRUSH'), 1)\nScaleSprite(6, C('KEEPASPRAT'), C('KEEPASPRAT'))", ERR_WRONGUSAGE},
      {"CreateSprite(6, C('BRUSH'), 1)\nScaleSprite(6, 0, 10)", ERR_BADDIMENSIONS},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(made + c.script), message(c.code)) << c.script;
}

TEST_F(SpriteTest, DrawingMeetsSprites)
{
  // A 10 x 10 white sprite whose left half is masked out.
  std::string mask = "local t = {}\nfor y = 0, 9 do for x = 0, 9 do\n"
                     "  if x < 5 then t[y * 10 + x] = 0 else t[y * 10 + x] = 0xFFFFFFFF end\n"
                     "end end\nRGBArrayToBrush(8, t, 10, 10, 28)\nCreateSprite(2, C('BRUSH'), 8)\n";
  // The sprite covers x 20 to 29 and its masked half x 20 to 24. The brush is drawn after the
  // sprite but must appear beneath it. Of the two plots, 21,25 falls under the masked half and
  // 27,25 under the white half.
  printed("display(2, 64, 48, 0)\n" + mask +
          "DebugPrint('masked', SA(2, 'HASMASK'))\n"
          "DisplaySprite(2, 20, 20)\nCreateBrush(9, 30, 30, 0x0000FF)\nDisplayBrush(9, 10, 10)\nsnap('under.png')\n"
          "Plot(27, 25, 0x00FF00)\nPlot(21, 25, 0x00FF00)\nsnap('plotted.png')\n"
          "RemoveSprite(2)\nsnap('after.png')\n"
          "DisplaySprite(2, 0, 0)\nCls()\nsnap('cleared.png')\n"
          "DebugPrint('cleared', SA(2, 'ONSCREEN'), GetAttribute(C('BGPIC'), 2, C('ATTRSPRITES')))\n");
  // These pictures serve the model alone, so they can be made after the player has run, but must
  // exist before the first call of model().
  tool("/usr/bin/python3 -c \"from PIL import Image\n"
       "im = Image.new('RGBA', (10, 10), (255, 255, 255, 255))\n"
       "for y in range(10):\n"
       "    for x in range(5): im.putpixel((x, y), (0, 0, 0, 0))\n"
       "im.save('white.png')\n"
       "Image.new('RGB', (30, 30), (0, 0, 255)).save('blue.png')\n"
       "Image.new('RGB', (1, 1), (0, 255, 0)).save('green.png')\n\"");
  const Argb under = model(64, 48, "000000", {"blue.png:0,0,30,30@10,10", "white.png:0,0,10,10@20,20"});
  EXPECT_EQ(shot("under.png"), under);
  // Green shows through the mask at 21,25, while the point at 27,25 stays white.
  EXPECT_EQ(shot("plotted.png"), model(64, 48, "000000", {"blue.png:0,0,30,30@10,10", "green.png:0,0,1,1@21,25",
                                                         "white.png:0,0,10,10@20,20"}));
  // The model has no green at 27,25 here either: a plot hidden by an opaque sprite pixel does not
  // turn up once the sprite is gone.
  EXPECT_EQ(shot("after.png"), model(64, 48, "000000", {"blue.png:0,0,30,30@10,10", "green.png:0,0,1,1@21,25"}))
      << "the plot under the mask left the background";
  // Cls takes the sprite away along with the drawing, so nothing of it remains at 0,0.
  EXPECT_EQ(shot("cleared.png"), model(64, 48, "000000"));
}

TEST_F(SpriteTest, AttributesConversionsPointersAndCollisions)
{
  // One script carries its state from step to step, so the order matters: the counts are printed
  // while two sprites are shown, before the collision part adds two more.
  const std::string text = printed(
      "display(2, 64, 48, 0)\nCreateSprite(2, C('BRUSH'), 1, 10, 10, 2, 2, 0, 0)\n"
      "DebugPrint('before', SA(2, 'ONSCREEN'), GetAttribute(C('BGPIC'), 2, C('ATTRSPRITES')))\n"
      "DisplaySprite(2, 7, 9)\nDisplaySprite(2, 7, 9)\nCreateSprite(3, C('BRUSH'), 1)\nDisplaySprite(3, 30, 30)\n"
      "DebugPrint('on', SA(2, 'ONSCREEN'), SA(2, 'XPOS'), SA(2, 'YPOS'), SA(2, 'CURFRAME'), SA(2, 'ZPOS'),\n"
      "  SA(3, 'ZPOS'), SA(2, 'NUMFRAMES'), SA(2, 'WIDTH'), SA(2, 'HASMASK'))\n"
      "DebugPrint('count', GetAttribute(C('DISPLAY'), 2, C('ATTRSPRITES')), GetAttribute(C('BGPIC'), 2, "
      "C('ATTRSPRITES')))\n"
      "ConvertToBrush(C('SPRITE'), 2, 9, 2)\ndump(9, 10, 10)\n"
      "CreatePointer(1, C('SPRITE'), 2, 2, -1, -1)\n"
      "DebugPrint('pointer', GetAttribute(C('POINTER'), 1, C('ATTRWIDTH')), GetAttribute(C('POINTER'), 1, "
      "C('ATTRHEIGHT')))\n"
      // Two diagonal half-masked sprites: boxes meet, pixels do not; one pixel closer they do.
      "local t = {}\nfor y = 0, 9 do for x = 0, 9 do\n"
      "  if x + y < 10 then t[y * 10 + x] = 0xFFFFFFFF else t[y * 10 + x] = 0 end\n"
      "end end\nRGBArrayToBrush(8, t, 10, 10, 28)\nCreateSprite(4, C('BRUSH'), 8)\nCreateSprite(5, C('BRUSH'), 8)\n"
      "DisplaySprite(4, 0, 0)\nDisplaySprite(5, 5, 5)\n"
      "DebugPrint('apart', Collision(C('SPRITE'), 4, 5), Collision(C('SPRITE_VS_BOX'), 4, 8, 8, 2, 2),\n"
      "  Collision(C('SPRITE_VS_BRUSH'), 4, 8, 5, 5))\n"
      "DisplaySprite(5, 4, 5)\n"
      "DebugPrint('close', Collision(C('SPRITE'), 4, 5), Collision(C('SPRITE_VS_BOX'), 4, 8, 1, 2, 2),\n"
      "  Collision(C('SPRITE_VS_BRUSH'), 4, 8, 4, 5))\n");
  EXPECT_NE(text.find("before 0 0\n"), std::string::npos) << text;
  // In order: shown, x 7, y 9, frame 2 after two calls without a number, position 1, position 2
  // for sprite 3, two frames, width 10, no mask.
  EXPECT_NE(text.find("on 1 7 9 2 1 2 2 10 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("count 2 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pointer 10 10\n"), std::string::npos) << text;
  // Pixels with x + y below 10 are solid. Sprite 5 at 5,5 starts at a sum of 10, just past the
  // last solid diagonal of sprite 4, and the box at 8,8 starts at 16. A test of bounding boxes
  // alone would answer 1 three times.
  EXPECT_NE(text.find("apart 0 0 0\n"), std::string::npos) << text;
  // At 4,5 the corner of sprite 5 has the sum 9 and hits a solid pixel. The box now starts at 8,1,
  // also 9.
  EXPECT_NE(text.find("close 1 1 1\n"), std::string::npos) << text;
  const std::vector<Argb> got = parse_dumps(text);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], crop(pil("sheet.png", "opaque"), 10, 0, 10, 10));

  const std::string made = "display(2, 64, 48, 0)\nCreateSprite(2, C('BRUSH'), 1, 10, 10, 2, 2, 0, 0)\n";
  // A position exists just for a shown sprite, whereas ONSCREEN can be asked before that, as the
  // "before" line shows.
  EXPECT_EQ(refusal(made + "SA(2, 'XPOS')"), message_with(ERR_SPRITEONSCREEN, 2));
  EXPECT_EQ(refusal(made + "ConvertToBrush(C('SPRITE'), 2, 9, 3)"), message(ERR_ANIMFRAME));
  EXPECT_EQ(refusal(made + "Collision(C('SPRITE'), 2, 2)"), message_with(ERR_SPRITEONSCREEN, 2));
}

TEST_F(SpriteTest, FreedFromAnotherDisplayLeavesEveryPicture)
{
  // Sprite 1 on display 3 (under clip region 1 there), freed and its
  // region freed while display 4 is current: display 3 keeps no pointer.
  printed("display(3, 64, 48, 0)\nCreateClipRegion(1, C('BOX'), 0, 0, 40, 40)\nSetClipRegion(1)\n"
          "CreateSprite(1, C('BRUSH'), 1, 10, 10, 1, 1, 0, 0)\nCreateSprite(2, C('BRUSH'), 1, 10, 10, 1, 1, 10, 0)\n"
          "DisplaySprite(1, 35, 5)\nDisplaySprite(2, 35, 20)\nsnap('shown.png')\n"
          "display(4, 32, 32, 0x0000FF)\nFreeSprite(1)\nFreeClipRegion(1)\n"
          "SelectDisplay(3)\nsnap('left.png')\n");
  // The region ends at x 40 and both sprites start at 35, so five of their ten columns remain.
  EXPECT_EQ(shot("shown.png"), model(64, 48, "000000", {"sheet.png:0,0,5,10@35,5", "sheet.png:10,0,5,10@35,20"}));
  EXPECT_EQ(shot("left.png"), model(64, 48, "000000", {sheet_frame(1, 35, 20)}))
      << "the freed sprite left, the freed region no longer cuts sprite 2";
}

TEST_F(SpriteTest, DeclaredSpritesArePreloadedRealizedAndShown)
{
  // A kind 7 record: the anim record's head, then the frame layout.
  auto declared = [&](int id, int w, int h, int count, int fpr) {
    // The tail holds the frame layout in 16-bit fields: width, height, frame count, frames per
    // row, and two zeros. Sprite 4 is declared with 10, 10, 4, 4, which covers the sheet in one
    // row.
    return std::string(1, '\x07') + be32(id) + name_marker() + be32(7) + be32(0) + be32(0) + be32(0xFFFFFFFF) +
           be32(0) + be32(1) + std::string(4, '\0') + be16(w) + be16(h) + be16(count) + be16(fpr) + be16(0) + be16(0);
  };
  // The script itself makes no sprite 4, so its frames can come just from the declared record. The
  // dump prelude is joined by hand here and must stand before kPrelude's frame() is called.
  declared_applet(std::string(brush_test::kDumpPrelude) + kPrelude +
                      "DebugPrint('frames', SA(4, 'NUMFRAMES'))\nfor f = 1, 4 do frame(4, f, 10, 10) end\n"
                      "display(2, 64, 48, 0)\nDisplaySprite(4, 3, 4, 3)\nsnap('declared.png')\n",
                  declared(4, 10, 10, 4, 4), 1, "sheet.png");
  pm_test::RunResult r = play(device() + " -QUIET t.pma");
  ASSERT_EQ(r.status, 0) << r.err << debug_text();
  const std::string text = debug_text();
  EXPECT_NE(text.find("frames 4\n"), std::string::npos) << text;
  const std::vector<Argb> got = parse_dumps(text);
  const Argb sheet = pil("sheet.png", "opaque");
  ASSERT_EQ(got.size(), 4u) << text;
  for (int i = 0; i < 4; i++) EXPECT_EQ(got[i], crop(sheet, i * 10, 0, 10, 10)) << i;
  // Frame 3 in the script is index 2 of the sheet, so blue is expected at 3,4.
  EXPECT_EQ(shot("declared.png"), model(64, 48, "000000", {sheet_frame(2, 3, 4)}));
}

}  // namespace
