// What a display shows, read back three ways through the real player: the
// snapshots it saves (checked by PIL and by the bytes of the BMP format),
// the screen under Xvfb (ImageMagick's import), and the attributes
// GetAttribute reports; with scaled and letterboxed displays, and on the
// headless back end.
#include <algorithm>
#include <sstream>

#include "support/window_session.h"

namespace {

using pm_test::Picture;
using pm_test::quote;
using pm_test::slurp;
using pm_test::spit;

constexpr uint32_t kColour = 0x102030;

// Checks a 24-bit BMP the snapshot wrote: header fields, the size field
// against the file's length, zero row padding, and every pixel (as PIL
// reads it) of one colour. Prints "ok" or what is wrong.
constexpr const char* kCheckBmp = R"(
import struct, sys
from PIL import Image
name, w, h, colour = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4], 16)
data = open(name, 'rb').read()
f = struct.unpack('<2sIIIIiiHHIIiiII', data[:54])
row = (3 * w + 3) // 4 * 4
want = (b'BM', row * h + 54, 0, 54, 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
if f != want: sys.exit('header %r, want %r' % (f, want))
if len(data) != f[1]: sys.exit('length %d, size field %d' % (len(data), f[1]))
for y in range(h):
    pad = data[54 + y * row + 3 * w: 54 + (y + 1) * row]
    if pad.strip(b'\0'): sys.exit('padding of row %d: %r' % (y, pad))
im = Image.open(name).convert('RGB')
if im.size != (w, h): sys.exit('size %r' % (im.size,))
rgb = ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)
bad = [(x, y) for y in range(h) for x in range(w) if im.getpixel((x, y)) != rgb]
if bad: sys.exit('pixels %r' % bad[:5])
print('ok')
)";

// A picture file of one colour throughout, as PIL reads it.
constexpr const char* kCheckUniform = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
w, h, colour = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4], 16)
rgb = ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)
if im.size != (w, h): sys.exit('size %r' % (im.size,))
bad = [(x, y) for y in range(h) for x in range(w) if im.getpixel((x, y)) != rgb]
print('ok' if not bad else 'pixels %r' % bad[:5])
)";

