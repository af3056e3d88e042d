// Text on real windows (Xvfb, white root, no window manager), read back
// through ImageMagick's import and PIL (tests/e2e/text/screen_crops.py):
// InKeyStr with keys typed by xdotool (the type filters and maxlen, TAB,
// BACKSPACE taking its echo away, passwords, the 1,024-character limit of a
// UTF-8 line), and text on a display that scales its layers, drawn again at
// the scale rather than enlarged.
#include <string>
#include <vector>

#include "support/window_session.h"

namespace {

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function A(n) return GetAttribute(C('DISPLAY'), 2, C('ATTR' .. n)) end
function vera(size) SetFont(':::default_sans', size, {engine = 4}) SetFontStyle(C('ANTIALIAS')) end
)";

class TextWindow : public pm_test::WindowTest {
 protected:
  // What comes before, display 2 at (10, 20) with the options, the body.
  void start(const std::string& before, const std::string& display_options, const std::string& body)
  {
    start_player(prelude() + kPrelude + before + "CreateDisplay(2, {x = 10, y = 20, title = 'text', " + display_options +
                     "})\nOpenDisplay(2)\nSelectDisplay(2)\n" + body + wait_loop(),
                 "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
    id_ = window_id("text");
    ASSERT_NE(id_, "");
  }
  // xdotool's commands (type or key, each taking the rest of its line)
  // sent to the display's window one after the other.
  void keys(const std::vector<std::string>& commands)
  {
    for (const std::string& c : commands) {
      pm_test::RunResult r = x("LC_ALL=C.UTF-8 xdotool windowfocus --sync " + id_ + " " + c);
      ASSERT_EQ(r.status, 0) << c << ": " << r.err;
    }
  }
  // The rectangle w x h at (x0, y0) of the screen against the one at (x2, y2)
  // (with scale, that one enlarged scale times), through PIL: "differ N
  // colours M".
  std::string crops(int x0, int y0, int w, int h, int x2, int y2, int scale = 1)
  {
    const std::string shot = (dir_ / "shot.png").string();
    x("import -window root -depth 8 png:" + pm_test::quote(shot));
    pm_test::RunResult r =
        run("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/e2e/text/screen_crops.py") + " " +
            pm_test::quote(shot) + " " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(w) +
            " " + std::to_string(h) + " " + std::to_string(x2) + " " + std::to_string(y2) + " " +
            std::to_string(scale));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  // crops() once the two rectangles agree (the main thread presents what
  // the script drew a little later), or its last answer.
  std::string crops_once_equal(int x0, int y0, int w, int h, int x2, int y2)
  {
    std::string out;
    eventually([&] {
      out = crops(x0, y0, w, h, x2, y2);
      return out.rfind("differ 0 ", 0) == 0;
    });
    return out;
  }
  std::string id_;
};

// Each type admits its characters (TAB counts as a space); maxlen stops
// taking more, and the keys typed after it change nothing until Return.
TEST_F(TextWindow, InKeyStrFiltersByTypeAndLength)
{
  PM_NEED_X_WHITE_ROOT();
  struct Case {
    const char* type;
    int maxlen;
    std::vector<std::string> typed;  // xdotool's commands
    const char* got;
  };
  const std::vector<Case> cases = {
      {"NUMERICAL", 3, {"type 1a2b34"}, "123"},
      {"HEXNUMERICAL", 0, {"type 0xAfG9"}, "0Af9"},
      {"ALPHABETICAL", 0, {"type 'a1 B!'"}, "a B"},
      {"ALPHANUMERICAL", 0, {"type 'a1 B!'", "key Tab", "type z"}, "a1 B z"},
      {"ALL", 2, {"type '!?x'"}, "!?"},
  };
  std::string body = "DebugPrint('ready')\n";
  for (size_t i = 0; i < cases.size(); i++) {
    const std::string n = std::to_string(i);
    body += "DebugPrint('case " + n + "') local t" + n + " = InKeyStr(C('" + cases[i].type + "'), " +
            std::to_string(cases[i].maxlen) + ") DebugPrint('got " + n + " [' .. t" + n + " .. ']')\n";
  }
  start("", "width = 200, height = 100, color = 0x204060", body);
  for (size_t i = 0; i < cases.size(); i++) {
    const std::string n = std::to_string(i);
    ASSERT_TRUE(wait_for("^case " + n + "$")) << debug_text();
    std::vector<std::string> typed = cases[i].typed;
    typed.push_back("key Return");
    keys(typed);
    ASSERT_TRUE(wait_for("^got " + n + " ")) << debug_text();
    EXPECT_EQ(lines("^got " + n + " "), std::vector<std::string>{"got " + n + " [" + cases[i].got + "]"});
  }
  EXPECT_EQ(stop_player(), 0);
}

// Two characters typed and taken back leave nothing on the screen: the
// first row, "ab" BACKSPACE BACKSPACE "c", shows what the second, where
// only "c" was typed, shows, over what was drawn there before. The echo
// layers are gone and layers are off again; the cursor stands behind the
// line.
TEST_F(TextWindow, BackspaceLeavesNoTrace)
{
  PM_NEED_X_WHITE_ROOT();
  start("", "width = 200, height = 60, color = 0x204060",
        "SetFontColor(0xFFC000) TextOut(0, 4, '====') TextOut(0, 24, '====') SetFontColor(0xFFFFFF)\n"
        "DebugPrint('ready')\n"
        "local a = InKeyStr(C('ALL'))\n"
        "DebugPrint('first', a, A('CURSORX'), A('CURSORY'), A('LAYERSON'), A('LAYERS'))\n"
        "Locate(0, 20) local b = InKeyStr(C('ALL')) DebugPrint('second', b)\n");
  keys({"type ab", "key BackSpace BackSpace", "type c", "key Return"});
  ASSERT_TRUE(wait_for("^first ")) << debug_text();
  EXPECT_EQ(lines("^first "), std::vector<std::string>{"first c 8 0 0 0"});
  keys({"type c", "key Return"});
  ASSERT_TRUE(wait_for("^second ")) << debug_text();
  EXPECT_EQ(lines("^second "), std::vector<std::string>{"second c"});
  const std::string out = crops_once_equal(10, 20, 200, 16, 10, 40);
  EXPECT_EQ(out.substr(0, out.find(" colours")), "differ 0");
  EXPECT_NE(out, "differ 0 colours 1\n") << "the rows show the text";
  EXPECT_EQ(stop_player(), 0);
}

// A password echoes a '*' per character while it is typed and returns the
// text, in UTF-8 as the script's strings are; on a display with layers the
// line stays as one PRINT layer (the two rows of stars printed before are
// two more).
TEST_F(TextWindow, APasswordEchoesStars)
{
  PM_NEED_X_WHITE_ROOT();
  start("CreateBGPic(5, 200, 60, 0x204060)\n", "bgpic = 5, layers = 1",
        "Locate(0, 20) Print('****') Locate(0, 40) Print('**********') Locate(0, 0)\n"
        "DebugPrint('ready')\n"
        "local p = InKeyStr(C('ALL'), 0, 1)\n"
        "DebugPrint('got', p, A('CURSORX'), A('LAYERSON'), A('LAYERS'))\n");
  keys({"type pass"});
  std::string out = crops_once_equal(10, 20, 200, 16, 10, 40);
  EXPECT_EQ(out.substr(0, out.find(" colours")), "differ 0") << "four stars while typing";
  ASSERT_EQ(x("xmodmap -e 'keycode 248 = EuroSign'").status, 0);
  keys({"key Tab", "type word\xE2\x82\xAC", "key Return"});
  ASSERT_TRUE(wait_for("^got ")) << debug_text();
  EXPECT_EQ(lines("^got "), std::vector<std::string>{"got pass word\xE2\x82\xAC 80 1 3"});
  out = crops_once_equal(10, 20, 200, 16, 10, 60);
  EXPECT_EQ(out.substr(0, out.find(" colours")), "differ 0");
  EXPECT_NE(out, "differ 0 colours 1\n");
  EXPECT_EQ(stop_player(), 0);
}

// A UTF-8 line takes 1,024 characters of three bytes each; the next one
// ends it.
TEST_F(TextWindow, AUtf8LineEndsAfter1024Characters)
{
  PM_NEED_X_WHITE_ROOT();
  start("", "width = 320, height = 200, color = 0x204060",
        "DebugPrint('ready')\nlocal t = InKeyStr(C('ALL'))\nDebugPrint('got', t)\n");
  // A key of its own for the euro sign: xdotool would otherwise bind one
  // for every character it types, and at full speed keys get lost.
  ASSERT_EQ(x("xmodmap -e 'keycode 248 = EuroSign'").status, 0);
  std::string euros;
  for (int i = 0; i < 1100; i++) euros += "\xE2\x82\xAC";
  keys({"type --delay 1 " + pm_test::quote(euros)});
  ASSERT_TRUE(wait_for("^got ", 30000)) << debug_text();
  std::string want = "got ";
  for (int i = 0; i < 1024; i++) want += "\xE2\x82\xAC";
  const std::vector<std::string> got = lines("^got ");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), want.size());
  EXPECT_EQ(got[0], want);
  EXPECT_EQ(stop_player(), 0);
}

