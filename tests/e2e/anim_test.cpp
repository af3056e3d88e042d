// Anims through the real player, headless: GIF anims ImageMagick made,
// loaded into memory and from disk, pictures cut into frame grids, the
// frame commands, drawing into frames and drawing frames, the probe of the
// anim readers and declared anims; every frame read back with GetAnimFrame
// and BrushToRGBArray and compared with what ImageMagick's -coalesce and PIL
// make of the files.
#include <string>
#include <vector>

#include "e2e/anim_support.h"

namespace {

using anim_test::visible;
using brush_test::Argb;
using brush_test::crop;
using brush_test::message;
using brush_test::message_with;

// dumpframe calls a Lua function dump that this text does not define, so brush_test::kDumpPrelude
// has to come before it. The declared applets further down join the two by hand.
constexpr const char* kPrelude = anim_test::kAnimPrelude;

// A word is 0xAARRGGBB, stored row by row. The width is widened to size_t before the
// multiplication, so the product is not computed in int.
Argb filled(int w, int h, uint32_t word) { return Argb{w, h, std::vector<uint32_t>(size_t(w) * h, word)}; }

// Each helper puts kPrelude before the script, so a test can use C, A, dumpframe and dumpall at
// once. The scripts name their files without a path, as the magick commands here do.
class AnimTest : public brush_test::BrushTest {
 protected:
  // Runs before each test, so no test sees a file that another one changed. The base class has to
  // be set up first, because magick comes from it.
  void SetUp() override
  {
    BrushTest::SetUp();
    // Three 4 x 2 frames of 7 hundredths each, and a still.
    magick("-delay 7 -size 4x2 xc:red xc:lime xc:blue -loop 0 a.gif");
    // A GIF of one picture: it loads as an anim of one frame, yet IsAnim answers 0 for it.
    magick("-size 3x2 xc:orange one.gif");
  }
  // Gives one picture per dump call, in the order the script makes them. The tests index the
  // result by that order, so a dump added in the middle of a script shifts each later index.
  std::vector<Argb> frames(const std::string& source) { return dumps(std::string(kPrelude) + source); }
  std::string fails(const std::string& source) { return failure(std::string(kPrelude) + source); }
  std::string printed(const std::string& source) { return ok(std::string(kPrelude) + source); }
  // The frames of a file as ImageMagick composes them, decoded by PIL.
  std::vector<Argb> coalesced(const std::string& file, int count, const std::string& view = "alpha",
                              const std::string& extra = "")
  {
    // ImageMagick numbers the output files from 0, while the player counts frames from 1. The
    // extra options stand after -coalesce, so they work on full frames and not on the partial
    // pictures a GIF may store.
    magick(file + " -coalesce " + extra + " PNG32:coalesced-%d.png");
    std::vector<Argb> out;
    // The pictures are read into memory here, so a second call may write over the same file names
    // without changing an earlier result.
    for (int i = 0; i < count; i++) out.push_back(pil("coalesced-" + std::to_string(i) + ".png", view));
    return out;
  }
};

TEST_F(AnimTest, GifFramesInMemoryAndFromDisk)
{
  // Taken before the player runs, this is the reference for both ways of loading: memory and disk
  // must give the same three pictures.
  const std::vector<Argb> want = coalesced("a.gif", 3, "opaque");
  // The file stores 7 hundredths of a second and the attribute answers 70, so it counts in
  // milliseconds. Both anims are asked, since a disk anim must know its delays too.
  const std::string text = printed("LoadAnim(1, 'a.gif')\nLoadAnim(2, 'a.gif', {fromdisk = 1})\n"
                                   "for id = 1, 2 do for f = 1, 3 do\n"
                                   "  DebugPrint('delay', id, f, A(id, 'ATTRFRAMEDELAY', f))\n"
                                   "end end\n"
                                   "DebugPrint('frames', A(1, 'ATTRNUMFRAMES'), A(2, 'ATTRNUMFRAMES'))\n");
  for (int id = 1; id <= 2; id++)
    for (int f = 1; f <= 3; f++)
      EXPECT_NE(text.find("delay " + std::to_string(id) + " " + std::to_string(f) + " 70\n"), std::string::npos)
          << text;
  EXPECT_NE(text.find("frames 3 3\n"), std::string::npos) << text;
  // Twelve dumps: 0 to 2 from memory, 3 to 5 from disk, then 6 to 8 and 9 to 11 for the same two
  // anims after scaling to 8 x 4.
  const std::vector<Argb> got =
      frames("LoadAnim(1, 'a.gif')\nLoadAnim(2, 'a.gif', {fromdisk = 1})\ndumpall(1)\ndumpall(2)\n"
             "ScaleAnim(1, '200%', '200%')\nScaleAnim(2, '200%', '200%')\ndumpall(1)\ndumpall(2)\n");
  // ASSERT ends the test here when the count is wrong; with EXPECT the loop below would read past
  // the end of the vector.
  ASSERT_EQ(got.size(), 12u);
  // Each frame has a single colour, so the way the player picks or blends pixels when scaling
  // cannot make a difference.
  const std::vector<Argb> scaled = coalesced("a.gif", 3, "opaque", "-scale 200%");
  for (int f = 0; f < 3; f++) {
    EXPECT_EQ(got[f], want[f]) << f;
    EXPECT_EQ(got[3 + f], want[f]) << f;
    EXPECT_EQ(got[6 + f], scaled[f]) << f;
    EXPECT_EQ(got[9 + f], scaled[f]) << f;
  }
}

// Frames 2 to 4 are smaller than the 6 x 4 canvas and sit at offsets, so each dump depends on how
// the frame before it was disposed of, not just on its own data.
TEST_F(AnimTest, TransparentIndexAndDisposals)
{
  // Every frame has a transparent index (loadtransparency needs one in
  // each); the frames restore the previous picture, the background, or
  // leave what they drew.
  magick("-delay 5 -dispose none -size 6x4 xc:blue -fill red -draw 'point 0,0' -fill white -draw 'point 5,3' "
         "-transparent white "
         "-dispose previous -page +2+1 \\( -size 3x2 xc:lime -fill white -draw 'point 1,0' -transparent white \\) "
         "-dispose background -page +4+2 \\( -size 2x2 xc:yellow -fill white -draw 'point 0,0' -transparent white \\) "
         "-dispose none -page +0+0 \\( -size 2x2 xc:magenta -fill white -draw 'point 0,0' -transparent white \\) "
         "-loop 0 d.gif");
  const std::vector<Argb> want = coalesced("d.gif", 4);
  const std::vector<Argb> got = frames("LoadAnim(1, 'd.gif', {loadtransparency = 1})\n"
                                       "LoadAnim(2, 'd.gif', {loadtransparency = 1, fromdisk = 1})\n"
                                       "dumpall(1)\ndumpall(2)\n");
  ASSERT_EQ(got.size(), 8u);
  for (int f = 0; f < 4; f++) {
    // Both sides go through visible, because ImageMagick and the player may keep different colours
    // under a transparent pixel. Alpha is still compared everywhere.
    EXPECT_EQ(visible(got[f]), visible(want[f])) << f;
    // No visible here: the memory and the disk anim must agree in each word, even in the colours
    // that are not seen.
    EXPECT_EQ(got[4 + f], got[f]) << f;
  }
  // Without the option every pixel is drawn: the seen ones as the decoder
  // sees them.
  const std::vector<Argb> plain = frames("LoadAnim(1, 'd.gif')\ndumpall(1)\n");
  ASSERT_EQ(plain.size(), 4u);
  for (int f = 0; f < 4; f++) {
    for (size_t i = 0; i < plain[f].words.size(); i++) {
      EXPECT_EQ(plain[f].words[i] >> 24, 255u);
      // Where the reference is transparent it has no colour to compare with, so there only the
      // full alpha checked above counts.
      if (want[f].words[i] >> 24) {
        EXPECT_EQ(plain[f].words[i], want[f].words[i]) << f << " " << i;
      }
    }
  }
  // A transparent colour masks it out instead.
  const std::vector<Argb> keyed = frames("LoadAnim(1, 'a.gif', 0x00FF00)\ndumpall(1)\n");
  ASSERT_EQ(keyed.size(), 3u);
  // Frame 2 is all lime, the key colour, so each pixel gets alpha 0 but keeps its RGB: 0xFF00FF00
  // becomes 0x0000FF00. Frame 1 has no lime and stays opaque.
  EXPECT_EQ(keyed[1], filled(4, 2, 0x0000FF00));
  EXPECT_EQ(keyed[0], filled(4, 2, 0xFFFF0000));
}

TEST_F(AnimTest, PicturesCutIntoGrids)
{
  // 64 x 48 holds 4 x 3 cells of 16 x 16, which is the 12 frames asked for below. The varied
  // plasma makes a cell cut from the wrong place show up, which a plain colour would not.
  magick("-seed 9 -size 64x48 plasma: PNG24:grid.png");
  const Argb whole = pil("grid.png", "opaque");
  // Anims 1 and 2 cut the same grid, from a file and from a brush. Anim 3 gives 0 frames per row
  // and starts at 8, 32; its frames are expected side by side in one row. Anim 4 has no layout, so
  // the whole picture is its one frame.
  const std::vector<Argb> got =
      frames("LoadAnim(1, 'grid.png', {width = 16, height = 16, frames = 12, fpr = 4})\ndumpall(1)\n"
             "LoadBrush(5, 'grid.png')\nCreateAnim(2, 5, 16, 16, 12, 4)\ndumpall(2)\n"
             "CreateAnim(3, 5, 16, 16, 3, 0, 8, 32)\ndumpall(3)\n"
             "LoadAnim(4, 'grid.png')\ndumpall(4)\n");
  ASSERT_EQ(got.size(), 12u + 12u + 3u + 1u);
  for (int k = 1; k <= 12; k++) {
    // k counts from 1 as frames do. For k = 6, (5 % 4) * 16 = 16 and (5 / 4) * 16 = 16, so the
    // cell starts at 16, 16.
    const Argb want = crop(whole, (k - 1) % 4 * 16, (k - 1) / 4 * 16, 16, 16);
    EXPECT_EQ(got[k - 1], want) << k;
    EXPECT_EQ(got[12 + k - 1], want) << k;
  }
  // The last of the three cells starts at x = 8 + 32 = 40 and ends at 56, still inside the 64
  // pixels of the row.
  for (int k = 0; k < 3; k++) EXPECT_EQ(got[24 + k], crop(whole, 8 + 16 * k, 32, 16, 16)) << k;
  EXPECT_EQ(got[27], whole);
}

TEST_F(AnimTest, LoadOptionsAreCheckedInOrder)
{
  magick("-seed 9 -size 64x48 plasma: PNG24:grid.png");
  // message() is called after this, so that the two texts below are built with the file name as
  // their argument.
  set_error_arg_string("a.gif");
  const std::string no_alpha = message(ERR_NOALPHA), no_pen = message(ERR_NOTRANSPARENCY);
  // The second row breaks two rules at once, and ERR_WRONGUSAGE must win over ERR_MASKNALPHA. In
  // the grid rows, 13 frames at 4 per row need 4 * 16 = 64 lines of 48, and x = 1 needs 1 + 4 * 16
  // = 65 columns of 64. The disk row also fetches a frame, so the error may come from the load or
  // from that first access.
  const struct {
    const char* load;
    std::string want;
  } cases[] = {
      {"LoadAnim(1, 'a.gif', {loadtransparency = 1, transparency = 0xFF})", message(ERR_WRONGUSAGE)},
      {"LoadAnim(1, 'a.gif', {loadalpha = 1, loadtransparency = 1, transparency = 0xFF})", message(ERR_WRONGUSAGE)},
      {"LoadAnim(1, 'a.gif', {loadalpha = 1, transparency = 0xFF})", message(ERR_MASKNALPHA)},
      {"LoadAnim(1, 'a.gif', {frames = 2, fromdisk = 1})", message(ERR_WRONGUSAGE)},
      {"LoadAnim(1, 'a.gif', {loadalpha = 1})", no_alpha},  // the built-in readers report no alpha
      {"LoadAnim(1, 'a.gif', {loadtransparency = 1})", no_pen},
      {"LoadAnim(1, 'a.gif', {loadtransparency = 1, fromdisk = 1})\nGetAnimFrame(1, 1, 1)", no_pen},
      {"LoadAnim(1, 'grid.png', {width = 16, height = 16})", message(ERR_WRONGUSAGE)},
      {"LoadAnim(1, 'grid.png', {width = 16, height = 16, frames = 13, fpr = 4})", message(ERR_BRUSHSIZE)},
      {"LoadAnim(1, 'grid.png', {width = 16, height = 16, frames = 4, x = 1})", message(ERR_BRUSHSIZE)},
      {"LoadAnim(1, 'grid.png', {width = 16, height = 16, frames = 4, x = -1})", message(ERR_NEGCOORDS)},
      // 65536 x 65536 wraps to 0 in 32 bits: it must not seem to fit.
      {"LoadAnim(1, 'grid.png', {width = 65536, height = 65536, frames = 65536})", message(ERR_BRUSHSIZE)},
      {"LoadBrush(2, 'grid.png')\nCreateAnim(1, 2, 65536, 65536, 65536, 65536)", message(ERR_BRUSHSIZE)},
      {"LoadBrush(2, 'grid.png')\nCreateAnim(1, 2, 0, 16, 2, 2)", message(ERR_WRONGUSAGE)},
      {"LoadBrush(2, 'grid.png')\nCreateAnim(1, 2, 16, 16, 0, 2)", message(ERR_WRONGUSAGE)},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(c.load), c.want) << c.load;
}

TEST_F(AnimTest, FrameCommands)
{
  // Black is what a newly inserted frame holds; the other three are the frames of a.gif in order.
  const uint32_t red = 0xFFFF0000, lime = 0xFF00FF00, blue = 0xFF0000FF, black = 0xFF000000;
  // A positive count inserts before the given frame, a negative one removes from it on; without a
  // position both work at the end. So (2, 3) puts two black frames before blue, (-2, 1) leaves
  // just blue, and position 4, one past the last frame, still appends. The copies must outlive the
  // anim they came from.
  const struct {
    const char* commands;
    std::vector<uint32_t> colours;  // of the frames, in order
  } cases[] = {
      {"ModifyAnimFrames(1, 2)", {red, lime, blue, black, black}},
      {"ModifyAnimFrames(1, -1)", {red, lime}},
      {"ModifyAnimFrames(1, 1, 1)", {black, red, lime, blue}},
      {"ModifyAnimFrames(1, 2, 3)", {red, lime, black, black, blue}},
      {"ModifyAnimFrames(1, -2, 1)", {blue}},
      {"ModifyAnimFrames(1, -1, 2)", {red, blue}},
      {"ModifyAnimFrames(1, 1, 4)", {red, lime, blue, black}},
      {"CopyAnim(1, 2)\nFreeAnim(1)\nCopyAnim(2, 1)", {red, lime, blue}},
      {"FreeAnim(1)\nLoadAnim(2, 'a.gif', {fromdisk = 1})\nCopyAnim(2, 1)\nFreeAnim(2)", {red, lime, blue}},
      {"local h = CopyAnim(1, nil)\nFreeAnim(1)\nCopyAnim(h, 1)", {red, lime, blue}},
  };
  for (const auto& c : cases) {
    // dumpall asks the anim for its frame count, so the number of pictures checks ATTRNUMFRAMES as
    // well as the contents.
    const std::vector<Argb> got = frames(std::string("LoadAnim(1, 'a.gif')\n") + c.commands + "\ndumpall(1)\n");
    ASSERT_EQ(got.size(), c.colours.size()) << c.commands;
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], filled(4, 2, c.colours[i])) << c.commands << " " << i;
  }
  // The limits for three frames: -3 would leave none, -2 from frame 3 would run past the end, and
  // 5 lies beyond the append position 4. 2147483647 plus the 3 existing frames does not fit in a
  // signed 32-bit int. An unknown number gives ERR_FINDANIM, a handle freed twice ERR_FINDARRAY.
  // While one of its frames or masks is selected, an anim cannot be scaled, freed, resized or
  // replaced.
  const struct {
    const char* commands;
    std::string want;
  } errors[] = {
      {"ModifyAnimFrames(1, -3)", message(ERR_WRONGUSAGE)},
      {"ModifyAnimFrames(1, 0)", message(ERR_WRONGUSAGE)},
      {"ModifyAnimFrames(1, -2, 3)", message(ERR_WRONGUSAGE)},
      {"ModifyAnimFrames(1, 1, 5)", message(ERR_WRONGUSAGE)},
      {"ModifyAnimFrames(1, 1, -1)", message(ERR_WRONGUSAGE)},
      {"ModifyAnimFrames(1, 2147483647)", message(ERR_WRONGUSAGE)},
      {"SetAnimFrameDelay(1, 4, 10)", message(ERR_ANIMFRAME)},
      {"SetAnimFrameDelay(1, 0, 10)", message(ERR_ANIMFRAME)},
      {"SetAnimFrameDelay(1, 1, -1)", message(ERR_WRONGUSAGE)},
      {"GetAnimFrame(nil, 0, 1)", message(ERR_ANIMFRAME)},
      {"GetAnimFrame(nil, 4, 1)", message(ERR_ANIMFRAME)},
      {"LoadAnimFrame(nil, 0, 'a.gif')", message(ERR_ANIMFRAME)},
      {"LoadAnimFrame(nil, 4, 'a.gif')", message(ERR_ANIMFRAME)},
      {"LoadAnimFrame(nil, 1, 'a.gif', {loadalpha = 1, loadtransparency = 1})", message(ERR_WRONGUSAGE)},
      {"LoadAnimFrame(nil, 1, 'a.gif', {loadtransparency = 1, transparency = 0})", message(ERR_WRONGUSAGE)},
      {"CopyAnim(1, 1)", message(ERR_WRONGUSAGE)},
      {"FreeAnim(9)", message_with(ERR_FINDANIM, 9)},
      {"DisplayAnimFrame(9, 0, 0, 1)", message_with(ERR_FINDANIM, 9)},
      {"local h = CopyAnim(1, nil)\nFreeAnim(h)\nFreeAnim(h)", message(ERR_FINDARRAY)},
      {"SelectAnim(1, 2)\nScaleAnim(1, 8, 8)", message(ERR_MODIFYAANIM)},
      {"SelectAnim(1, 2)\nFreeAnim(1)", message(ERR_MODIFYAANIM)},
      {"SelectAnim(1, 2)\nModifyAnimFrames(1, 1)", message(ERR_MODIFYAANIM)},
      {"SelectMask(1, C('ANIM'), 3)\nLoadAnim(1, 'one.gif')", message(ERR_MODIFYAANIM)},
      {"SelectMask(1, C('ANIM'))", message(ERR_MISSINGPARAMTR)},
      {"SelectAnim(1, 4)", message(ERR_ANIMFRAME)},
      {"LoadAnim(2, 'a.gif', {fromdisk = 1})\nSelectAnim(2, 1)", message(ERR_ANIMDISK)},
      {"LoadAnim(2, 'a.gif', {fromdisk = 1})\nModifyAnimFrames(2, 1)", message(ERR_ANIMDISK)},
      {"ScaleAnim(1, 0, 4)", message(ERR_BADDIMENSIONS)},
      {"ScaleAnim(1, C('KEEPASPRAT'), C('KEEPASPRAT'))", message(ERR_WRONGUSAGE)},
      {"DisplayAnimFrame(1, 0, 0, 4)", message(ERR_ANIMFRAME)},
      {"A(1, 'ATTRFRAMEDELAY', 4)", message(ERR_ANIMFRAME)},
      {"A(1, 'ATTRXPOS')", message(ERR_UNKNOWNATTR)},
  };
  for (const auto& e : errors) EXPECT_EQ(fails(std::string("LoadAnim(1, 'a.gif')\n") + e.commands), e.want) << e.commands;
}