std::string hex(uint32_t c)
{
  char text[16];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

struct Size {
  int w, h;
};
const Size kSizes[] = {{1, 2}, {2, 2}, {3, 2}, {5, 2}, {641, 3}};

// Displays 2..6 of the sizes in a row; when the test writes "snap" each is
// snapped as picture (BMP and PNG) and as window, and the codes printed.
std::string snapshot_applet()
{
  std::string s = "ExitOnError(0)\n";
  int id = 2, x = 10;
  for (const Size& z : kSizes) {
    const int y = z.w > 100 ? 900 : 10;
    s += "CreateDisplay(" + std::to_string(id) + ", {x = " + std::to_string(z.w > 100 ? 0 : x) +
         ", y = " + std::to_string(y) + ", width = " + std::to_string(z.w) + ", height = " + std::to_string(z.h) +
         ", color = 0x" + hex(kColour) + ", title = 'd" + std::to_string(id) + "'})\nOpenDisplay(" +
         std::to_string(id) + ")\n";
    id++;
    x += 20;
  }
  s += "function snap()\n"
       "  for i = 2, 6 do\n"
       "    SelectDisplay(i)\n"
       "    SaveSnapshot('d' .. i .. '.bmp', GetConstant('#SNAPDISPLAY'))\n"
       "    local a = GetLastError()\n"
       "    SaveSnapshot('p' .. i .. '.png', GetConstant('#SNAPDISPLAY'), GetConstant('#IMGFMT_PNG'))\n"
       "    local b = GetLastError()\n"
       "    SaveSnapshot('w' .. i .. '.bmp')\n"
       "    DebugPrint('snap', i, a, b, GetLastError())\n"
       "  end\n"
       "end\n";
  return s;
}

class Snapshots : public pm_test::WindowTest {
 protected:
  void show(const std::string& lines)
  {
    start_player(prelude() + lines + "DebugPrint('ready')\n" + wait_loop(), "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  }
  std::string check(const char* script, const std::string& file, int w, int h, uint32_t colour)
  {
    spit(dir_ / "check.py", script);
    pm_test::RunResult r = run("/usr/bin/python3 check.py " + quote(file) + " " + std::to_string(w) + " " +
                               std::to_string(h) + " " + hex(colour));
    return r.out + r.err;
  }
  // Every pixel of the rectangle of the screen picture is colour.
  static int wrong_pixels(const Picture& p, int x0, int y0, int w, int h, uint32_t colour)
  {
    int wrong = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++)
        if (p.at(x, y) != colour && wrong++ < 5) ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p.at(x, y);
    return wrong;
  }
};

TEST_F(Snapshots, PicturesOfEverySizeAreExactAndTheWindowGrabEqualsThem)
{
  PM_NEED_X_WHITE_ROOT();
  show(snapshot_applet() + "SetInterval(9004, function() if Exists('snap') then ClearInterval(9004) snap() "
                           "DebugPrint('snapped') end end, 20)\n");
  // The windows show before they are grabbed.
  Picture screen = root_picture();
  EXPECT_EQ(wrong_pixels(screen, 10, 10, 1, 2, kColour), 0);
  EXPECT_EQ(wrong_pixels(screen, 0, 900, 641, 3, kColour), 0);
  spit(dir_ / "snap", "");
  ASSERT_TRUE(wait_for("^snapped$")) << debug_text();
  for (int i = 2; i <= 6; i++) EXPECT_EQ(lines("^snap " + std::to_string(i) + " 0 0 0$").size(), 1u) << debug_text();
  for (int i = 0; i < 5; i++) {
    const Size z = kSizes[i];
    const std::string n = std::to_string(i + 2);
    EXPECT_EQ(check(kCheckBmp, "d" + n + ".bmp", z.w, z.h, kColour), "ok\n") << z.w << "x" << z.h;
    EXPECT_EQ(check(kCheckUniform, "p" + n + ".png", z.w, z.h, kColour), "ok\n") << z.w << "x" << z.h;
    EXPECT_EQ(slurp(dir_ / ("w" + n + ".bmp")), slurp(dir_ / ("d" + n + ".bmp"))) << z.w << "x" << z.h;
  }
  EXPECT_EQ(stop_player(), 0);

  // Headless: the same pictures byte for byte; no window can be grabbed.
  std::vector<std::string> windowed;
  for (int i = 2; i <= 6; i++) windowed.push_back(slurp(dir_ / ("d" + std::to_string(i) + ".bmp")));
  for (int i = 2; i <= 6; i++) std::filesystem::remove(dir_ / ("d" + std::to_string(i) + ".bmp"));
  env_ = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
  pm_test::RunResult r = run_tl(snapshot_applet() + "snap()\n"
                                 "SaveSnapshot('desk.bmp', GetConstant('#SNAPDESKTOP'))\n"
                                 "DebugPrint('desk', GetLastError(), Exists('desk.bmp'))\n",
                                 device() + " -QUIET");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines("^desk 1561 0$").size(), 1u) << debug_text();
  for (int i = 2; i <= 6; i++) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(lines("^snap " + n + " 0 0 1561$").size(), 1u) << debug_text();
    EXPECT_EQ(slurp(dir_ / ("d" + n + ".bmp")), windowed[static_cast<size_t>(i - 2)]) << n;
  }
}

