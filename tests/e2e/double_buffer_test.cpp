// Double buffering through the real player, headless: what SNAPDISPLAY
// (the presented copy while double buffering) holds before and after Flip,
// after EndDoubleBuffer and after a Cls into the double buffer; many and a
// few rectangles flipped against the same drawing without double
// buffering; a brush selected while double buffering; an autoscaled
// display; DisplayBGPic ending it; the refusals with their texts. The
// snapshots are read by PIL.
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function A(name, id) return GetAttribute(C('DISPLAY'), id or 2, C('ATTR' .. name)) end
-- display id of its own picture, w x h of one colour, made current
function display(id, w, h, colour, options)
  CreateBGPic(id, w, h, colour)
  local o = options or {}
  o.bgpic = id
  CreateDisplay(id, o)
  OpenDisplay(id)
  SelectDisplay(id)
end
SetFillStyle(C('FILLCOLOR'))
)";

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u;

// A w x h picture of one colour with a filled rectangle in another.
Argb picture(int w, int h, uint32_t ground, int bx = 0, int by = 0, int bw = 0, int bh = 0, uint32_t box = 0)
{
  Argb a{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, ground)};
  for (int y = by; y < by + bh; y++)
    for (int x = bx; x < bx + bw; x++) a.words[static_cast<size_t>(y) * w + x] = box;
  return a;
}

class DoubleBuffering : public brush_test::BrushTest {
 protected:
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  Argb shot(const std::string& file) { return pil(file, "opaque"); }
  std::string refusal(const std::string& source) { return error_of(kPrelude + source); }
};

TEST_F(DoubleBuffering, TheFrontStartsBlackAndFlipShowsWhatWasDrawn)
{
  printed("display(2, 64, 48, 0xFFFFFF)\n"
          "BeginDoubleBuffer()\nBox(0, 0, 10, 10, 0xFF0000)\nsnap('begun.png')\n"
          "Flip()\nsnap('flipped.png')\n"
          "EndDoubleBuffer()\nsnap('ended.png')\n"
          "BeginDoubleBuffer()\nCls(C('RED'))\nFlip()\nsnap('cleared.png')\nEndDoubleBuffer()\n");
  const Argb box = picture(64, 48, kBlack, 0, 0, 10, 10, kRed);
  EXPECT_EQ(shot("begun.png"), picture(64, 48, kBlack));
  EXPECT_EQ(shot("flipped.png"), box);
  EXPECT_EQ(shot("ended.png"), box);
  EXPECT_EQ(shot("cleared.png"), picture(64, 48, kRed)) << "Cls fills the double buffer as a brush";
}

TEST_F(DoubleBuffering, FlippedRectanglesEqualTheSameDrawingWithoutDoubleBuffering)
{
  // 1,100 separate rectangles overflow the list (one whole copy); a few
  // brushes, a plot and a text after an empty Flip are copied and shown
  // one by one. (A line on the display itself takes the pen, in a brush
  // the thin line: the two differ by design.)
  const std::string many = "for i = 0, 1099 do DisplayBrush(5, (i % 50) * 4, (i // 50) * 4) end\n";
  const std::string few = "DisplayBrush(5, 3, 2)\nDisplayBrush(5, 150, 40)\nDisplayBrush(6, 190, 80)\n"
                          "Plot(120, 10, 0xFFFF00)\nTextOut(60, 30, 'Hi')\n";
  const std::string brushes = "CreateBrush(5, 2, 2, 0xFF8000)\nCreateBrush(6, 10, 10, 0x00FF80)\n";
  printed(brushes + "display(2, 200, 90, 0)\nBeginDoubleBuffer()\n" + many + "Flip()\nsnap('many.png')\n" +
          "EndDoubleBuffer()\nCls()\nBeginDoubleBuffer()\nFlip()\n" + few + "Flip()\nsnap('few.png')\n" +
          "display(3, 200, 90, 0)\n" + many + "snap('many_plain.png')\nCls()\n" + few + "snap('few_plain.png')\n");
  const Argb plain_many = shot("many_plain.png"), plain_few = shot("few_plain.png");
  EXPECT_EQ(plain_many.at(197, 85), 0xFFFF8000u);
  EXPECT_EQ(plain_few.at(199, 89), 0xFF00FF80u);
  EXPECT_EQ(plain_few.at(120, 10), 0xFFFFFF00u);
  EXPECT_EQ(shot("many.png"), plain_many);
  EXPECT_EQ(shot("few.png"), plain_few);
}

