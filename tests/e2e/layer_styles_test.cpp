// Layer styles through the real player, headless, on displays made with
// {layers = 1} over black: SetLayerStyle, GetLayerStyle and the style
// commands. What SaveSnapshot writes of the display is compared with
// tests/e2e/layers/style_model.py (plain rectangles and the compositor's
// transparency mix), or with the same picture drawn by the brush command
// that makes the filter's kernel call, or with ImageMagick; answers and
// error codes by what the script prints.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::Brush;
using brush_test::crop;
using brush_test::make_brush;
using brush_test::message;
using brush_test::NONE;
using brush_test::random_brush;

// These have to equal the size given to CreateBGPic in the prelude. The model makes its canvas
// from them, so a change to one side alone breaks the comparisons with it.
constexpr int kWidth = 120, kHeight = 60;
// The grey is 200 in each channel and its inverse is 55, or 0x37. They lie on either side of the
// solarize threshold 128, which is what lets the filter test tell the order of two filters.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0xC8C8C8;

// Here try takes the function to call and hands on its arguments, counted from 0 in arg. The
// branches pass one to four arguments exactly, so that none is padded with nil; anything else is
// called with five. The helper names lists layers 1 to 3 from the back to the front, and fails if
// there are fewer or one has no name to join.
constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function try(label, f, ...)
  if arg.n == 1 then f(arg[0]) elseif arg.n == 2 then f(arg[0], arg[1])
  elseif arg.n == 3 then f(arg[0], arg[1], arg[2]) elseif arg.n == 4 then f(arg[0], arg[1], arg[2], arg[3])
  else f(arg[0], arg[1], arg[2], arg[3], arg[4]) end
  DebugPrint(label, GetLastError())
end
function names(label)
  local line = label
  for i = 1, 3 do line = line .. ' ' .. GetLayerStyle(i).name end
  DebugPrint(line)
end
ExitOnError(0)
CreateBGPic(5, 120, 60, 0x000000)
CreateDisplay(2, {bgpic = 5, layers = 1})
SelectDisplay(2)
)";

// A rectangle of the model: x, y, width, height, colour, transparency.
struct Rect {
  int x, y, w, h;
  uint32_t rgb;
  // Runs from 0, opaque, up towards 255, so a row for an opaque rectangle can leave it out.
  int t = 0;
};

// The cast makes the product a size_t before it is used as the pixel count, so it is not worked
// out in int.
std::string plain_brush(int id, int w, int h, uint32_t rgb)
{
  return make_brush(id, Brush{w, h, NONE, std::vector<uint32_t>(static_cast<size_t>(w) * h, rgb), {}});
}

// A test gets its text from printed and its picture from snapshot, and sets the picture against
// model. Files pass between the script and the test by name, so snapshot has to follow the run
// that writes the file.
class LayerStyles : public brush_test::BrushTest {
 protected:
  // Brushes 1 red and 2 green 10 x 10, 3 blue 20 x 20, 4 grey 6 x 6.
  std::string printed(const std::string& source)
  {
    // Numbers 1 to 4 are taken in each script run this way, so tests that need brushes of their
    // own use 8 and 9. A test can still create one of the four again.
    return ok(kPrelude + plain_brush(1, 10, 10, kRed) + plain_brush(2, 10, 10, kGreen) +
              plain_brush(3, 20, 20, kBlue) + plain_brush(4, 6, 6, kGrey) + source);
  }
  // Writes the rectangles to scene.json and reads back the picture the Python script makes of
  // them. The order is the stacking order: a later rectangle covers an earlier one, so layers are
  // listed from the back to the front. An empty list leaves the plain background.
  Argb model(const std::vector<Rect>& rects)
  {
    std::ostringstream j;
    j << "{\"w\": " << kWidth << ", \"h\": " << kHeight << ", \"background\": 0, \"rects\": [";
    // Colours go out in decimal, which is what the stream does with a uint32_t and what JSON
    // needs, as it has no hexadecimal numbers.
    for (size_t i = 0; i < rects.size(); i++)
      j << (i ? ", " : "") << "[" << rects[i].x << ", " << rects[i].y << ", " << rects[i].w << ", " << rects[i].h
        << ", " << rects[i].rgb << ", " << rects[i].t << "]";
    pm_test::spit(dir_ / "scene.json", j.str() + "]}");
    const std::string script = pm_test::source_dir() + "/tests/e2e/layers/style_model.py";
    return parse(tool("/usr/bin/python3 " + pm_test::quote(script) + " scene.json"));
  }
  Argb snapshot(const std::string& file) { return pil(file, "opaque"); }
  static void has(const std::string& text, const std::string& line)
  {
    // The newline makes the expected text reach the end of a line: "wrap 1" is not found in "wrap
    // 12". What stands before it on the line is not checked.
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << "missing \"" << line << "\" in\n" << text;
  }
  static std::string code(const std::string& label, ErrorCode c) { return label + " " + std::to_string(c); }
};