TEST_F(Snapshots, AScaledDisplayShowsItsPictureStretchedAndLetterboxed)
{
  PM_NEED_X_WHITE_ROOT();
  show("CreateDisplay(2, {x = 0, y = 0, width = 320, height = 240, color = 0x" + hex(kColour) +
       ", title = 'auto', scalemode = 1, scalewidth = 640, scaleheight = 480})\n"
       "CreateDisplay(3, {x = 700, y = 0, width = 300, height = 200, color = 0x" + hex(kColour) +
       ", title = 'wide', scalemode = 1, scalewidth = 400, scaleheight = 400, keepproportions = true})\n"
       "CreateDisplay(4, {x = 700, y = 500, width = 200, height = 300, color = 0x" + hex(kColour) +
       ", title = 'tall', scalemode = 1, scalewidth = 400, scaleheight = 400, keepproportions = true})\n"
       "OpenDisplay(2) OpenDisplay(3) OpenDisplay(4)\n"
       "local D = GetConstant('#DISPLAY')\n"
       "for i = 2, 4 do\n"
       "  SelectDisplay(i)\n"
       "  SaveSnapshot('s' .. i .. '.bmp', GetConstant('#SNAPDISPLAY'))\n"
       "  DebugPrint('size', i, GetAttribute(D, i, GetConstant('#ATTRRAWWIDTH')), "
       "GetAttribute(D, i, GetConstant('#ATTRRAWHEIGHT')), GetAttribute(D, i, GetConstant('#ATTRWIDTH')), "
       "GetAttribute(D, i, GetConstant('#ATTRHEIGHT')), GetAttribute(D, i, GetConstant('#ATTRSCALEMODE')), "
       "GetAttribute(D, i, GetConstant('#ATTRSCALEWIDTH')), GetAttribute(D, i, GetConstant('#ATTRSCALEHEIGHT')))\n"
       "end\n");
  EXPECT_EQ(lines("^size 2 640 480 320 240 1 640 480$").size(), 1u) << debug_text();
  EXPECT_EQ(lines("^size 3 400 400 300 200 1 400 266$").size(), 1u) << debug_text();
  EXPECT_EQ(lines("^size 4 400 400 200 300 1 266 400$").size(), 1u) << debug_text();
  EXPECT_EQ(check(kCheckBmp, "s2.bmp", 320, 240, kColour), "ok\n");
  EXPECT_EQ(check(kCheckBmp, "s3.bmp", 300, 200, kColour), "ok\n");
  EXPECT_EQ(check(kCheckBmp, "s4.bmp", 200, 300, kColour), "ok\n");
  Picture p = root_picture();
  ASSERT_EQ(p.width, 1280);
  EXPECT_EQ(wrong_pixels(p, 0, 0, 640, 480, kColour), 0);
  EXPECT_EQ(p.at(640, 100), 0xFFFFFFu);
  // 300 x 200 in 400 x 400: bars of 67 rows above and below.
  EXPECT_EQ(wrong_pixels(p, 700, 0, 400, 67, 0), 0);
  EXPECT_EQ(wrong_pixels(p, 700, 67, 400, 266, kColour), 0);
  EXPECT_EQ(wrong_pixels(p, 700, 333, 400, 67, 0), 0);
  // 200 x 300: the bars are columns.
  EXPECT_EQ(wrong_pixels(p, 700, 500, 67, 400, 0), 0);
  EXPECT_EQ(wrong_pixels(p, 767, 500, 266, 400, kColour), 0);
  EXPECT_EQ(wrong_pixels(p, 1033, 500, 67, 400, 0), 0);
  EXPECT_EQ(interrupt_player(), 0);
}

// Colour runs along a row or a column of the screen: (colour, length) pairs.
using Runs = std::vector<std::pair<uint32_t, int>>;
Runs runs(const Picture& p, int x0, int y0, int dx, int dy, int count)
{
  Runs out;
  for (int i = 0; i < count; i++) {
    const uint32_t c = p.at(x0 + i * dx, y0 + i * dy);
    if (out.empty() || out.back().first != c)
      out.emplace_back(c, 1);
    else
      out.back().second++;
  }
  return out;
}