TEST_F(DoubleBuffering, ASelectionPausesItAndEndSelectResumesIt)
{
  const std::string text =
      printed("CreateBrush(5, 16, 16, 0)\ndisplay(2, 64, 48, 0)\nCreateDisplay(3, {w = 32, h = 32})\n"
              "SelectDisplay(2)\nBeginDoubleBuffer()\nFlip()\n"
              "DebugPrint('begun', A('DOUBLEBUFFER'), A('OUTPUTDEVICE'))\n"
              "SelectBrush(5)\nBox(0, 0, 8, 8, 0x00FF00)\n"
              "DebugPrint('selected', A('DOUBLEBUFFER'), A('OUTPUTDEVICE'))\n"
              "EndSelect()\nBox(20, 0, 8, 8, 0x0000FF)\n"
              "SelectDisplay(3)\nSelectDisplay(2)\n"
              "DebugPrint('resumed', A('DOUBLEBUFFER'), A('OUTPUTDEVICE'))\n"
              "Flip()\nsnap('flipped.png')\n"
              "EndDoubleBuffer()\nDebugPrint('ended', A('DOUBLEBUFFER'), A('OUTPUTDEVICE'))\n"
              "SaveBrush(5, 'brush.png', -1, C('IMGFMT_PNG'))\n");
  EXPECT_EQ(text, "begun 1 38 0 0\nselected 1 38 0 0\nresumed 1 38 0 0\nended 0 21 2 0\n");
  EXPECT_EQ(shot("flipped.png"), picture(64, 48, kBlack, 20, 0, 8, 8, 0xFF0000FFu));
  EXPECT_EQ(shot("brush.png"), picture(16, 16, kBlack, 0, 0, 8, 8, 0xFF00FF00u));
}

TEST_F(DoubleBuffering, AnAutoscaledDisplaysSnapshotHoldsWhatWasFlipped)
{
  printed("display(2, 320, 240, 0x336699, {scalemode = 1, scalewidth = 640, scaleheight = 480})\n"
          "BeginDoubleBuffer()\nBox(100, 50, 30, 20, 0xFF0000)\nFlip()\nsnap('flipped.png')\n");
  EXPECT_EQ(shot("flipped.png"), picture(320, 240, kBlack, 100, 50, 30, 20, kRed));
}

TEST_F(DoubleBuffering, ANewPictureEndsIt)
{
  const std::string text = printed("display(2, 64, 48, 0xFFFFFF)\nCreateBGPic(7, 64, 48, 0x00FF00)\n"
                                   "BeginDoubleBuffer()\nBox(0, 0, 10, 10, 0xFF0000)\nDisplayBGPic(7)\n"
                                   "DebugPrint(A('DOUBLEBUFFER'), A('OUTPUTDEVICE'))\nsnap('shown.png')\n");
  EXPECT_EQ(text, "0 21 2 0\n");
  EXPECT_EQ(shot("shown.png"), picture(64, 48, 0xFF00FF00u));
}

TEST_F(DoubleBuffering, RefusalsSayWhy)
{
  magick("-size 4x4 xc:red xc:blue -loop 0 anim.gif");
  struct Case {
    const char* script;
    ErrorCode code;
  };
  const std::vector<Case> cases = {
      {"Flip()", ERR_NODOUBLEBUFFER},
      {"EndDoubleBuffer()", ERR_NODOUBLEBUFFER},
      {"BeginDoubleBuffer()\nEndDoubleBuffer()\nEndDoubleBuffer()", ERR_NODOUBLEBUFFER},
      {"BeginDoubleBuffer()\nBeginDoubleBuffer()", ERR_ENDDOUBLEBUFFER},
      {"display(2, 64, 48, 0, {layers = 1})\nBeginDoubleBuffer()", ERR_LAYERSOFF},
      {"CreateBrush(5, 8, 8, 0)\nSelectBrush(5)\nBeginDoubleBuffer()", ERR_SELECTBRUSH},
      {"CreateBrush(5, 8, 8, 0)\nSelectMask(5)\nBeginDoubleBuffer()", ERR_SELECTMASK},
      {"BeginDoubleBuffer()\nEndSelect()", ERR_WRONGUSAGE},
      {"CreateBrush(5, 8, 8, 0)\nBeginDoubleBuffer()\nSelectBrush(5)\nFlip()", ERR_NODOUBLEBUFFER},
      {"BeginRefresh(1)\nBeginDoubleBuffer()", ERR_BEGINREFRESH},
      {"BeginDoubleBuffer()\nBeginRefresh(1)", ERR_ENDDOUBLEBUFFER},
      {"LoadAnim(1, 'anim.gif')\nBeginDoubleBuffer()\nPlayAnim(1, 0, 0)", ERR_ENDDOUBLEBUFFER},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.script), message(c.code)) << c.script;
}

}  // namespace