// Each case: a script on a fresh display, the picture it leaves and the
// lines it prints.
struct Case {
  const char* name;
  const char* script;
  // From the back to the front, as model draws them.
  std::vector<Rect> picture;
  // May be empty; then only the picture is checked.
  std::vector<std::string> lines;
};

// Several cases ask for a value as well as the picture, because the stored value and the drawn
// place differ: with its anchor in the middle, the 20 x 20 brush at 100, 10 is drawn from 90, 0
// while x still reads 100. A size of 200% is kept as scalex 2 with width 0.
TEST_F(LayerStyles, GeometryStackingAndVisibility)
{
  // The rectangles are worked out by hand. Translations add up: 5 + 10 + 3 = 18 and 5 - 2 + 4 = 7.
  // RIGHT puts a 10 wide brush at 120 - 10 = 110. A border of 2 round the brush at 4, 4 starts at
  // 2, 2 and is 10 + 2 * 2 = 14 wide. A transparency of '50%' is 127, one less than the 128 given
  // as a number. The last case sets and removes a clip region on layer 2 in one call, so the green
  // square is whole.
  const std::vector<Case> cases = {
      {"rotate", "DisplayBrush(1, 5, 5) RotateLayer(1, 370) DebugPrint('rotate', GetLayerStyle(1).rotate) "
                 "RotateLayer(1, 0)",
       {{5, 5, 10, 10, kRed}}, {"rotate 10"}},
      {"percent", "DisplayBrush(1, 5, 5) SetLayerStyle(1, {width = '200%', height = '200%'}) "
                  "DebugPrint('scale', GetLayerStyle(1).scalex, GetLayerStyle(1).width)",
       {{5, 5, 20, 20, kRed}}, {"scale 2 0"}},
      {"size", "DisplayBrush(1, 5, 5) ScaleLayer(1, 30, 20)", {{5, 5, 30, 20, kRed}}, {}},
      {"anchor", "DisplayBrush(3, 100, 10) SetLayerAnchor(1, 0.5, 0.5) DebugPrint('x', GetLayerStyle(1).x)",
       {{90, 0, 20, 20, kBlue}}, {"x 100"}},
      {"translate", "DisplayBrush(1, 5, 5) SetLayerStyle(1, {translatex = 10, translatey = -2}) "
                    "TranslateLayer(1, 3, 4)",
       {{18, 7, 10, 10, kRed}}, {}},
      {"position", "DisplayBrush(1, 5, 5) SetLayerStyle(1, {x = C('RIGHT'), y = 40})", {{110, 40, 10, 10, kRed}}, {}},
      {"z by name", "DisplayBrush(1, 0, 0, {name = 'a'}) DisplayBrush(2, 5, 5, {name = 'b'}) "
                    "SetLayerStyle('a', {z = 'b'}) DebugPrint('z', GetLayerStyle('a').z)",
       {{5, 5, 10, 10, kGreen}, {0, 0, 10, 10, kRed}}, {"z 2"}},
      {"hidden", "DisplayBrush(1, 0, 0) DisplayBrush(2, 5, 5) SetLayerStyle(2, {hidden = 1})",
       {{0, 0, 10, 10, kRed}}, {}},
      {"transparency", "DisplayBrush(1, 0, 0) SetLayerTransparency(1, 128) DisplayBrush(2, 20, 0) "
                       "SetLayerStyle(2, {transparency = '50%'})",
       {{0, 0, 10, 10, kRed, 128}, {20, 0, 10, 10, kGreen, 127}}, {}},
      {"zpos", "DisplayBrush(1, 0, 0) DisplayBrush(2, 5, 5) try('own', SetLayerZPos, 2, 0) "
               "try('negative', SetLayerZPos, 1, -1) try('moved', SetLayerZPos, 2, 1)",
       {{5, 5, 10, 10, kGreen}, {0, 0, 10, 10, kRed}},
       {code("own", ERR_WRONGUSAGE), code("negative", ERR_WRONGUSAGE), "moved 0"}},
      {"shadow and border", "DisplayBrush(1, 0, 0) try('radius', SetLayerShadow, 1, 1, 0, 0) "
                            "try('size', SetLayerBorder, 1, 1, 0, 0) try('off', SetLayerShadow, 1, 0)",
       {{0, 0, 10, 10, kRed}}, {code("radius", ERR_WRONGUSAGE), code("size", ERR_WRONGUSAGE), "off 0"}},
      {"border", "DisplayBrush(1, 4, 4) SetLayerBorder(1, 1, 0x0000FF, 2)", {{2, 2, 14, 14, kBlue}, {4, 4, 10, 10, kRed}},
       {}},
      {"clip region", "CreateClipRegion(1, C('BOX'), 0, 0, 6, 60) DisplayBrush(1, 0, 0) DisplayBrush(2, 20, 0) "
                      "SetLayerStyle(1, {clipregion = 1}) DebugPrint('clip', GetLayerStyle(1).clipregion) "
                      "SetLayerStyle(2, {clipregion = 1}, 2, {clipregion = -1})",
       {{0, 0, 6, 10, kRed}, {20, 0, 10, 10, kGreen}}, {"clip 1"}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, as all of them share one test and one file name, s.png.
    SCOPED_TRACE(c.name);
    const std::string text = printed(std::string(c.script) + "\nsnap('s.png')\n");
    EXPECT_EQ(snapshot("s.png"), model(c.picture));
    for (const std::string& line : c.lines) has(text, line);
  }
}

// By default the layer changes places with the one at the end: a b c becomes c b a. With false as
// second argument it is taken out and the others move up: a b c becomes b c a at the front and c a
// b at the back.
TEST_F(LayerStyles, LayersToTheFrontAndTheBack)
{
  const std::string three = "DisplayBrush(1, 0, 0, {name = 'a'}) DisplayBrush(2, 0, 0, {name = 'b'}) "
                            "DisplayBrush(3, 0, 0, {name = 'c'})\n";
  // FreeLayers between the parts lets each start again from a, b, c as layers 1 to 3. The last
  // part goes on from the one before it: c is at the back already, and a further LayerToBack must
  // change nothing.
  const std::string text = printed(three + "LayerToFront('a') names('front')\nFreeLayers()\n" + three +
                                   "LayerToFront('a', false) names('moved')\nFreeLayers()\n" + three +
                                   "LayerToBack('c') names('back')\nFreeLayers()\n" + three +
                                   "LayerToBack('c', false) names('under')\nLayerToBack('c') names('already')\n");
  has(text, "front c b a");
  has(text, "moved b c a");
  has(text, "back c b a");
  has(text, "under c a b");
  has(text, "already c a b");
}

// The order shows in the grey of 200. Solarize first gives 55, which invert turns back into 200;
// invert first gives 55, which lies below the threshold and stays.
TEST_F(LayerStyles, FiltersRunByPriorityAndAreRefusedByName)
{
  // Names are matched without regard to case. The number 0 takes all filters off a layer, while 1
  // is refused. The refused calls come after the snapshot and before 'kept', which reads the
  // second filter again. Then a table with disable for solarize leaves invert in place, so a new
  // table does not throw away the filters it does not name.
  const std::string text = printed(
      "DisplayBrush(4, 0, 0) DisplayBrush(4, 10, 0) DisplayBrush(4, 20, 0) DisplayBrush(4, 30, 0)\n"
      "SetLayerFilter(1, {{name = 'invert', priority = 10}, {name = 'solarize', args = {128}, priority = 200}})\n"
      "SetLayerFilter(2, {{name = 'Invert', priority = 200}, {name = 'SOLARIZE', args = {'50%'}, priority = 10}})\n"
      "SetLayerFilter(3, {{name = 'invert'}, {name = 'solarize'}})\n"
      "SetLayerFilter(4, {{name = 'invert'}})\nSetLayerFilter(4, 0)\nsnap('s.png')\n"
      "local f = GetLayerStyle(1).filters\n"
      "DebugPrint('read', f[0].name, f[0].priority, f[1].name, f[1].priority, f[1].args[0])\n"
      "try('unknown', SetLayerFilter, 1, {{name = 'blurr'}})\n"
      "try('no name', SetLayerFilter, 1, {{name = 'blur'}, {priority = 2}})\n"
      "try('entry', SetLayerFilter, 1, {5})\n"
      "try('name type', SetLayerFilter, 1, {{name = 7}})\n"
      "try('argument', SetLayerFilter, 1, {{name = 'blur', args = {'x'}}})\n"
      "try('not finite', SetLayerFilter, 1, {{name = 'blur', args = {10 ^ 400}}})\n"
      "try('number', SetLayerFilter, 1, 1)\n"
      "try('filters', SetLayerStyle, 1, {filters = 3})\n"
      "DebugPrint('kept', GetLayerStyle(1).filters[1].name)\n"
      "SetLayerFilter(1, {{name = 'solarize', disable = 2}})\n"
      "DebugPrint('disabled', GetLayerStyle(1).filters[0].name, RawGet(GetLayerStyle(1).filters, 1) == nil)\n"
      "SetLayerFilter(2, {{name = 'invert', priority = 256}})\n"
      "DebugPrint('clamped', GetLayerStyle(2).filters[0].priority)\n");
  // Layer 1 has solarize at priority 200 and invert at 10 and ends grey, so the higher priority
  // runs first. Layer 2 has them the other way round and ends at 0x37. Layer 3 names no priorities
  // and ends like layer 2, invert running first as it is listed first.
  EXPECT_EQ(snapshot("s.png"), model({{0, 0, 6, 6, kGrey}, {10, 0, 6, 6, 0x373737}, {20, 0, 6, 6, 0x373737},
                                      {30, 0, 6, 6, kGrey}}));
  has(text, "read invert 10 solarize 200 128");
  has(text, code("unknown", ERR_UNKNOWNFILTER));
  has(text, code("no name", ERR_NOFILTERNAME));
  has(text, code("entry", ERR_TABEXPECTED2));
  has(text, code("name type", ERR_STRTABLEARG));
  has(text, code("argument", ERR_NUMTABLEARG));
  // 10 ^ 400 is beyond the range of a double and becomes infinity. It is a number, so it passes
  // the type check that stops 'x' and is refused for its value.
  has(text, code("not finite", ERR_WRONGUSAGE));
  has(text, code("number", ERR_WRONGUSAGE));
  has(text, code("filters", ERR_TABEXPECTED2));
  has(text, "kept solarize");
  has(text, "disabled invert 1");
  // A priority of 256 is no error; it is lowered to 255.
  has(text, "clamped 255");
  // The message is built in the test process here, so the name it quotes has to be set first.
  set_error_arg_string("blurr");
  EXPECT_EQ(message(ERR_UNKNOWNFILTER), "Filter \"blurr\" not recognized!");
  // ExitOnError(1) comes after the prelude's ExitOnError(0) and overrides it, so the unknown
  // filter ends the script and its message is reported. The prelude is joined by hand here, as
  // printed is for scripts that succeed.
  const std::string report = failure(kPrelude + plain_brush(1, 4, 4, kRed) +
                                     "ExitOnError(1)\nDisplayBrush(1, 0, 0)\nSetLayerFilter(1, {{name = 'blurr'}})\n");
  EXPECT_NE(report.find("Filter \"blurr\" not recognized!"), std::string::npos) << report;
}

TEST_F(LayerStyles, EachFilterMakesTheKernelCallOfItsBrushCommand)
{
  struct Filter {
    const char* table;
    const char* command;  // on brush 9, a copy of brush 8
  };
  // The units differ in places. Modulate takes percentages where the brush command takes factors,
  // 120 against 1.2, and the sepia level of 80% is 0.8 * 255 = 204.
  const std::vector<Filter> filters = {
      {"{name = 'blur', args = {3}}", "BlurBrush(9, 3, 1)"},
      {"{name = 'sharpen', args = {2}}", "SharpenBrush(9, 2)"},
      {"{name = 'emboss', args = {2}}", "EmbossBrush(9, 2)"},
      {"{name = 'edge', args = {2}}", "EdgeBrush(9, 2)"},
      {"{name = 'gamma', args = {1.5, 0.8, 2}}", "GammaBrush(9, 1.5, 0.8, 2)"},
      {"{name = 'grayscale'}", "BrushToGray(9)"},
      {"{name = 'invert'}", "InvertBrush(9)"},
      {"{name = 'modulate', args = {120, 80, 90}}", "ModulateBrush(9, 1.2, 0.8, 0.9)"},
      {"{name = 'sepiatone', args = {'80%'}}", "SepiaToneBrush(9, 204)"},
      {"{name = 'solarize', args = {90}}", "SolarizeBrush(9, 90)"},
      {"{name = 'swirl', args = {90}}", "SwirlBrush(9, 90)"},
      {"{name = 'pixelate', args = {3}}", "PixelateBrush(9, 3)"},
      {"{name = 'xflip'}", "FlipBrush(9, 1)"},
      {"{name = 'yflip'}", "FlipBrush(9, 0)"},
      {"{name = 'tint', args = {0x0000FF, 100}}", "TintBrush(9, 0x0000FF, 100)"},
  };
  // Made once, so that each filter and its command start from the same pixels.
  const std::string source = make_brush(8, random_brush(12, 10, NONE, 7));
  for (const Filter& f : filters) {
    SCOPED_TRACE(f.table);
    // The command changes the copy, brush 9, so brush 8 keeps its pixels and the filter alone
    // alters how it is shown. Both stand in one snapshot, 40 apart; the brush is 12 wide, so the
    // two crops do not overlap.
    printed(source + "CopyBrush(8, 9)\n" + f.command + "\nDisplayBrush(8, 0, 0, {filters = {" + f.table +
            "}})\nDisplayBrush(9, 40, 0)\nsnap('s.png')\n");
    const Argb shown = snapshot("s.png");
    EXPECT_EQ(crop(shown, 0, 0, 12, 10), crop(shown, 40, 0, 12, 10));
  }
  // ImageMagick's negation of the same picture.
  printed(source + "SaveBrush(8, 'b.png', C('IMGFMT_PNG'))\nDisplayBrush(8, 0, 0)\n"
                   "SetLayerFilter(1, {{name = 'invert'}})\nsnap('s.png')\n");
  // Limiting the negation to RGB keeps the alpha channel as it was. This check does not depend on
  // the brush commands, which the loop above takes as its measure.
  magick("b.png -channel RGB -negate n.png");
  EXPECT_EQ(crop(snapshot("s.png"), 0, 0, 12, 10), snapshot("n.png"));
}

TEST_F(LayerStyles, TheFiltersOptionWithoutLayers)
{
  // Calls ok without the prelude, so there is no layered display and no C helper; the constants
  // are spelled out. The brush is drawn into brush 9 of the same size, 9 x 7, and that brush is
  // saved and compared instead of a snapshot.
  const std::string text = ok(std::string("ExitOnError(0)\n") + make_brush(8, random_brush(9, 7, NONE, 3)) +
                              "SaveBrush(8, 'b.png', GetConstant('#IMGFMT_PNG'))\n"
                              "CreateBrush(9, 9, 7)\nSelectBrush(9)\nDisplayBrush(8, 0, 0, {filters = {{name = "
                              "'invert'}}})\nEndSelect()\nSaveBrush(9, 'n.png', GetConstant('#IMGFMT_PNG'))\n"
                              "SelectBrush(9)\nDisplayBrush(8, 0, 0, {filters = {{name = 'blurr'}}})\n"
                              "DebugPrint('unknown', GetLastError())\n");
  magick("b.png -channel RGB -negate m.png");
  EXPECT_EQ(snapshot("n.png"), snapshot("m.png"));
  has(text, code("unknown", ERR_UNKNOWNFILTER));
}

TEST_F(LayerStyles, AStyleReadBackChangesNothing)
{
  // The kinds of layer do not share all keys, so a missing one is passed over by RawGet instead of
  // being joined. The four numbers of the transform and the filters with their priorities are
  // tables and are added separately.
  const std::string keys = R"(
function dumpstyle(label, n)
  local t = GetLayerStyle(n)
  local line = label
  local keys = {'type', 'id', 'x', 'y', 'partx', 'party', 'partwidth', 'partheight', 'width', 'height',
                'rotate', 'scalex', 'scaley', 'anchorx', 'anchory', 'smoothscale', 'transparency', 'tint',
                'tintcolor', 'hidden', 'clipregion', 'shadow', 'shadowsize', 'border', 'bordersize',
                'bordercolor', 'name', 'z'}
  local i = 0
  while RawGet(keys, i) ~= nil do
    local k = keys[i]
    if RawGet(t, k) ~= nil then line = line .. ' ' .. k .. '=' .. t[k] end
    i = i + 1
  end
  for j = 0, 3 do line = line .. ' m' .. t.transform[j] end
  local f = t.filters
  i = 0
  while RawGet(f, i) ~= nil do line = line .. ' ' .. f[i].name .. ':' .. f[i].priority i = i + 1 end
  DebugPrint(line)
end
)";
  // The three layers differ on purpose: a plain brush, a part with transparency and shadow, and a
  // filtered one with border and anchor. Each is dumped, given its own table back and dumped again
  // before the second snapshot.
  const std::string text = printed(
      keys + "DisplayBrush(1, 5, 5, {name = 'plain'})\n"
             "DisplayBrushPart(3, 2, 3, 30, 20, 8, 6, {transparency = 60, shadow = 1, shadowsize = 2})\n"
             "DisplayBrush(4, 60, 10, {filters = {{name = 'invert', priority = 3}}, border = 1, anchorx = 0.5})\n"
             "snap('before.png')\n"
             "for n = 1, 3 do dumpstyle('before', n) SetLayerStyle(n, GetLayerStyle(n)) dumpstyle('after', n) end\n"
             "snap('after.png')\n");
  EXPECT_EQ(snapshot("before.png"), snapshot("after.png"));
  std::istringstream lines(text);
  std::vector<std::string> before, after;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("before ", 0) == 0) before.push_back(line.substr(7));
    if (line.rfind("after ", 0) == 0) after.push_back(line.substr(6));
  }
  // Stops the test if a dump is missing, since before[1] is read below.
  ASSERT_EQ(before.size(), 3u) << text;
  EXPECT_EQ(before, after);
  // A brush drawn by DisplayBrushPart reads back as type 12, the type a brush layer also gets from
  // part keys in the next test.
  EXPECT_NE(before[1].find("type=12"), std::string::npos) << before[1];
}