TEST_F(AnimTest, FailingCommandsLeaveTheAnimAsItWas)
{
  // The delay is set to 33, which differs from the 70 in the file, so a command that reloads or
  // resets the anim before failing is noticed.
  const std::vector<Argb> want = frames("LoadAnim(1, 'a.gif')\nSetAnimFrameDelay(1, 2, 33)\ndumpall(1)\n");
  ASSERT_EQ(want.size(), 3u);
  // Each of these must fail. They cover bad sizes, frame counts and positions out of range, and a
  // copy onto itself.
  for (const char* command : {"ScaleAnim(1, 0, 5)", "ScaleAnim(1, 5, -1)", "ModifyAnimFrames(1, -5)",
                              "ModifyAnimFrames(1, 2147483647)", "ModifyAnimFrames(1, -1, 9)",
                              "SetAnimFrameDelay(1, 9, 1)", "CopyAnim(1, 1)"}) {
    // ExitOnError(0) lets the script go on after the failing command. It is switched back on at
    // once, so that an error in the dumps still ends the run.
    const std::string source = std::string("LoadAnim(1, 'a.gif')\nSetAnimFrameDelay(1, 2, 33)\nExitOnError(0)\n") +
                               command + "\nExitOnError(1)\nDebugPrint('delay', A(1, 'ATTRFRAMEDELAY', 2))\n"
                                         "dumpall(1)\n";
    EXPECT_EQ(frames(source), want) << command;
    // debug_text() holds the output of the latest run, so this has to follow the frames() call
    // above.
    EXPECT_NE(debug_text().find("delay 33\n"), std::string::npos) << command;
  }
}