TEST_F(Snapshots, AResizedScaledWindowKeepsItsPictureAndItsProportions)
{
  PM_NEED_X_WHITE_ROOT();
  show("CreateDisplay(2, {x = 0, y = 0, width = 300, height = 200, color = 0x" + hex(kColour) +
       ", title = 'rs', scalemode = 1, scalewidth = 400, scaleheight = 400, keepproportions = true, "
       "sizeable = true})\n"
       "OpenDisplay(2)\nSelectDisplay(2)\nlocal D = GetConstant('#DISPLAY')\n"
       "function A(name) return GetAttribute(D, 0, GetConstant('#ATTR' .. name)) end\n"
       "SetInterval(9004, function() if A('RAWWIDTH') ~= 400 then ClearInterval(9004) "
       "DebugPrint('now', A('RAWWIDTH'), A('RAWHEIGHT'), A('SCALEWIDTH'), A('SCALEHEIGHT'), A('WIDTH'), "
       "A('HEIGHT')) end end, 20)\n");
  const std::string id = window_id("rs");
  x("xdotool windowsize " + id + " 600 300");
  // The applet prints once it has taken the new size.
  ASSERT_TRUE(wait_for("^now ")) << debug_text();
  // 300 x 200 in 600 x 300: 450 x 300 with bars of 75 columns.
  EXPECT_EQ(lines("^now 600 300 450 300 300 200$").size(), 1u) << debug_text();
  const Runs want_row = {{0, 75}, {kColour, 450}, {0, 75}, {0xFFFFFF, 10}};
  Picture p;
  eventually([&] { return runs(p = root_picture(), 0, 150, 1, 0, 610) == want_row; });
  EXPECT_EQ(runs(p, 0, 150, 1, 0, 610), want_row);
  EXPECT_EQ(runs(p, 300, 0, 0, 1, 310), (Runs{{kColour, 300}, {0xFFFFFF, 10}}));
  EXPECT_EQ(interrupt_player(), 0);
}

// The user sizes a window to 5000 x 5000 and back, again and again, pausing
// about as long as a size takes to settle, while the applet snapshots it.
// Each time the display takes the window's last size, and the snapshots have
// it. Once a size that settled while the display took the one before was
// lost (the display said 600 x 300, its picture stayed 5000 x 5000), the
// display taking a size late set the window back to it, and the user going
// back to a size the window layer had asked for counted as the layer's own.
// The pauses let sizes between settle, so the display may still take one of
// them after the last was given: the user's move after the sizes is reported
// after all of them, and the sizes that count are those of the snapshots the
// applet takes after that report, at a size that held while it took them.
// (A few seconds: the pauses are what brings those about.)
TEST_F(Snapshots, AWindowSizedQuicklyWhileItIsSnappedTakesItsLastSize)
{
  PM_NEED_X_WHITE_ROOT();
  show("CreateDisplay(2, {x = 0, y = 0, width = 600, height = 300, color = 0x" + hex(kColour) +
       ", title = 'big', sizeable = true})\n"
       "OpenDisplay(2)\nSelectDisplay(2)\nlocal D = GetConstant('#DISPLAY')\n"
       "function A(name) return GetAttribute(D, 0, GetConstant('#ATTR' .. name)) end\n"
       "function size() return A('WIDTH') .. ' ' .. A('HEIGHT') end\n"
       "local now, moved, snapped = '', false, ''\n"
       "InstallEventHandler({MoveWindow = function(m) moved, snapped = true, '' DebugPrint('moved', m.x, m.y) end})\n"
       "SetInterval(9003, function()\n"
       "  local before = size()\n"
       "  SaveSnapshot('w.bmp') SaveSnapshot('d.bmp', GetConstant('#SNAPDISPLAY'))\n"
       "  local after = size()\n"
       "  if after ~= now then now = after DebugPrint('now', now) end\n"
       "  if moved and before == after and after ~= snapped then snapped = after DebugPrint('snapped', after) end\n"
       "  end, 10)\n");
  const std::string id = window_id("big");
  ASSERT_NE(id, "");
  const std::string big = " windowsize " + id + " 5000 5000", small = " windowsize " + id + " 600 300";
  auto taken = [&](const std::string& size) {
    return eventually([&] {
      std::vector<std::string> now = lines("^now ");
      return !now.empty() && now.back() == "now " + size;
    }, 30000);
  };
  // The last snapshots after the move to (at, at) are at the size.
  auto snapped = [&](int at, const std::string& size) {
    const std::string move = "moved " + std::to_string(at) + " " + std::to_string(at);
    return eventually([&] {
      std::vector<std::string> seen = lines("^(moved|snapped) ");
      auto mark = std::find(seen.rbegin(), seen.rend(), move);
      return mark != seen.rend() && mark != seen.rbegin() && seen.back() == "snapped " + size;
    }, 30000);
  };
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(x("xdotool" + big).status, 0);
    ASSERT_TRUE(taken("5000 5000")) << debug_text();
    // A user who pauses about as long as a size takes to settle, then moves
    // the window.
    const int at = 10 * (i + 1);
    std::string steps = small;
    for (int j = 0; j < 4; j++) steps += " sleep 0.16" + big + " sleep 0.16" + small;
    steps += " windowmove " + id + " " + std::to_string(at) + " " + std::to_string(at);
    EXPECT_EQ(x("xdotool" + steps).status, 0);
    ASSERT_TRUE(snapped(at, "600 300")) << debug_text();
    EXPECT_EQ(lines("^now ").back(), "now 600 300");
  }
  spit(dir_ / "size.py", "import sys\nfrom PIL import Image\nprint('%d %d' % Image.open(sys.argv[1]).size)\n");
  EXPECT_EQ(interrupt_player(), 0);
  EXPECT_EQ(run("/usr/bin/python3 size.py w.bmp").out, "600 300\n");
  EXPECT_EQ(run("/usr/bin/python3 size.py d.bmp").out, "600 300\n");
}

