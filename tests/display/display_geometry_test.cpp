// The pure display rules: region clamping, monitor choice, special positions.
#include <gtest/gtest.h>

#include <climits>

#include "display/display_regions.h"
#include "display/monitor_rules.h"
#include "display/special_position.h"

namespace {

using namespace special_position;

TEST(DisplayClampRegions, KeepsRegionsInsideTheDisplay) {
  struct Case {
    const char* name;
    int display_w, display_h;
    DisplayRegion in, want;
  } cases[] = {
      {"inside", 640, 480, {14, 10, 20, 30, 40}, {14, 10, 20, 30, 40}},
      {"past the right edge", 640, 480, {14, 600, 0, 100, 15}, {14, 600, 0, 40, 15}},
      {"starts past the right edge", 640, 480, {14, 700, 0, 100, 15}, {14, 639, 0, 1, 15}},
      {"past the bottom edge", 640, 480, {14, 0, 470, 10, 20}, {14, 0, 470, 10, 10}},
      {"starts past the bottom", 640, 480, {14, 0, 500, 10, 20}, {14, 0, 479, 10, 1}},
      // The default size handle of a 5 x 5 display starts at (-5, -5).
      {"display under 10 pixels", 5, 5, {14, -5, -5, 10, 10}, {14, 0, 0, 5, 5}},
      {"no sum overflows", 640, 480, {14, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
       {14, 639, 479, 1, 1}},
  };
  for (const Case& c : cases) {
    DisplayRegion r = c.in;
    display_clamp_regions(c.display_w, c.display_h, &r, 1);
    EXPECT_EQ(r.type, c.want.type) << c.name;
    EXPECT_EQ(r.x, c.want.x) << c.name;
    EXPECT_EQ(r.y, c.want.y) << c.name;
    EXPECT_EQ(r.width, c.want.width) << c.name;
    EXPECT_EQ(r.height, c.want.height) << c.name;
  }
}

TEST(DisplayClampRegions, EveryRegionOfTheList) {
  DisplayRegion list[3] = {{14, 600, 0, 100, 15}, {14, 0, 0, 10, 10}, {14, 0, 475, 10, 10}};
  display_clamp_regions(640, 480, list, 3);
  EXPECT_EQ(list[0].width, 40);
  EXPECT_EQ(list[1].width, 10);
  EXPECT_EQ(list[2].height, 5);
}

// Two monitors side by side, the second overlapping the first by 100 pixels.
const MonitorRect two[] = {{0, 0, 1920, 1080}, {1820, 0, 1280, 1024}};

TEST(MonitorRules, TwoOverlappingMonitors) {
  struct Case {
    const char* name;
    MonitorRect window;
    int last, largest, attribute;
  } cases[] = {
      {"on the first only", {100, 100, 640, 480}, 0, 0, 1},
      {"on the second only", {2000, 100, 640, 480}, 1, 1, 2},
      // In the shared strip both intersect with equal areas: the highest
      // index for the first rule, the first of equals for the others.
      {"in the shared strip", {1850, 100, 50, 50}, 1, 0, 1},
      {"mostly on the first", {1500, 100, 400, 100}, 1, 0, 1},
      {"mostly on the second", {1860, 100, 1000, 100}, 1, 1, 2},
      {"on neither", {5000, 5000, 10, 10}, 0, 0, 1},
      {"touching the edge only", {3100, 0, 10, 10}, 0, 0, 1},
      {"empty window", {100, 100, 0, 0}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(monitor_last_intersecting(two, 2, c.window), c.last) << c.name;
    EXPECT_EQ(monitor_largest_overlap(two, 2, c.window), c.largest) << c.name;
    EXPECT_EQ(monitor_attribute_number(two, 2, c.window), c.attribute) << c.name;
  }
}

TEST(MonitorRules, NoMonitors) {
  const MonitorRect window{0, 0, 100, 100};
  EXPECT_EQ(monitor_last_intersecting(nullptr, 0, window), 0);
  EXPECT_EQ(monitor_largest_overlap(nullptr, 0, window), 0);
  EXPECT_EQ(monitor_attribute_number(nullptr, 0, window), 1);
}

TEST(MonitorRules, FarCoordinatesDoNotOverflow) {
  const MonitorRect far[] = {{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}};
  EXPECT_EQ(monitor_largest_overlap(far, 1, {INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX}), 0);
  EXPECT_EQ(monitor_attribute_number(far, 1, {INT_MIN, INT_MIN, 10, 10}), 1);
}

TEST(SpecialPosition, EveryCodeAndBand) {
  struct Case {
    const char* name;
    int value, size, extent, origin;
    double anchor;
    int want;
  } cases[] = {
      {"RIGHT + 10", RIGHT + 10, 50, 640, 0, 0, 600},
      {"CENTER", CENTER, 50, 640, 0, 0, 295},
      {"CENTER - 4999", CENTER - 4999, 50, 640, 0, 0, 295 - 4999},
      {"CENTER + 4999", CENTER + 4999, 50, 640, 0, 0, 295 + 4999},
      {"CENTER of an odd rest", CENTER, 51, 640, 0, 0, 294},  // 589 / 2 toward zero
      {"CENTER of a larger object", CENTER, 101, 40, 0, 0, -30},  // -61 / 2 toward zero
      {"LEFT + 3", LEFT + 3, 50, 640, 0, 0, 3},
      {"TOP", TOP, 20, 480, 0, 0, 0},
      {"BOTTOM", BOTTOM, 20, 480, 0, 0, 460},
      {"LEFTOUT", LEFTOUT, 50, 640, 0, 0, -50},
      {"TOPOUT - 1", TOPOUT - 1, 20, 480, 0, 0, -21},
      {"RIGHTOUT", RIGHTOUT, 50, 640, 0, 0, 640},
      {"BOTTOMOUT", BOTTOMOUT, 20, 480, 0, 0, 480},
      {"between bands", -95000, 50, 640, 0, 0, -95000},
      {"plain coordinate", 17, 50, 640, 100, 0.5, 17},
      {"NATIVE", NATIVE, 50, 640, 0, 0, NATIVE},
      {"JUSTIFIED", JUSTIFIED, 50, 640, 0, 0, JUSTIFIED},
      {"CENTER in a region", CENTER, 50, 200, 100, 0, 175},
      {"RIGHT in a region", RIGHT, 50, 200, 100, 0, 250},
      {"anchored CENTER", CENTER, 50, 640, 0, 0.5, 320},
      {"anchor truncates", LEFT, 5, 640, 0, 0.5, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_special_position(c.value, c.size, c.extent, c.origin, c.anchor), c.want)
        << c.name;
}

}  // namespace