// A display that scales its layers by 2 draws its text again at twice the
// size: it equals the text drawn by a transform of scale 2 (which the text
// object tests hold against FreeType's rendering at 2.0), and not the
// unscaled text enlarged.
TEST_F(TextWindow, ALayerScaledDisplayDrawsTextSharp)
{
  PM_NEED_X_WHITE_ROOT();
  const std::string text = "'Sharp AV [color=#RED]x[/color]'";
  start("CreateBGPic(5, 120, 40, 0x204060)\n", "bgpic = 5, layers = 1, scalemode = 2, scalewidth = 240, scaleheight = 80",
        "vera(12) TextOut(4, 6, " + text + ")\n"
        "CreateBGPic(6, 240, 80, 0x204060) CreateDisplay(3, {x = 10, y = 120, bgpic = 6, title = 'twice'})\n"
        "OpenDisplay(3) SelectDisplay(3) vera(12) TextOut(8, 12, " + text + ", {scalex = 2, scaley = 2})\n"
        "CreateBGPic(7, 120, 40, 0x204060) CreateDisplay(4, {x = 10, y = 220, bgpic = 7, title = 'small'})\n"
        "OpenDisplay(4) SelectDisplay(4) vera(12) TextOut(4, 6, " + text + ")\n"
        "DebugPrint('ready')\n");
  const std::string same = crops_once_equal(10, 20, 240, 80, 10, 120);
  EXPECT_EQ(same.substr(0, same.find(" colours")), "differ 0");
  EXPECT_GT(std::atoi(same.c_str() + same.find("colours") + 8), 8) << "anti-aliased text";
  const std::string enlarged = crops(10, 20, 240, 80, 10, 220, 2);
  EXPECT_GT(std::atoi(enlarged.c_str() + 7), 100) << enlarged;
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