TEST_F(Snapshots, FitscaleFillsTheMonitor)
{
  PM_NEED_X_WHITE_ROOT();
  show("CreateDisplay(2, {width = 320, height = 200, color = 0x" + hex(kColour) +
       ", title = 'fit', scalemode = 1, scalewidth = 640, scaleheight = 400, fitscale = true, "
       "keepproportions = true})\n"
       "OpenDisplay(2)\nSelectDisplay(2)\nlocal D = GetConstant('#DISPLAY')\n"
       "function A(name) return GetAttribute(D, 0, GetConstant('#ATTR' .. name)) end\n"
       "DebugPrint('now', A('XPOS'), A('YPOS'), A('RAWWIDTH'), A('RAWHEIGHT'), A('SCALEWIDTH'), A('SCALEHEIGHT'))\n");
  EXPECT_EQ(lines("^now 0 0 1280 1024 1280 800$").size(), 1u) << debug_text();
  Picture p = root_picture();
  ASSERT_EQ(p.width, 1280);
  EXPECT_EQ(runs(p, 600, 0, 0, 1, 1024), (Runs{{0, 112}, {kColour, 800}, {0, 112}}));
  EXPECT_EQ(runs(p, 0, 500, 1, 0, 1280), (Runs{{kColour, 1280}}));
  EXPECT_EQ(interrupt_player(), 0);
}

// The attribute answers of a display; lines the applet prints, each with the
// answer the test expects.
struct AttributeCase {
  const char* query;
  const char* answer;
};

std::string attribute_applet(const std::vector<AttributeCase>& cases)
{
  std::string s = "ExitOnError(0)\nlocal D = GetConstant('#DISPLAY')\n"
                  "function A(name, id) return GetAttribute(D, id, GetConstant('#ATTR' .. name)) end\n"
                  "function code(f) local r = f() return GetLastError() end\n";
  for (const AttributeCase& c : cases) s += std::string("DebugPrint('") + c.answer + "', " + c.query + ")\n";
  return s;
}

void expect_answers(pm_test::WindowTest& t, const std::vector<AttributeCase>& cases, const std::string& text)
{
  (void)t;
  std::istringstream in(text);
  std::string line;
  size_t i = 0;
  while (std::getline(in, line) && i < cases.size()) {
    // Each line is "<expected> <actual>": the halves match.
    const std::string want = cases[i].answer;
    EXPECT_EQ(line, want + " " + want) << cases[i].query;
    i++;
  }
  EXPECT_EQ(i, cases.size()) << text;
}

