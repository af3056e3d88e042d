// Fitting a picture into a box with its proportions kept, and the bars.
#include <gtest/gtest.h>

#include <climits>

#include "base/fit_size.h"

namespace {

TEST(FitSizeKeepAspect, WidthOrHeightLimits) {
  struct Case {
    int box_w, box_h, pic_w, pic_h, want_w, want_h;
  } cases[] = {
      {800, 600, 640, 400, 800, 500},  // as wide as the box
      {800, 600, 400, 400, 600, 600},  // as high as the box
      {800, 600, 800, 600, 800, 600},
      {100, 100, 3, 1, 100, 33},       // truncated
      {100, 100, 1, 3, 33, 100},
      // 2/3 x 10 = 6.67 truncates to 6, which still fits a height of 6.
      {10, 6, 3, 2, 10, 6},
      {10, 10, 1, INT_MAX, 0, 10},
      {INT_MAX, 100, 2, 1, 200, 100},
      {800, 600, 0, 400, 0, 0},        // pictures and boxes under a pixel
      {800, 600, 400, -1, 0, 0},
      {0, 600, 400, 400, 0, 0},
  };
  for (const Case& c : cases) {
    int w = -1, h = -1;
    fit_size_keep_aspect(c.box_w, c.box_h, c.pic_w, c.pic_h, &w, &h);
    EXPECT_EQ(w, c.want_w) << c.box_w << "x" << c.box_h << " " << c.pic_w << "x" << c.pic_h;
    EXPECT_EQ(h, c.want_h) << c.box_w << "x" << c.box_h << " " << c.pic_w << "x" << c.pic_h;
  }
}

TEST(LetterboxFit, BarsShareTheRest) {
  struct Case {
    int box_w, box_h, pic_w, pic_h;
    Letterbox want;
  } cases[] = {
      {800, 600, 400, 400, {600, 600, 100, 0, 100, 0}},
      {800, 600, 640, 400, {800, 500, 0, 50, 0, 50}},
      {801, 600, 400, 400, {600, 600, 100, 0, 101, 0}},  // the odd pixel goes right
      {640, 481, 640, 400, {640, 400, 0, 40, 0, 41}},
      {0, 0, 400, 400, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Letterbox l = letterbox_fit(c.box_w, c.box_h, c.pic_w, c.pic_h);
    EXPECT_EQ(l.width, c.want.width);
    EXPECT_EQ(l.height, c.want.height);
    EXPECT_EQ(l.left, c.want.left);
    EXPECT_EQ(l.top, c.want.top);
    EXPECT_EQ(l.right, c.want.right);
    EXPECT_EQ(l.bottom, c.want.bottom);
  }
}

}  // namespace