// The layer keeps its name and transparency when it gets another brush. In the same table y moves
// to 20, while x = 100000 leaves x at 5. Setting the part keys alone turns the layer into a brush
// part, so naming that type afterwards is no change and answers 0.
TEST_F(LayerStyles, ObjectsAndKindsOfALayer)
{
  const std::string text = printed(
      "DisplayBrush(1, 5, 5, {name = 'n', transparency = 100})\n"
      "SetLayerStyle('n', {id = 2, x = 100000, y = 20})\n"
      "DebugPrint('new', GetLayerStyle('n').id, GetLayerStyle('n').x, GetLayerStyle('n').name, "
      "GetLayerStyle('n').transparency)\n"
      "SetLayerStyle('n', {partx = 2, party = 0, partwidth = 4, partheight = 10})\n"
      "DebugPrint('part', GetLayerStyle('n').type)\n"
      "try('own type', SetLayerStyle, 1, {type = C('BRUSHPART')})\n"
      "try('missing', SetLayerStyle, 1, {type = C('CIRCLE')})\n"
      "try('video', SetLayerStyle, 1, {type = C('VIDEO')})\n"
      "try('no id', SetLayerStyle, 1, {type = C('ANIM')})\n"
      "try('brush', SetLayerStyle, 1, {id = 77})\n"
      "snap('s.png')\n");
  has(text, "new 2 5 n 100");
  has(text, "part 12");
  has(text, "own type 0");
  // A circle cannot be made from a brush layer without further keys, just as ANIM below needs an
  // id.
  has(text, code("missing", ERR_MISSINGPARAMTR));
  has(text, code("video", ERR_WRONGUSAGE));
  has(text, code("no id", ERR_MISSINGPARAMTR));
  has(text, code("brush", ERR_FINDBRUSH));
  // The part is 4 wide and 10 high at 5, 20, with the transparency of 100 from the first command.
  // The refused changes leave no trace in it.
  EXPECT_EQ(snapshot("s.png"), model({{5, 20, 4, 10, kGreen, 100}}));
}