TEST_F(AnimTest, DelaysFramesAndAttributes)
{
  // Anim 2 is cut from a brush and has no delays of its own, anim 1 is in memory and anim 3 on
  // disk. Changing one frame's delay must leave the others, so an unchanged frame is printed
  // beside each changed one.
  const std::string text = printed(
      "LoadAnim(1, 'a.gif')\nLoadBrush(5, 'one.gif')\nCreateAnim(2, 5, 1, 1, 2, 0)\n"
      "SetAnimFrameDelay(2, 2, 40)\nSetAnimFrameDelay(1, 1, 12)\n"
      "LoadAnim(3, 'a.gif', {fromdisk = 1, transparency = 0x0000FF})\nSetAnimFrameDelay(3, 3, 5)\n"
      "DebugPrint('cut', A(2, 'ATTRFRAMEDELAY', 1), A(2, 'ATTRFRAMEDELAY', 2), A(2, 'ATTRNUMFRAMES'))\n"
      "DebugPrint('gif', A(1, 'ATTRFRAMEDELAY', 1), A(1, 'ATTRFRAMEDELAY', 2))\n"
      "DebugPrint('disk', A(3, 'ATTRFRAMEDELAY', 1), A(3, 'ATTRFRAMEDELAY', 3), A(3, 'ATTRHASMASK'), "
      "A(3, 'ATTRHASALPHA'), A(3, 'ATTRTRANSPARENTCOLOR'))\n"
      "DebugPrint('attrs', A(1, 'ATTRWIDTH'), A(1, 'ATTRHEIGHT'), A(1, 'ATTRHASMASK'), A(1, 'ATTRHASALPHA'), "
      "A(1, 'ATTRTRANSPARENTCOLOR'), A(1, 'ATTRLOADER'), A(0, 'ATTRCOUNT'))\n"
      "ScaleAnim(3, 8, C('KEEPASPRAT'))\nDebugPrint('scaled', A(3, 'ATTRWIDTH'), A(3, 'ATTRHEIGHT'))\n");
  EXPECT_NE(text.find("cut 0 40 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("gif 12 70\n"), std::string::npos) << text;
  // Frame 1 keeps 70 and frame 3 has the new 5. The transparent colour 0x0000FF gives a mask but
  // no alpha channel, and reads back as 255.
  EXPECT_NE(text.find("disk 70 5 1 0 255\n"), std::string::npos) << text;
  // 4294967295 is 0xFFFFFFFF, the answer when no transparent colour is set. The final 3 is the
  // number of anims loaded at that point, asked with id 0.
  EXPECT_NE(text.find("attrs 4 2 0 0 4294967295 inbuilt 3\n"), std::string::npos) << text;
  // KEEPASPRAT takes the height from the 4 x 2 source: width 8 is twice as wide, so the height
  // becomes 4.
  EXPECT_NE(text.find("scaled 8 4\n"), std::string::npos) << text;
  // The last frame by -1, through GetAnimFrame and LoadAnimFrame; a disk
  // anim's frames masked by its transparent colour, scaled on access.
  const std::vector<Argb> got =
      frames("LoadAnim(1, 'a.gif')\nGetAnimFrame(7, -1, 1)\ndump(7, 4, 2)\n"
             "LoadAnimFrame(7, -1, 'a.gif')\ndump(7, 4, 2)\nLoadAnimFrame(7, 2, 'a.gif', 0x00FF00)\ndump(7, 4, 2)\n"
             "LoadAnim(3, 'a.gif', {fromdisk = 1, transparency = 0x0000FF})\nScaleAnim(3, 2, 1)\n"
             "dumpframe(3, 3)\ndumpframe(3, 1)\n");
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], filled(4, 2, 0xFF0000FF));
  EXPECT_EQ(got[1], filled(4, 2, 0xFF0000FF));
  // Frame 2 is all lime and lime is the transparent colour here, so the whole brush is hidden but
  // keeps its RGB.
  EXPECT_EQ(got[2], filled(4, 2, 0x0000FF00));
  // The mask must survive the scaling to 2 x 1: blue frame 3 is hidden, while red frame 1 below
  // stays opaque.
  EXPECT_EQ(got[3], filled(2, 1, 0x000000FF));
  EXPECT_EQ(got[4], filled(2, 1, 0xFFFF0000));
}

