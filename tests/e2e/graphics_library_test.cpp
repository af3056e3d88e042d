// The "graphics" library's colours, frame timing, refresh brackets,
// pointer errors, IsPicture and small queries through the real player on
// the headless back end; colours and pictures are checked against what
// Python and PIL compute from the same inputs.
#include <set>
#include <sstream>

#include "e2e/script_cases.h"

namespace {

using pm_test::quote;

std::string k(const std::string& name) { return "GetConstant('#" + name + "')"; }

class GraphicsLibrary : public pm_test::ScriptCases {};

// Each line prints what one command gives, or the code it failed with (a
// failing command gives no result, so "or e()" reads its code).
TEST_F(GraphicsLibrary, ColoursQueriesAndErrorsOneLineEach)
{
  expect_outputs(
      {
          {"Red(0x123456), Green(0x123456), Blue(0x123456)", "18 52 86"},
          {"RGB(300, 0, 0), RGB(1, 2, 3)", "19660800 66051"},
          {"ARGB(0x80, 0x112233), " + k("NOCOLOR"), "2148606515 4294967295"},
          {"MixRGB(0, 0xFFFFFF, 255)", "16711422"},
          {"MixRGB(0, 0xFFFFFF, '50%')", "8355711"},
          {"MixRGB(0xFF0000, 0x0000FF, 128)", "8323199"},
          {"MixRGB(0, 0xFFFFFF, 256) or e(), MixRGB(0, 0xFFFFFF, -1) or e()", "1055 1055"},
          {"MixRGB(0, 0xFFFFFF, Sqrt(-1)) or e()", "1055"},
          {"GetRealColor(0x80123456)", "2148676694"},
          {"GetPen(3), GetPen(-7)", "4294967295 4294967295"},
          {"Intersection(0, 0, 10, 10, 5, 5, 10, 10)", "5 5 5 5"},
          {"Intersection(0, 0, 10, 10, 10, 0, 5, 5)", "0 0 0 0"},
          {"Intersection(0, 0, 10, 10, 2, 2, 3, 3)", "2 2 3 3"},
          {"DumpVideoTime()", "-1"},
          {"CreatePointer(1, " + k("POINTER") + ", 2) or e(), CreatePointer(1, 99) or e()", "1055 1055"},
          {"SetPointer(9) or e(), FreePointer(9) or e()", "1320 1320"},
          {"CreatePointer(1, " + k("BRUSH") + ", 77) or e()", "1174"},
          {"CreatePointer(1, " + k("SPRITE") + ", 5) or e()", "1219"},
          {"GetAttribute(" + k("POINTER") + ", 9, " + k("ATTRWIDTH") + ") or e()", "1320"},
          {"CreatePointer(1, " + k("POINTER") + ", " + k("STDPTR_BUSY") + ") or GetAttribute(" + k("POINTER") +
               ", 1, " + k("ATTRTYPE") + ")",
           "1"},
          // Without a window system a brush still makes a pointer, of its size.
          {"GetAttribute(" + k("POINTER") + ", CreatePointer(nil, " + k("BRUSH") + ", 5), " + k("ATTRHEIGHT") + ")",
           "3"},
          {"GetAttribute(" + k("DISPLAY") + ", 0, " + k("ATTRPOINTER") + ")", "-1"},
      },
      "ExitOnError(0)\nfunction e() return GetLastError() end\nCreateBrush(5, 4, 3)\n");
  set_error_arg_index(9);
  const std::string m = pm_test::error_message(ERR_FINDPOINTER);
  EXPECT_EQ(m.substr(0, m.find('\n')), "Could not find pointer image 9!");
}

TEST_F(GraphicsLibrary, FrameRateLimit)
{
  expect_outputs({{"GetFPSLimit()", "60"},
                  {"SetFPSLimit(0) or GetFPSLimit()", "60"},
                  {"SetFPSLimit(-5) or GetFPSLimit()", "60"},
                  {"SetFPSLimit(30) or GetFPSLimit()", "30"}},
                 "");
}

// BeginRefresh on an unscaled display does nothing unless forced; a forced
// bracket checks the output first, then that none is open.
TEST_F(GraphicsLibrary, RefreshBrackets)
{
  const std::string prelude = "ExitOnError(0)\nCreateBrush(1, 8, 8)\n"
                              "function begin(force) BeginRefresh(force) return GetLastError() end\n"
                              "function finish() EndRefresh() return GetLastError() end\n"
                              "function on(select, force) select(1) local c = begin(force) EndSelect() return c end\n";
  expect_outputs({{"begin(), finish()", "0 0"},
                  {"begin(1), begin(1)", "0 1055"},
                  {"finish(), finish()", "0 0"},
                  {"on(SelectBrush, 1), on(SelectMask, 1), on(SelectAlphaChannel, 1)", "1082 1147 1167"},
                  {"on(SelectBrush, 0)", "0"}},
                 prelude);
}

// The committed table is the generator's output, and every colour picked
// is one of its entries.
TEST_F(GraphicsLibrary, RandomColoursComeFromTheCommittedTable)
{
  const std::string script = pm_test::source_dir() + "/tools/colours/gen_random_colours.py";
  pm_test::RunResult check = run("/usr/bin/python3 " + quote(script) + " --check");
  EXPECT_EQ(check.status, 0) << "run " << script << " > src/display/random_colours.cpp";
  pm_test::RunResult list = run("/usr/bin/python3 " + quote(script) + " --list");
  ASSERT_EQ(list.status, 0) << list.err;
  std::set<uint32_t> table;
  std::istringstream in(list.out);
  for (uint32_t c; in >> c;) table.insert(c);
  ASSERT_EQ(table.size(), 246u);
  pm_test::RunResult r = run_tl("for i = 1, 1000 do DebugPrint(GetRandomColor()) end\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream got(r.out);
  std::set<uint32_t> seen;
  int count = 0;
  for (uint32_t c; got >> c; count++) {
    EXPECT_TRUE(table.count(c)) << std::hex << c;
    seen.insert(c);
  }
  EXPECT_EQ(count, 1000);
  EXPECT_GT(seen.size(), 150u);  // the whole table is reached, not a corner of it
}

TEST_F(GraphicsLibrary, IsPictureMeasuresWithoutLoading)
{
  const std::string fixtures = pm_test::source_dir() + "/tests/pixel/fixtures/";
  pm_test::spit(dir_ / "note.txt", "not a picture\n");
  // The sizes PIL reads from the same files.
  pm_test::spit(dir_ / "size.py", "import sys\nfrom PIL import Image\nprint(*Image.open(sys.argv[1]).size)\n");
  auto size = [&](const std::string& file) {
    pm_test::RunResult r = run("/usr/bin/python3 size.py " + quote(fixtures + file));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
  };
  auto show = [&](const std::string& file, const std::string& options = "nil") {
    return "show('" + fixtures + file + "', " + options + ")";
  };
  expect_outputs({{show("rgba8.png"), "1 " + size("rgba8.png") + " 1 0 0"},
                  {show("still_transparent.gif"), "1 " + size("still_transparent.gif") + " 0 0 1"},
                  {show("still.gif"), "1 " + size("still.gif") + " 0 0 0"},
                  {show("baseline.jpg"), "1 " + size("baseline.jpg") + " 0 0 0"},
                  {"show('note.txt')", "0 0 0 0 0 0"},
                  {"show('missing.png')", "0 0 0 0 0 0"},
                  // The options reach the loaders: this port has no native one.
                  {show("rgba8.png", "{loader = 'inbuilt'}"), "1 " + size("rgba8.png") + " 1 0 0"},
                  {show("rgba8.png", "{loader = 'native'}"), "0 0 0 0 0 0"}},
                 "function show(f, o) local ok, t = IsPicture(f, o)\n"
                 "  return ok, t.width, t.height, t.alpha, t.vector, t.transparency end\n");
}

// The defaults replace the transform that drawing without options uses,
// and a later call starts from them.
TEST_F(GraphicsLibrary, SetDrawTagsDefaultScalesLaterDrawing)
{
  run_tl("RGBArrayToBrush(1, {0xFFFF0000, 0xFF0000FF}, 2, 1)\n"
         "CreateBrush(2, 8, 8, 0)\n"
         "SetDrawTagsDefault({scalex = 2})\n"
         "SetDrawTagsDefault({})\n"
         "SelectBrush(2)\nDisplayBrush(1, 0, 0)\nEndSelect()\n"
         "SaveBrush(2, 'out.png', 0, 1)\n",
         device() + " -QUIET");
  ASSERT_TRUE(std::filesystem::exists(dir_ / "out.png")) << debug_text();
  pm_test::spit(dir_ / "row.py", "from PIL import Image\nim = Image.open('out.png').convert('RGB')\n"
                        "print(*['%02X%02X%02X' % im.getpixel((x, 0)) for x in range(8)])\n");
  pm_test::RunResult r = run("/usr/bin/python3 row.py");
  EXPECT_EQ(r.out, "FF0000 FF0000 0000FF 0000FF 000000 000000 000000 000000\n") << r.err << debug_text();
}

TEST_F(GraphicsLibrary, TwentyFramesAtTwentyPerSecondTakeAboutASecond)
{
  pm_test::RunResult r = run_tl("SetFPSLimit(20)\nVWait()\nStartTimer(1)\n"
                                "for i = 1, 20 do VWait() end\nDebugPrint(GetTimer(1))\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const int ms = std::atoi(r.out.c_str());
  EXPECT_GE(ms, 900) << r.out;
  EXPECT_LE(ms, 1600) << r.out;
}

}  // namespace
