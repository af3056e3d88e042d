// Clip regions through the real player: regions made and put in force in
// selected brushes, white brushes drawn through them, the targets saved as
// PNG and read back by PIL; the errors, the display's text cursor, and
// regions freed while a picture still holds them.
#include <functional>
#include <string>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;
using brush_test::message_with;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// Every pixel of a black target that was drawn white through a region: the
// pixels `white` names are white, all others black.
void expect_white_exactly(const Argb& a, int width, int height, const std::function<bool(int, int)>& white,
                          const std::string& what)
{
  ASSERT_EQ(a.width, width) << what;
  ASSERT_EQ(a.height, height) << what;
  int wrong = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (a.at(x, y) != (white(x, y) ? kWhite : kBlack) && wrong++ < 5)
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << a.at(x, y);
  EXPECT_EQ(wrong, 0) << what;
}

class ClipRegions : public brush_test::BrushTest {};

// The setting of every case: black targets, white sources (9: 40 x 20,
// 10: 20 x 10), and brush 2 whose even columns are white, made transparent
// where black, so that its mask holds the even columns.
constexpr const char* kBrushes = R"(
CreateBrush(9, 40, 20, 0xFFFFFF)
CreateBrush(10, 20, 10, 0xFFFFFF)
local t = {}
for y = 0, 19 do for x = 0, 39 do
  if x % 2 == 0 then t[y * 40 + x] = 0xFFFFFFFF else t[y * 40 + x] = 0xFF000000 end
end end
RGBArrayToBrush(2, t, 40, 20)
SetBrushTransparency(2, 0)
function region(id) return GetAttribute(35, id, 21), GetAttribute(35, id, 22), GetAttribute(35, id, 0), GetAttribute(35, id, 1) end
CENTER = GetConstant('#CENTER')
)";

TEST_F(ClipRegions, DrawingIntoSelectedBrushesKeepsToTheRegion)
{
  const std::string out = ok(std::string(kBrushes) + R"(
CreateBrush(1, 40, 20, 0)
SelectBrush(1)
CreateClipRegion(1, 14, -10, 0, 30, 20)
DebugPrint('box', region(1))
SetClipRegion(1)
DisplayBrush(9, 0, 0)
EndSelect()
SaveBrush(1, 'box.png', -1, 1)

CreateBrush(3, 40, 20, 0)
SelectBrush(3)
CreateClipRegion(2, 28, 2, -10, 0)
DebugPrint('mask', region(2))
SetClipRegion(2)
DisplayBrush(9, 0, 0)
EndSelect()
SaveBrush(3, 'mask.png', -1, 1)

CreateBrush(4, 200, 100, 0)
SelectBrush(4)
CreateClipRegion(3, 14, CENTER, CENTER, 50, 20)
DebugPrint('centred', region(3))
CreateClipRegion(4, 14, 100, 0, 80, 100)
SetClipRegion(4)
DisplayBrush(10, CENTER, CENTER)
EndSelect()
SaveBrush(4, 'centre.png', -1, 1)

for n = 0, 1 do
  CreateBrush(5, 40, 20, 0)
  SelectBrush(5)
  SetClipRegion(1)
  SetClipRegion(-n)
  DisplayBrush(9, 0, 0)
  EndSelect()
  SaveBrush(5, 'removed' .. n .. '.png', -1, 1)
end
)");
  EXPECT_NE(out.find("box 0 0 20 20\n"), std::string::npos) << out;
  EXPECT_NE(out.find("mask 0 0 30 20\n"), std::string::npos) << out;
  EXPECT_NE(out.find("centred 75 40 50 20\n"), std::string::npos) << out;

  const std::string dir = dir_.string() + "/";
  expect_white_exactly(pil(dir + "box.png", "opaque"), 40, 20, [](int x, int) { return x < 20; }, "box cut at 0");
  expect_white_exactly(pil(dir + "mask.png", "opaque"), 40, 20, [](int x, int) { return x < 30 && x % 2 == 0; },
                       "mask cut at 0");
  // Centred in the region in force (x 100, width 80), not in the picture.
  expect_white_exactly(pil(dir + "centre.png", "opaque"), 200, 100,
                       [](int x, int y) { return x >= 130 && x < 150 && y >= 45 && y < 55; }, "centred brush");
  for (const char* removed : {"removed0.png", "removed1.png"})
    expect_white_exactly(pil(dir + removed, "opaque"), 40, 20, [](int, int) { return true; }, removed);
}