TEST_F(AnimTest, DrawingIntoFramesAndDrawingFrames)
{
  const uint32_t red = 0xFFFF0000, lime = 0xFF00FF00, blue = 0xFF0000FF;
  // One script, so each step works on what the earlier ones left: the yellow pixels drawn into
  // frame 2 at the start are still expected in the last dump. Brush 6 is created twice, and its
  // second dump shows just the disk frames.
  const std::vector<Argb> got = frames(
      // A brush drawn into frame 2; the other frames stay.
      "LoadAnim(1, 'a.gif')\nCreateBrush(5, 2, 1, 0xFFFF00)\n"
      "SelectAnim(1, 2)\nDisplayBrush(5, 1, 1)\nEndSelect()\ndumpall(1)\n"
      // Frame 3 drawn into a brush, at an offset; then the frame whose selection ends first.
      "CreateBrush(6, 5, 3, 0x000000)\nSelectBrush(6)\nDisplayAnimFrame(1, 1, 1, 3)\nEndSelect()\ndump(6, 5, 3)\n"
      "SelectAnim(1, 1)\nDisplayAnimFrame(1, 0, 0, 1)\nDisplayAnimFrame(1, 0, 0, 3)\ndumpframe(1, 1)\n"
      // A disk frame drawn, with its mask.
      "LoadAnim(2, 'a.gif', {fromdisk = 1, transparency = 0x00FF00})\n"
      "CreateBrush(6, 4, 2, 0x123456)\nSelectBrush(6)\nDisplayAnimFrame(2, 0, 0, 2)\nDisplayAnimFrame(2, 2, 0, 1, "
      "{scalex = 0.5, scaley = 0.5})\nEndSelect()\ndump(6, 4, 2)\n"
      // A mask drawn into frame 1 (made fully visible first).
      "SelectMask(1, C('ANIM'), 1)\nSetMaskMode(C('MASKINVISIBLE'))\nDisplayBrush(5, 0, 0)\nEndSelect()\n"
      "dumpframe(1, 1)\n"
      // ConvertToBrush of a frame.
      "ConvertToBrush(C('ANIM'), 1, 8, 2)\ndump(8, 4, 2)\n");
  ASSERT_EQ(got.size(), 3u + 1u + 1u + 1u + 1u + 1u);
  EXPECT_EQ(got[0], filled(4, 2, red));
  Argb yellow = filled(4, 2, lime);
  // The 2 x 1 brush at 1, 1 covers words 1 * 4 + 1 = 5 and 6 of the 4 wide frame.
  yellow.words[5] = yellow.words[6] = 0xFFFFFF00;
  EXPECT_EQ(got[1], yellow);
  EXPECT_EQ(got[2], filled(4, 2, blue));
  Argb framed = filled(5, 3, 0xFF000000);
  // The 4 x 2 frame drawn at 1, 1 fills columns 1 to 4 and rows 1 and 2, leaving the top row and
  // the left column black.
  for (int y = 1; y < 3; y++)
    for (int x = 1; x < 5; x++) framed.words[size_t(y) * 5 + x] = blue;
  EXPECT_EQ(got[3], framed);
  // Drawing anim 1 while its own frame 1 is selected ends the selection, so the blue frame 3 drawn
  // next does not land in frame 1. That is also why the script has no EndSelect there.
  EXPECT_EQ(got[4], filled(4, 2, red));
  Argb disk = filled(4, 2, 0xFF123456);
  // Disk frame 2 is wholly lime and masked, so it leaves the brush as it was. Red frame 1 at half
  // size is 2 x 1 and lands at 2, 0, which is words 2 and 3.
  disk.words[2] = disk.words[3] = red;
  EXPECT_EQ(got[5], disk);
  Argb masked = filled(4, 2, red);
  // With MASKINVISIBLE the 2 x 1 brush clears the mask where it is drawn: alpha falls to 0 and the
  // red below is kept.
  masked.words[0] = masked.words[1] = 0x00FF0000;
  EXPECT_EQ(got[6], masked);
  EXPECT_EQ(got[7], yellow);
}

