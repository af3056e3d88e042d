// Reading the standard drawing options.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/events/draw_attrs.h"
#include "events_fixture.h"

namespace {

// Filled by probe() and read by the tests after read() returns. They hold the outcome of the
// latest call only, so check them before reading other options.
TransformRecord g_t;
ObjectAttributes g_a;

// probe(options): reads the options of a 10 x 10 object; gives the code.
int probe(VmState* s)
{
  // The code is handed back as an ordinary script result instead of being raised, so read() can
  // tell a refused option from a script that failed to run.
  vm_push_number(s, read_object_attrs(s, 1, 10, 10, 10, 10, 0, &g_t, &g_a, ATTR_INIT));
  return 1;
}

class DrawAttrsTest : public EventsTest {
 public:
  void SetUp() override
  {
    // Must come first, because it opens the machine `s` in which the global `probe` is registered.
    EventsTest::SetUp();
    vm_push_string(s, "probe");
    vm_push_native_closure(s, probe, 0);
    vm_set_table(s, VM_GLOBALS_INDEX);
  }
  int read(const std::string& options)
  {
    // -1 marks a script that did not run, so it cannot pass for the 0 of accepted options.
    if (run("code = probe(" + options + ")") != 0) return -1;
    return static_cast<int>(number("code"));
  }
};

TEST_F(DrawAttrsTest, BadOptionsAreWrongUsage)
{
  // The cases sit on both sides of each rule. An anchor of 1 passes while 1.5 and -0.1 fail, and
  // the matrix {2, 0, 0, 0} is refused with its determinant of 2 * 0 - 0 * 0 = 0. Shadow and
  // border values are given together with the switch that turns their checks on.
  struct Case {
    const char* options;
    int code;
  } cases[] = {
      {"{scalex = 0}", ERR_WRONGUSAGE},
      {"{transform = {2, 0, 0, 0}}", ERR_WRONGUSAGE},
      {"{anchorx = 1.5}", ERR_WRONGUSAGE},
      {"{anchory = -0.1}", ERR_WRONGUSAGE},
      {"{shadow = 1, shadowradius = 0}", ERR_WRONGUSAGE},
      {"{shadow = 1, shadowsize = -1}", ERR_WRONGUSAGE},
      {"{shadow = 1, shadowsigma = 0}", ERR_WRONGUSAGE},
      {"{border = 1, bordersize = 0}", ERR_WRONGUSAGE},
      {"{insertpos = -1}", ERR_INVINSERT},
      {"{shadowradius = 0}", 0},  // shadow off: not checked
      {"{scalex = 2, rotate = 30, anchorx = 1}", 0},
      {"{}", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.options), c.code) << c.options;
}

TEST_F(DrawAttrsTest, ValuesAreReducedAndClamped)
{
  // Whole turns are removed and the sign is kept: 450 - 360 = 90 and -450 + 360 = -90.
  // Transparency is limited to 0..255, and a percentage is taken of 255 and cut down, so "50%" is
  // 127.5 and becomes 127.
  struct Case {
    const char* options;
    double rotate;
    int transparency;
  } cases[] = {
      {"{rotate = 450}", 90, 0},
      {"{rotate = -450}", -90, 0},
      {"{transparency = 300}", 0, 255},
      {"{transparency = -5}", 0, 0},
      {"{transparency = \"50%\"}", 0, 127},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(read(c.options), 0) << c.options;
    EXPECT_DOUBLE_EQ(g_t.rotate, c.rotate) << c.options;
    EXPECT_EQ(g_a.transparency, c.transparency) << c.options;
    // A rotation alone leaves `changed` at 0; here only a transparency other than 0 sets it.
    EXPECT_EQ(g_a.changed, c.transparency != 0) << c.options;
  }
}

TEST_F(DrawAttrsTest, NamesUpTo255CharactersAreAccepted)
{
  std::string name(255, 'n');
  EXPECT_EQ(read("{name = \"" + name + "\"}"), 0);
  EXPECT_EQ(std::string(g_a.name), name);
  // One character more, 256 in all, is refused rather than cut short.
  EXPECT_EQ(read("{name = \"" + name + "n\"}"), ERR_NAMETOOLONG);
}

TEST_F(DrawAttrsTest, DefaultsAndTint)
{
  // Only the tint is given, so the shadow and border values checked below are the defaults, filled
  // in although neither is switched on.
  ASSERT_EQ(read("{tint = 64, tintcolor = 255}"), 0);
  EXPECT_EQ(g_a.filters[FILTER_TINT].enabled, 1);
  EXPECT_EQ(g_a.filters[FILTER_TINT].level, 64);
  EXPECT_EQ(g_a.filters[FILTER_TINT].color, 255u);
  EXPECT_EQ(g_a.shadow.color, 0x80000000u);
  EXPECT_EQ(g_a.shadow.size, 4);
  EXPECT_EQ(g_a.shadow.direction, SHDWSOUTHEAST);
  EXPECT_EQ(g_a.border.size, 2);
  EXPECT_EQ(g_t.matrix_used, 0);
  // A wanted size turns into a scale against the 10 x 10 object: 20 / 10 = 2 across and 5 / 10 =
  // 0.5 down.
  ASSERT_EQ(read("{width = 20, height = 5}"), 0);
  EXPECT_EQ(g_t.matrix_used, 1);
  EXPECT_DOUBLE_EQ(g_t.matrix[0], 2);
  EXPECT_DOUBLE_EQ(g_t.matrix[3], 0.5);
}

TEST(TransformedSize, FollowsTheMatrix)
{
  struct Case {
    double m[4];
    int w, h, out_w, out_h;
  } cases[] = {
      {{1, 0, 0, 1}, 10, 10, 10, 10},
      {{0.001, 0, 0, 0.001}, 10, 10, 1, 1},
      {{2, 0, 0, 0.5}, 10, 10, 20, 5},
      {{0, -1, 1, 0}, 30, 10, 10, 30},  // a quarter turn
      {{-1, 0, 0, 1}, 30, 10, 30, 10},  // a flip
      // Twice as wide, then a quarter turn: (x, y) goes to (a x + c y, b x + d y).
      {{0, -2, 1, 0}, 10, 4, 4, 20},
      {{1.5, 0.5, 0, -1}, 3, 2, 4, 3},  // widths 4.5 and 3.5: ties round down
  };
  for (const Case& c : cases) {
    TransformRecord t{};
    for (int i = 0; i < 4; i++) t.matrix[i] = c.m[i];
    int w = 0, h = 0;
    // The result is the size of the box around the transformed rectangle, so signs drop out and a
    // flip keeps its size. For {0, -2, 1, 0} with 10 x 4 the width is 1 * 4 = 4 and the height 2 *
    // 10 = 20. No side goes below 1: 0.001 * 10 = 0.01 gives 1.
    transformed_size(&t, c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.out_w);
    EXPECT_EQ(h, c.out_h);
  }
}

}  // namespace