TEST_F(ClipRegions, BadRegionsAndLookupsFail)
{
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      {"CreateClipRegion(1, 14, -30, 0, 30, 20)", message(ERR_WRONGUSAGE)},
      {"CreateClipRegion(1, 14, 0, 0, 0, 20)", message(ERR_WRONGUSAGE)},
      {"CreateClipRegion(1, 14, 0, 0, 20, -5)", message(ERR_WRONGUSAGE)},
      {"CreateClipRegion(1, 3, 0, 0, 20, 20)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 200, 100)\nSelectBrush(1)\nCreateClipRegion(1, 14, 0, 0, 300, 20)\nSetClipRegion(1)",
       message(ERR_WRONGCLIPREG)},
      {"CreateBrush(1, 20, 20)\nCreateClipRegion(1, 28, 1, 0, 0)", message(ERR_NOMASKBRUSH)},
      {"CreateClipRegion(1, 28, 7, 0, 0)", message_with(ERR_FINDBRUSH, 7)},
      {"FreeClipRegion(5)", "Could not find clip region 5!"},
      {"r = CreateClipRegion(nil, 14, 0, 0, 10, 10)\nFreeClipRegion(r)\nSetClipRegion(r)", message(ERR_FINDARRAY)},
      {"CreateBrush(1, 20, 20, 0, {mask = 1})\nCreateClipRegion(1, 14, 0, 0, 10, 10)\nSelectMask(1)\nSetClipRegion(1)",
       message(ERR_WRONGUSAGE)},
      {"CreateClipRegion(1, 14, 0, 0, 10, 10)\nGetAttribute(35, 1, GetConstant('#ATTRFONTNAME'))",
       message(ERR_UNKNOWNATTR)},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.source), c.message) << c.source;
}

// A region that fails to be made leaves the old region of its id alone.
TEST_F(ClipRegions, AFailedCreationKeepsTheOldRegion)
{
  const std::string out = ok(R"(
CreateClipRegion(1, 14, 5, 6, 7, 8)
ExitOnError(0)
CreateClipRegion(1, 14, -30, 0, 30, 20)
DebugPrint('error', GetLastError())
ExitOnError(1)
DebugPrint('kept', GetAttribute(35, 1, 21), GetAttribute(35, 1, 0))
)");
  EXPECT_NE(out.find("error 1055\nkept 5 7\n"), std::string::npos) << out;
}

TEST_F(ClipRegions, SetClipRegionMovesTheDisplaysTextCursor)
{
  const std::string out = ok(R"(
function cursor(what) DebugPrint(what, GetAttribute(21, 0, 45), GetAttribute(21, 0, 46), GetAttribute(21, 0, 47), GetAttribute(21, 0, 48)) end
CreateClipRegion(1, 14, 30, 20, 50, 40)
SetClipRegion(1)
cursor('set')
SetClipRegion(0)
cursor('removed')
)");
  EXPECT_NE(out.find("set 30 0 30 79\nremoved 0 0 0 639\n"), std::string::npos) << out;
}

// Under the sanitizers: masks far larger than a fixed scratch would hold,
// and regions freed while a selection's proxy or another display's picture
// still holds them in force.
TEST_F(ClipRegions, LargeMasksAndRegionsFreedWhilePicturesHoldThem)
{
  const std::string out = ok(R"(
CreateBrush(1, 2000, 2000, 0xFFFFFF, {mask = 1, clear = 1})
CreateBrush(6, 1000, 2000, 0xFFFFFF)
SelectMask(1)
DisplayBrush(6, 0, 0)
EndSelect()
CreateBrush(2, 2000, 2000, 0)
CreateBrush(3, 2000, 2000, 0x00FF00, {mask = 1})
SelectBrush(2)
CreateClipRegion(1, 28, 1, 0, 0)
SetClipRegion(1)
DisplayBrush(3, 0, 0)
EndSelect()
DebugPrint('big', (ReadBrushPixel(2, 999, 0)), (ReadBrushPixel(2, 1000, 1999)))

CreateBrush(4, 40, 20, 0)
CreateBrush(5, 40, 20, 0xFFFFFF)
SelectBrush(4)
CreateClipRegion(2, 14, 0, 0, 10, 10)
SetClipRegion(2)
EndSelect()
FreeClipRegion(2)
SelectBrush(4)
DisplayBrush(5, 0, 0)
EndSelect()
DebugPrint('unclipped', (ReadBrushPixel(4, 39, 19)))

CreateDisplay(2, {width = 100, height = 50})
SelectDisplay(2)
CreateClipRegion(3, 14, 10, 10, 20, 20)
SetClipRegion(3)
SelectDisplay(1)
FreeClipRegion(3)
SelectDisplay(2)
DisplayBrush(5, 0, 0)
SaveSnapshot('display2.png', 1, 1)
)");
  EXPECT_NE(out.find("big 65280 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("unclipped 16777215\n"), std::string::npos) << out;
  // Freed while another display was current, the region left display 2's picture too.
  expect_white_exactly(pil(dir_.string() + "/display2.png", "opaque"), 100, 50,
                       [](int x, int y) { return x < 40 && y < 20; }, "display 2");
}

}  // namespace