TEST_F(AnimTest, TheProbeOfTheReaders)
{
  std::string gif = pm_test::slurp(dir_ / "a.gif");
  // Five bytes are less than the six byte GIF signature, so loading ends in a read error and not
  // in "no anim".
  pm_test::spit(dir_ / "short.gif", gif.substr(0, 5));
  // The sixth byte is the last letter of the signature. The file must still load with it changed,
  // so the probe may not insist on that letter.
  gif[5] = 'x';
  pm_test::spit(dir_ / "x.gif", gif);
  // Starts like a GIF but has no valid data after that, so a matching start alone must not be
  // enough.
  pm_test::spit(dir_ / "junk.gif", "GIF8" + std::string(40, 'j'));
  // A header, a screen with its colour table and no frame: no anim (the
  // picture loaders may still take it).
  const std::string whole = pm_test::slurp(dir_ / "a.gif");
  // Byte 10 follows the 6 byte signature and the 2 byte width and height, and holds the flags of
  // the logical screen descriptor.
  const uint8_t packed = static_cast<uint8_t>(whole[10]);
  // The top bit says that a global colour table follows; the low three bits n give 2 << n entries
  // of 3 bytes. For n = 1 that is 4 entries, 12 bytes.
  const size_t table = packed & 0x80 ? 3u * (2u << (packed & 7)) : 0;
  // 13 is the signature plus the 7 byte screen descriptor. The semicolon is the GIF trailer, so
  // the file is complete but holds no picture.
  pm_test::spit(dir_ / "empty.gif", whole.substr(0, 13 + table) + ";");
  tool("sox -n -r 8000 -c 1 -b 16 w.wav trim 0 0.01");
  // Dumps 0 to 2 are x.gif, 3 is the still and 4 the first frame loaded through the long loader
  // list. That list works only if the part after its first 300 characters is read too.
  const std::vector<Argb> got = frames("LoadAnim(1, 'x.gif')\ndumpall(1)\nLoadAnim(2, 'one.gif')\ndumpall(2)\n"
                                       "LoadAnim(3, 'a.gif', {loader = '" + std::string(300, 'n') + "|inbuilt'})\n"
                                       "dumpframe(3, 1)\n");
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[4], filled(4, 2, 0xFFFF0000));
  EXPECT_EQ(got[2], filled(4, 2, 0xFF0000FF));
  EXPECT_EQ(got[3], pil("one.gif", "opaque"));
  // Sets the file name and builds the text in one go, so each row of the table gets its own name
  // although the error argument is shared.
  auto open_error = [](const char* file) {
    set_error_arg_string(file);
    return message(ERR_OPENANIM2);
  };
  const struct {
    std::string load;
    std::string want;
  } cases[] = {
      {"LoadAnim(1, 'short.gif')", message(ERR_READ)},
      {"LoadAnimFrame(1, 1, 'short.gif')", message(ERR_READ)},
      {"LoadAnim(1, 'junk.gif')", open_error("junk.gif")},
      {"LoadAnimFrame(1, 1, 'empty.gif')", open_error("empty.gif")},
      {"LoadAnim(1, 'w.wav')", open_error("w.wav")},
      {"LoadAnim(1, 'a.gif', {loader = 'native'})", open_error("a.gif")},
      {"LoadAnimFrame(1, 1, 'a.gif', {loader = 'native'})", open_error("a.gif")},
      {"LoadAnimFrame(1, 1, 'w.wav')", open_error("w.wav")},
      // A loader list is read whole, however long: the inbuilt readers stay out.
      {"LoadAnim(1, 'a.gif', {loader = '" + std::string(300, 'n') + "|native'})", open_error("a.gif")},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(c.load), c.want) << c.load;
  // The rows above left another file name in the error argument, so it is set again before
  // message() reads it.
  set_error_arg_string("missing.gif");
  EXPECT_EQ(fails("LoadAnim(1, 'missing.gif')"), message(ERR_READFILE));
  const std::string text = printed("DebugPrint('is', IsAnim('one.gif'), IsAnim('a.gif'), IsAnim('missing.gif'), "
                                   "IsAnim('short.gif'), IsAnim('w.wav'), IsAnim('a.gif', {loader = 'native'}), "
                                   "IsAnim('x.gif', {loader = 'inbuilt'}), IsAnim('empty.gif'))\n");
  // In the order asked: a still is 0, a.gif 1, and a missing, cut off or foreign file answers 0
  // without an error. The native loader alone finds nothing in a.gif, x.gif passes with the
  // inbuilt one, and a GIF with no frame is 0.
  EXPECT_NE(text.find("is 0 1 0 0 0 0 1 0\n"), std::string::npos) << text;
}