const std::vector<AttributeCase> kCommonAttributes = {
    {"A('WIDTH', 0), A('HEIGHT', nil)", "100 80"},
    {"A('RAWWIDTH', 2), A('RAWHEIGHT', 2)", "100 80"},
    {"A('XPOS', 0), A('YPOS', 0)", "100 50"},
    {"A('STATE', 0)", "1"},
    {"A('BORDERLEFT', 0), A('BORDERTOP', 0), A('BORDERRIGHT', 0), A('BORDERBOTTOM', 0)", "0 0 0 0"},
    {"A('TITLE', 2)", "two"},
    {"A('SCALEMODE', 2), A('SCALEWIDTH', 2), A('SCALEHEIGHT', 2)", "0 100 80"},
    {"A('BORDERLESS', 2), A('SIZEABLE', 2), A('NOCLOSE', 2)", "0 1 0"},
    {"A('OUTPUTDEVICE', 2)", "21 2 0"},
    {"(function() SelectBrush(5) local a, b, c = A('OUTPUTDEVICE', 2) EndSelect() return a, b, c end)()", "3 5 3"},
    {"(function() SelectMask(5) local a, b, c = A('OUTPUTDEVICE', 2) EndSelect() return a, b, c end)()", "3 5 28"},
    {"A('DOUBLEBUFFER', 2), A('LAYERSON', 2), A('MODE', 2)", "0 0 1"},
    {"A('ADAPTER', 2)", "inbuilt"},
    {"A('COUNT', 12345)", "2"},
    {"GetAttribute(GetConstant('#BRUSH'), 0, GetConstant('#ATTRCOUNT'))", "2"},
    {"A('HOSTMONITORS', 0), A('MONITOR', 0)", "1 1"},
    {"code(function() return A('WIDTH', 9) end)", "1344"},
    {"code(function() return GetAttribute(-5, 0, 0) end)", "1055"},
    {"code(function() return GetAttribute(1000000000, 0, 0) end)", "1055"},
    {"code(function() return GetAttribute(GetConstant('#BRUSH'), 0, 0) end)", "1174"},
    {"code(function() return GetAttribute(GetConstant('#SPRITE'), 0, 0) end)", "1055"},
    {"code(function() return GetAttribute(D, 0, 1000) end)", "1080"},
    {"code(function() return GetAttribute(D, 0, 94) end)", "1080"},
};

std::string attribute_setup()
{
  return "CreateDisplay(2, {x = 10, y = 10, width = 100, height = 80, title = 'two', sizeable = true})\n"
         "OpenDisplay(2)\nSelectDisplay(2)\nMoveDisplay(100, 50)\nCreateBrush(5, 4, 4)\nCreateBrush(9, 4, 4)\n";
}

TEST_F(Snapshots, WhatADisplayTellsOfItself)
{
  PM_NEED_X_WHITE_ROOT();
  std::vector<AttributeCase> cases = kCommonAttributes;
  cases.insert(cases.end(), {
                                {"A('HOSTWIDTH', 0), A('HOSTHEIGHT', 0), A('HOSTDEPTH', 0)", "1280 1024 32"},
                                {"A('MAXWIDTH', 0), A('MAXHEIGHT', 0)", "1280 1024"},
                            });
  const std::string after = "HideDisplay()\nDebugPrint('hidden', A('STATE', 0))\nShowDisplay()\n"
                            "DebugPrint('shown', A('STATE', 0))\n"
                            "MoveDisplay(5000, 5000)\nDebugPrint('far', A('MONITOR', 0), A('XPOS', 0))\n";
  show(attribute_setup() + attribute_applet(cases) + after);
  const std::string text = debug_text();
  expect_answers(*this, cases, text);
  EXPECT_EQ(lines("^hidden 2$").size(), 1u) << text;
  EXPECT_EQ(lines("^shown 1$").size(), 1u) << text;
  EXPECT_EQ(lines("^far 1 5000$").size(), 1u) << text;
  EXPECT_EQ(interrupt_player(), 0);
}

TEST_F(Snapshots, WhatAHeadlessDisplayTellsOfItself)
{
  env_ = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
  pm_test::RunResult r = run_tl(attribute_setup() + attribute_applet(kCommonAttributes), device() + " -QUIET");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_answers(*this, kCommonAttributes, debug_text());
}

