// What the graphics commands take from the display floor without a window:
// the colours the screen's pixel format can show, under a display
// adapter's screen format, and the frame wait of open and closed displays.
#include <gtest/gtest.h>

#include <chrono>

#include "display/display_dispatch.h"
#include "display/display_record.h"
#include "display/graphics_commands.h"
#include "display/graphics_library.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/support/fake_adapter.h"

namespace {

TEST(RealColor, FollowsTheScreenFormat)
{
  struct Case {
    const char* name;
    int screen_format;
    uint32_t colour, want;
  } cases[] = {
      {"no screen format", -1, 0x80123456u, 0x80123456u},
      {"16 bits: 5, 6 and 5 of each channel", PIXFMT_RGB565, 0x123456u, 0x103450u},
      {"15 bits: 5 of each channel", PIXFMT_RGB555, 0x123456u, 0x103050u},
      {"15 bits drop the alpha byte", PIXFMT_RGB555, 0xFF123456u, 0x103050u},
      {"24 bits keep the colour", PIXFMT_RGB24, 0x80123456u, 0x80123456u},
  };
  EXPECT_EQ(screen_real_color(0x80123456u), 0x80123456u) << "without an adapter";
  for (const Case& c : cases) {
    pm_test::FakeAdapter fake(0, 0, PIXFMT_ARGB32, 0, c.screen_format);
    EXPECT_EQ(screen_real_color(c.colour), c.want) << c.name;
  }
}

class FrameWait : public ::testing::Test {
 protected:
  void SetUp() override { graphics_set_fps_limit(20); }
  void TearDown() override { graphics_set_fps_limit(60); }
  // Milliseconds display_wait_vblank took.
  double wait()
  {
    auto start = std::chrono::steady_clock::now();
    display_wait_vblank(nullptr, &d_, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  DisplayRecord d_{};
};

TEST_F(FrameWait, AClosedDisplayDoesNotPace)
{
  d_.ev.window_state = DISPSTATE_CLOSED;
  wait();
  EXPECT_EQ(d_.last_frame_time.seconds, 0);
  EXPECT_EQ(d_.last_frame_time.microseconds, 0);
}

TEST_F(FrameWait, AnOpenDisplayWaitsOutTheRestOfTheFrame)
{
  d_.ev.window_state = DISPSTATE_OPEN;
  wait();  // the first frame: its last one was long ago
  EXPECT_NE(d_.last_frame_time.seconds, 0);
  // Right after a frame, most of the 50 ms of the next are left.
  EXPECT_GE(wait(), 40.0);
}

}  // namespace