TEST_F(AnimTest, DeclaredAnimsAreRealizedAtStartUp)
{
  // Kind 2 records: from disk, then the frame layout (width, height,
  // frames, frames per row, x, y), skip-loop-frames and deinterlace.
  auto declared = [&](int id, int from_disk, int w, int h, int count, int fpr) {
    // The fields are joined in the order the player reads them, so none may be moved or left out.
    // The zero bytes are made with a count, because a plain literal would end at its first zero.
    return std::string(1, '\x02') + be32(id) + name_marker() + be32(7) + be32(0) + be32(0) + be32(0xFFFFFFFF) +
           be32(0) + be32(1) + std::string(4, '\0') + std::string(1, char(from_disk)) + be16(w) + be16(h) +
           be16(count) + be16(fpr) + be16(0) + be16(0) + std::string(2, '\0');
  };
  // The script loads nothing itself: anims 2 and 3 must exist before its first line runs. The
  // first is kept in memory, the second read from disk, and a layout of zeros leaves the GIF its
  // own frames.
  declared_applet(std::string(brush_test::kDumpPrelude) + kPrelude +
                      "dumpall(2)\ndumpall(3)\nDebugPrint('delay', A(2, 'ATTRFRAMEDELAY', 3))\n",
                  declared(2, 0, 0, 0, 0, 0) + declared(3, 1, 0, 0, 0, 0), 2, "a.gif");
  // The applet is played directly and not through frames(), so the exit status and the dumps have
  // to be checked by hand.
  pm_test::RunResult r = play(device() + " -QUIET t.pma");
  ASSERT_EQ(r.status, 0) << r.err << debug_text();
  const std::string text = debug_text();
  EXPECT_NE(text.find("delay 70\n"), std::string::npos) << text;
  const std::vector<Argb> want = coalesced("a.gif", 3, "opaque");
  std::vector<Argb> got = parse_dumps(text);
  ASSERT_EQ(got.size(), 6u) << text;
  // Frames 0 to 2 belong to anim 2 and 3 to 5 to anim 3, and both repeat the same three pictures.
  for (int f = 0; f < 6; f++) EXPECT_EQ(got[f], want[f % 3]) << f;

  // Two grids of one picture: the first keeps it in the image cache
  // ("cache"), the second takes it from there ("cachedload").
  magick("-seed 9 -size 64x48 plasma: PNG24:grid.png");
  const Argb whole = pil("grid.png", "opaque");
  // Anim 4 takes all twelve 16 x 16 cells. Anim 5 has 0 frames per row, so its two 32 x 16 frames
  // fill the top row of the 64 wide picture.
  declared_applet(std::string(brush_test::kDumpPrelude) + kPrelude + "dumpall(4)\ndumpall(5)\n",
                  declared(4, 0, 16, 16, 12, 4) + declared(5, 0, 32, 16, 2, 0), 2, "grid.png");
  r = play(device() + " -QUIET t.pma");
  ASSERT_EQ(r.status, 0) << r.err << debug_text();
  const std::string grid_text = debug_text();
  got = parse_dumps(grid_text);
  ASSERT_EQ(got.size(), 14u) << grid_text;
  // k counts from 0 here, unlike in the grid test above: k = 7 gives x = 3 * 16 = 48 and y = 16.
  for (int k = 0; k < 12; k++) EXPECT_EQ(got[k], crop(whole, k % 4 * 16, k / 4 * 16, 16, 16)) << k;
  // The frames of anim 5 follow the twelve of anim 4. They come out right only if the shared
  // picture was not changed when the first grid was cut.
  for (int k = 0; k < 2; k++) EXPECT_EQ(got[12 + k], crop(whole, k * 32, 0, 32, 16)) << k;
}

}  // namespace