// Frame 1 is painted last, so it is the current one when NextFrame first runs and gives 2. A frame
// of -1 picks the last, 3, and the next step wraps to 1. In that call x becomes 10 and y, given as
// 100000, stays 0.
TEST_F(LayerStyles, AnimFramesOnALayer)
{
  // Three 4 x 4 frames: red, green, blue.
  const std::string text = printed(
      "CreateLayer(0, 0, 4, 4, {frames = 3})\n"
      "SelectLayer(1, 0, 2) Cls(0x00FF00) EndSelect()\nSelectLayer(1, 0, 3) Cls(0x0000FF) EndSelect()\n"
      "SelectLayer(1, 0, 1) Cls(0xFF0000) EndSelect()\n"
      "NextFrame(1) DebugPrint('next', GetLayerStyle(1).frame)\n"
      "NextFrame(1, 10, 100000, -1) DebugPrint('last', GetLayerStyle(1).frame, GetLayerStyle(1).x)\n"
      "NextFrame(1) DebugPrint('wrap', GetLayerStyle(1).frame)\nsnap('first.png')\n"
      "try('range', NextFrame, 1, 100000, 100000, 4)\n"
      "SetLayerStyle(1, {frame = 3}) ModifyLayerFrames(1, -1, 3)\n"
      "DebugPrint('gone', GetLayerStyle(1).frame, GetAttribute(C('LAYER'), 1, C('ATTRNUMFRAMES')))\n"
      "snap('gone.png')\n"
      "DisplayBrush(1, 50, 0)\ntry('brush next', NextFrame, 2)\ntry('brush frames', ModifyLayerFrames, 2, 1)\n");
  has(text, "next 2");
  has(text, "last 3 10");
  has(text, "wrap 1");
  has(text, code("range", ERR_ANIMFRAME));
  // Frame 3 is the current one when it is removed. The layer falls back to frame 1 and has two
  // frames left, so the picture is red again.
  has(text, "gone 1 2");
  // Layer 2 is a plain brush, and both frame commands refuse it with the same code.
  has(text, code("brush next", ERR_NOANMLAYER));
  has(text, code("brush frames", ERR_NOANMLAYER));
  EXPECT_EQ(snapshot("first.png"), model({{10, 0, 4, 4, kRed}}));
  EXPECT_EQ(snapshot("gone.png"), model({{10, 0, 4, 4, kRed}}));
}