// A file name is taken whole: "./" repeated, then "victim.bmp" ending at
// byte 4095 and one more letter names victim.bmpx; cut to its first 4095
// bytes it named victim.bmp, which the snapshot overwrote.
TEST_F(Snapshots, ALongFileNameIsNotCutToAnotherFile)
{
  env_ = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
  const std::string victim = "victim.bmp";
  std::string prefix;
  while (prefix.size() + victim.size() + 2 <= 4095) prefix += "./";
  while (prefix.size() + victim.size() < 4095) prefix += "/";
  pm_test::RunResult r = run_tl("ExitOnError(0)\n"
                                "local long = '" + prefix + victim + "x'\n"
                                "SaveSnapshot(long, GetConstant('#SNAPDISPLAY'))\n"
                                "DebugPrint('long', StrLen(long), GetLastError(), Exists('victim.bmpx'), Exists('victim.bmp'))\n"
                                "SaveSnapshot(LeftStr(long, 4095), GetConstant('#SNAPDISPLAY'))\n"
                                "DebugPrint('fits', GetLastError(), Exists('victim.bmp'))\n",
                                device() + " -QUIET");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines("^long 4096 0 1 0$").size(), 1u) << debug_text();
  EXPECT_EQ(lines("^fits 0 1$").size(), 1u) << debug_text();
}

TEST_F(Snapshots, WindowGrabsAndTheirErrors)
{
  PM_NEED_X_WHITE_ROOT();
  show("ExitOnError(0)\n"
       "CreateDisplay(2, {x = 10, y = 10, width = 100, height = 100, color = 0xFF0000, title = 'on'})\n"
       "CreateDisplay(3, {x = 1230, y = 10, width = 100, height = 100, color = 0xFF0000, title = 'off'})\n"
       "OpenDisplay(2) OpenDisplay(3)\n"
       "CreateDisplay(4, {width = 10, height = 10})\n"
       "function grab()\n"
       "  SelectDisplay(2) SaveSnapshot('on.png', GetConstant('#SNAPWINDOW'), GetConstant('#IMGFMT_PNG'))\n"
       "  DebugPrint('on', GetLastError())\n"
       "  SelectDisplay(3) SaveSnapshot('off.bmp')\n"
       "  DebugPrint('off', GetLastError())\n"
       "  SaveSnapshot('desk.png', GetConstant('#SNAPDESKTOP'), GetConstant('#IMGFMT_PNG'))\n"
       "  DebugPrint('desk', GetLastError())\n"
       "  SaveSnapshot('bad.bmp', 7)\n"
       "  DebugPrint('type', GetLastError())\n"
       "  SaveSnapshot('fmt.xyz', GetConstant('#SNAPDISPLAY'), 99)\n"
       "  DebugPrint('format', GetLastError(), Exists('fmt.xyz'))\n"
       "  SelectDisplay(4) SaveSnapshot('closed.bmp')\n"
       "  DebugPrint('closed', GetLastError(), Exists('closed.bmp'))\n"
       "end\n"
       "SetInterval(9004, function() if Exists('grab') then ClearInterval(9004) grab() DebugPrint('grabbed') end "
       "end, 20)\n");
  root_picture();  // the windows are up
  spit(dir_ / "grab", "");
  ASSERT_TRUE(wait_for("^grabbed$")) << debug_text();
  for (const char* line : {"^on 0$", "^off 0$", "^desk 0$", "^type 1055$", "^format 1486 0$", "^closed 1347 0$"})
    EXPECT_EQ(lines(line).size(), 1u) << line << "\n" << debug_text();
  EXPECT_EQ(check(kCheckUniform, "on.png", 100, 100, 0xFF0000), "ok\n");
  // Off the screen's right edge the grab is black: 50 columns red, 50 black.
  spit(dir_ / "split.py",
       "from PIL import Image\n"
       "im = Image.open('off.bmp').convert('RGB')\n"
       "cols = [im.getpixel((x, y)) for y in range(100) for x in range(100)]\n"
       "bad = [i for i, c in enumerate(cols) if c != ((255, 0, 0) if i % 100 < 50 else (0, 0, 0))]\n"
       "print(im.size, bad[:5])\n");
  EXPECT_EQ(run("/usr/bin/python3 split.py").out, "(100, 100) []\n");
  // The desktop grab is the whole screen: the white root and the red window.
  spit(dir_ / "desk.py",
       "from PIL import Image\n"
       "im = Image.open('desk.png').convert('RGB')\n"
       "print(im.size, im.getpixel((5, 5)), im.getpixel((50, 50)))\n");
  EXPECT_EQ(run("/usr/bin/python3 desk.py").out, "(1280, 1024) (255, 255, 255) (255, 0, 0)\n");
  EXPECT_EQ(interrupt_player(), 0);
}

}  // namespace
