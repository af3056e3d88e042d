// Pure rules of the screen and the joysticks: which full-screen mode a
// display takes, the mode list a monitor reports, a stick's direction.
#include <gtest/gtest.h>

#include "platform/joystick.h"
#include "platform/screen.h"

namespace {

TEST(Modes, TheSmallestModeThatHoldsTheDisplay)
{
  ScreenMode modes[] = {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}};
  EXPECT_EQ(mode_choose_best(modes, 3, 700, 500, 32), 1);
  EXPECT_EQ(mode_choose_best(modes, 3, 640, 480, 0), 0);
  EXPECT_EQ(mode_choose_best(modes, 3, 2000, 2000, 32), -1);
  // A mode replaces the best only when smaller both ways.
  ScreenMode odd[] = {{1024, 600, 32}, {800, 768, 32}};
  EXPECT_EQ(mode_choose_best(odd, 2, 640, 480, 32), 0);
  // 24 bits per pixel count as 32.
  ScreenMode deep[] = {{800, 600, 16}, {1024, 768, 24}};
  EXPECT_EQ(mode_choose_best(deep, 2, 640, 480, 32), 1);
  EXPECT_EQ(mode_choose_best(deep, 2, 640, 480, 24), 1);
  EXPECT_EQ(mode_choose_best(deep, 2, 640, 480, 16), 0);
}

TEST(Modes, EachSizeOnceWithinTheCapacity)
{
  ScreenMode modes[] = {{800, 600, 32}, {800, 600, 16}, {640, 480, 32}, {800, 600, 24}, {1024, 768, 32}};
  ModeSize out[4] = {};
  EXPECT_EQ(mode_sizes_unique(modes, 5, out, 4), 3);
  EXPECT_EQ(out[0].width, 800);
  EXPECT_EQ(out[1].width, 640);
  EXPECT_EQ(out[2].height, 768);
  ModeSize two[2] = {};
  EXPECT_EQ(mode_sizes_unique(modes, 5, two, 2), 2);  // never past the caller's array
}

TEST(Joystick, Directions)
{
  struct Case {
    int x, y, dir;
  } cases[] = {
      {600, -600, JOYUPRIGHT}, {500, 0, JOYNODIR},  {501, 0, JOYRIGHT},     {0, 0, JOYNODIR},
      {0, -501, JOYUP},        {0, 900, JOYDOWN},   {-900, 900, JOYDOWNLEFT}, {-900, 0, JOYLEFT},
      {-900, -900, JOYUPLEFT}, {700, 700, JOYDOWNRIGHT}, {-500, -500, JOYNODIR},
  };
  for (const Case& c : cases) EXPECT_EQ(joystick_direction(c.x, c.y), c.dir) << c.x << "," << c.y;
  EXPECT_EQ(joystick_axis_scale(32767), 1000);
  EXPECT_EQ(joystick_axis_scale(-32768), -1000);
  EXPECT_EQ(joystick_axis_scale(16384), 500);  // centred still: only beyond 500 counts
}

}  // namespace