// One call can change several layers, and the tables are applied in turn: layer 1 has moved to 100
// before the anchor of layer 2 is refused. A refused call is therefore not undone as a whole.
TEST_F(LayerStyles, AFailingTableLeavesWhatWentBeforeDrawn)
{
  // (-1) ^ 0.5 is not a number, and such a value compares false with any bound, so it needs a
  // check of its own beside the range. The matrix 0, 0, 0, 1 has the determinant 0 * 1 - 0 * 0 =
  // 0. The last command comes after the snapshot, so it plays no part in the picture.
  const std::string text = printed(
      "DisplayBrush(1, 0, 0) DisplayBrush(2, 40, 0)\n"
      "try('anchor', SetLayerStyle, 1, {x = 100}, 2, {anchorx = 2})\n"
      "try('nan', SetLayerStyle, 2, {rotate = (-1) ^ 0.5})\ntry('nan anchor', SetLayerStyle, 2, {anchory = (-1) ^ 0.5})\n"
      "try('nan scale', SetLayerStyle, 2, {scalex = 10 ^ 400})\n"
      "try('matrix', TransformLayer, 2, 0, 0, 0, 1)\n"
      "try('huge', SetLayerStyle, 2, {width = 2000000000, height = 2000000000})\n"
      "DebugPrint('kept', GetLayerStyle(2).width, GetLayerStyle(2).x)\n"
      "snap('s.png')\n"
      "try('option anchor', DisplayBrush, 1, 0, 30, {anchorx = (-1) ^ 0.5})\n");
  has(text, code("anchor", ERR_WRONGUSAGE));
  has(text, code("nan", ERR_WRONGUSAGE));
  has(text, code("nan anchor", ERR_WRONGUSAGE));
  has(text, code("nan scale", ERR_WRONGUSAGE));
  has(text, code("matrix", ERR_WRONGUSAGE));
  // 2000000000 in each direction would be 4 * 10 ^ 18 pixels. The failure comes from making the
  // picture, yet the size is not kept: width still reads 0.
  has(text, code("huge", ERR_BITMAP));
  has(text, "kept 0 40");
  has(text, code("option anchor", ERR_WRONGUSAGE));
  EXPECT_EQ(snapshot("s.png"), model({{100, 0, 10, 10, kRed}, {40, 0, 10, 10, kGreen}}));
}

// The new x can be read at once, while the selection is still open; the snapshot is taken after
// EndSelect.
TEST_F(LayerStyles, APictureInLayerModeShowsTheChangeAtTheEnd)
{
  // The window itself is not seen headless: the change must be there once
  // the selection ends.
  const std::string text = printed("DisplayBrush(1, 0, 0)\nSelectBGPic(nil)\nSetLayerStyle(1, {x = 30})\n"
                                   "DebugPrint('during', GetLayerStyle(1).x)\nEndSelect()\nsnap('after.png')\n");
  has(text, "during 30");
  EXPECT_EQ(snapshot("after.png"), model({{30, 0, 10, 10, kRed}}));
}

}  // namespace
