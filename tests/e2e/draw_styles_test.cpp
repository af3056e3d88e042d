// The draw library's style commands through the real player: the tour of
// the draw style (tests/applets/draw_styles.tl) with what its getters
// return after each step, and one-line applets for each refused argument.
#include <string>

#include "e2e/brush_support.h"

namespace {

// Both tests need nothing beyond the shared applet fixture, so the class adds no members and only
// gives them their own suite name. One test runs a prepared applet from start to end and compares
// its whole debug output; the other starts a new short script for each call that must fail.
class DrawStyles : public pm_test::AppletTest {};

using brush_test::message;

// The tour is one script whose steps build on each other, so a changed step can alter each later
// line. Its last "unchanged" line repeats the state of "texture 7": the refused calls in between,
// which print their error codes and let the script go on, must leave form, fill and width as they
// were.
TEST_F(DrawStyles, TheGettersReturnWhatEachStepSet)
{
  // The player is given the bare name styles.pma, so the applet has to lie in the test's own
  // folder. This overload of copy_file throws if the target already exists.
  std::filesystem::copy_file(pm_test::binary_dir() + "/tests/applets/draw_styles.pma", dir_ / "styles.pma");
  // The device option is what makes the script's debug output readable through debug_text() below.
  pm_test::RunResult r = play(device() + " -QUIET styles.pma");
  // Stops here on a failed run, so the player's own error text is shown instead of a long mismatch
  // of the output.
  ASSERT_EQ(r.status, 0) << r.err;
  // A getter's part reads as number of results, first result, then the table with its field count.
  // Form styles add up as bits: 97 is 1 + 32 (shadow) + 64 (edge), and antialiasing adds 16 to
  // give 113 without a new table field. Line width and the outline's thickness are one value:
  // "width 5" changes both, and a plain "fillnone" puts both back to 1. A colour stop takes two
  // entries, so 64 stops list as 128, the last at 63/64 = 0.984375.
  EXPECT_EQ(debug_text(),
      "defaults | form 1: 1 | fill 2: 0 {1 thickness=1} | width 1\n"
      "shadow colour | form 2: 33 {3 shadowcolor=16711680 shadowsize=4 shadowdir=3} | fill 2: 0 {1 thickness=1} | width 1\n"
      "edge too | form 2: 97 {5 shadowcolor=16711680 shadowsize=4 shadowdir=3 bordersize=2 bordercolor=37853} | fill 2: 0 {1 thickness=1} | width 1\n"
      "antialias too | form 2: 113 {5 shadowcolor=16711680 shadowsize=4 shadowdir=3 bordersize=2 bordercolor=37853} | fill 2: 0 {1 thickness=1} | width 1\n"
      "normal | form 1: 1 | fill 2: 0 {1 thickness=1} | width 1\n"
      "shadow clamped | form 2: 33 {3 shadowcolor=0 shadowsize=64 shadowdir=3} | fill 2: 0 {1 thickness=1} | width 1\n"
      "edge set | form 2: 65 {2 bordersize=7 bordercolor=2164195583} | fill 2: 0 {1 thickness=1} | width 1\n"
      "edge with four arguments | form 2: 65 {2 bordersize=7 bordercolor=2164195583} | fill 2: 0 {1 thickness=1} | width 1\n"
      "numeric strings | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 0 {1 thickness=1} | width 1\n"
      "width 5 | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 0 {1 thickness=5} | width 5\n"
      "fillnone | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 0 {1 thickness=1} | width 1\n"
      "fillnone 7 | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 0 {1 thickness=7} | width 7\n"
      "width 500 | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 0 {1 thickness=500} | width 500\n"
      "fillcolor | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 1: 1 | width 500\n"
      "gradient type 1 | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 2 {9 type=2 style=2 startcolor=0 endcolor=16777215 angle=90 centerx=0.5 centery=0.5 balance=0.5 border=0} | width 500\n"
      "gradient type 0 | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 2 {9 type=2 style=2 startcolor=255 endcolor=65280 angle=0 centerx=0.5 centery=0.5 balance=0.5 border=0} | width 500\n"
      "linear 30 | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 2 {9 type=2 style=2 startcolor=16711680 endcolor=2 angle=30 centerx=0.5 centery=0.5 balance=0.5 border=0} | width 500\n"
      "radial | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 2 {10 type=3 style=3 startcolor=1 endcolor=2 angle=0 centerx=0.25 centery=0.75 balance=0.125 border=0.5 colors=[4: 16711680 0 65280 1]} | width 500\n"
      "conical 64 stops | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 2 {10 type=4 style=4 startcolor=1 endcolor=2 angle=60 centerx=0.5 centery=0.375 balance=0.5 border=0 colors=[128]} | width 500\n"
      "last stop 63 0.984375\n"
      "linear keeps no centre | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 2 {9 type=2 style=2 startcolor=1 endcolor=2 angle=10 centerx=0.5 centery=0.5 balance=0.5 border=0} | width 500\n"
      "texture | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 3 {3 brush=99 x=4 y=5} | width 500\n"
      "texture 7 | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 3 {3 brush=7 x=0 y=0} | width 500\n"
      "one stop 1055\n"
      "type 7 1055\n"
      "gradient type 9 1055\n"
      "width 0 1055\n"
      "antialias 1 1193\n"
      "unchanged | form 2: 65 {2 bordersize=3 bordercolor=16} | fill 2: 3 {3 brush=7 x=0 y=0} | width 500\n"
      "constants BLACK=0 MAROON=8388608 GREEN=32768 OLIVE=8421376 NAVY=128 PURPLE=8388736 TEAL=32896 GRAY=8421504 SILVER=12632256 RED=16711680 LIME=65280 YELLOW=16776960 BLUE=255 FUCHSIA=16711935 AQUA=65535 WHITE=16777215 FILLNONE=0 FILLCOLOR=1 FILLGRADIENT=2 FILLTEXTURE=3 BOX=14 LINE=17 CIRCLE=15 PLOT=18 ELLIPSE=16 POLYGON=27 ARC=31\n");
}

// Covers wrong argument counts, values out of range and wrong types. Each script must end with
// exactly the expected text, so a call refused for another reason fails too.
TEST_F(DrawStyles, RefusedArgumentsNameTheirError)
{
  // The expected error is the full text: message() supplies it for a plain error code, while texts
  // that name an argument or a table field are written out.
  struct Case {
    std::string script, error;
  };
  // Left open on purpose: each user appends the sixth argument and the closing bracket, which is
  // why a plain 5 there is reported as argument 6. Style 3 is the radial one, which keeps a
  // centre, so centerx = 2 is tested for its range.
  const std::string gradient = "SetFillStyle(2, 3, 0, 0xFFFFFF, 0, ";
  // The colors table alternates colour and position: {1, 0, 2} lacks the second position, and 1.5
  // lies past the end. The loop from 0 to 64 fills indexes 0 to 129, which is 65 stops, one more
  // than the 64 the tour shows to be accepted.
  const Case cases[] = {
      {"SetFormStyle(16, 1)", message(ERR_TOOMANYARGS)},
      {"SetFormStyle(32 | 64, 1)", message(ERR_TOOMANYARGS)},
      {"SetFormStyle()", message(ERR_MISSINGPARAMTR)},
      {"SetFormStyle(32, 1, 2, 3, 4)", message(ERR_TOOMANYARGS)},
      {"SetLineWidth(0)", message(ERR_WRONGUSAGE)},
      {"SetLineWidth(-3)", message(ERR_WRONGUSAGE)},
      {"SetFillStyle(7)", message(ERR_WRONGUSAGE)},
      {"SetFillStyle(-1)", message(ERR_WRONGUSAGE)},
      {"SetFillStyle(2, 5, 0, 0)", message(ERR_WRONGUSAGE)},
      {"SetFillStyle(1, 2, 3, 4, 5, 6, 7)", message(ERR_TOOMANYARGS)},
      {gradient + "{colors = {0xFF0000, 0.5}})", message(ERR_WRONGUSAGE)},
      {gradient + "{colors = {1, 0, 2, 1.5}})", message(ERR_WRONGUSAGE)},
      {gradient + "{colors = {1, 0, 'red', 1}})", "Number expected in table argument \"colors\"!"},
      {gradient + "{colors = {1, 0, 2}})", message(ERR_MISSINGPARAMTR)},
      {gradient + "{centerx = 2})", message(ERR_WRONGUSAGE)},
      {gradient + "5)", "Table expected in argument 6!"},
      {"local c = {}\nfor i = 0, 64 do c[2 * i] = i c[2 * i + 1] = 0 end\n" + gradient + "{colors = c})",
       message(ERR_INTERNAL)},
      {"SetFillStyle(3, 'brush')", "Number expected in argument 2!"},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the script is
  // printed because the cases have no names.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.script + "\n"), c.error) << c.script;
}

}  // namespace
