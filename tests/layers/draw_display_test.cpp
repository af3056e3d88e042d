// The draw commands onto a display without layers, its window played by a
// recording display adapter: which roads a box, a line, a plot and Cls
// take (the adapter, the base buffer, an autoscaled display's work buffer
// and its present), with refresh held, with hardware double buffering, and
// the colours an adapter that takes transparency (AdapterFlags 0x80) gets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/vm/vm.h"
#include "layers/draw_commands.h"
#include "layers/draw_style.h"
#include "layers/layer_fixture.h"
#include "pixel/bitmap/bitmap_adapter.h"

namespace {

using layer_test::g_calls;
using layer_test::rect;

std::string hex(uint32_t v)
{
  char b[16];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

int adapter_fill(void*, int x, int y, int w, int h, uint32_t colour, uint32_t, void*)
{
  g_calls.push_back("fill " + rect(x, y, w, h) + " " + hex(colour));
  return 0;
}
int adapter_pixel(void*, int x, int y, uint32_t colour, uint32_t, void*)
{
  g_calls.push_back("pixel " + std::to_string(x) + "," + std::to_string(y) + " " + hex(colour));
  return 0;
}
int adapter_line(void*, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t, void*)
{
  g_calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                    std::to_string(y2) + " " + hex(colour));
  return 0;
}
int adapter_cls(void*, uint32_t colour, void*)
{
  g_calls.push_back("cls " + hex(colour));
  return 0;
}

// Per channel old + floor(level (colour - old) / 256).
uint32_t mix(uint32_t old, uint32_t colour, int level)
{
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int a = int(old >> shift & 255), b = int(colour >> shift & 255);
    out |= uint32_t(a + int(std::floor(level * (b - a) / 256.0))) << shift;
  }
  return out;
}

class DrawDisplay : public layer_test::LayerTest {
 protected:
  void SetUp() override
  {
    LayerTest::SetUp();
    adapter_flags(0);
    d_->output.layers_on = 0;
    draw_style_reset();
    draw_style_get()->fill_type = FILLCOLOR;
    clear();
  }
  void TearDown() override
  {
    draw_style_reset();
    LayerTest::TearDown();
  }
  // The recording adapter with these AdapterFlags (its bitmaps stay on the heap).
  void adapter_flags(uint32_t flags)
  {
    DisplayAdapterOps ops{};
    ops.BltBitMap = layer_test::adapter_blit;
    ops.RectFill = adapter_fill, ops.WritePixel = adapter_pixel, ops.Line = adapter_line, ops.Cls = adapter_cls;
    adapter_.reset();
    adapter_.emplace(vm_, ops, ADAPTER_SCALES | flags);
  }
  // The adapter double-buffers: drawing goes to it, not to the base buffer.
  void hardware_double_buffer()
  {
    d_->output.dbuf_active = d_->output.dbuf_hardware = 1;
    d_->output.device.kind = OBJ_BRUSH;
  }
  void autoscaled()
  {
    d_->autoscale = 1;
    d_->scale_width = p_->width * 2;
    d_->scale_height = p_->height * 2;
  }
  // Calls a command with numeric arguments; its result.
  int call(int (*command)(VmState*), std::vector<double> args)
  {
    vm_set_top(vm_, 0);
    for (double a : args) vm_push_number(vm_, a);
    const int result = command(vm_);
    vm_set_top(vm_, 0);
    return result;
  }
  uint32_t base(int x, int y) const { return pixel(d_->base_buffer, x, y); }
  uint32_t work(int x, int y) const { return pixel(d_->work_buffer, x, y); }
};

constexpr uint32_t kPicture = 0x102030;  // the fixture's picture

TEST_F(DrawDisplay, OpaqueDrawingGoesToTheWindowAndTheBaseBuffer)
{
  const uint32_t unshown = work(4, 5);
  ASSERT_EQ(call(cmd_box, {4, 5, 6, 3, 0xFF0000}), 0);
  draw_style_get()->fill_type = FILLNONE;
  ASSERT_EQ(call(cmd_box, {20, 5, 4, 3, 0x00FF00}), 0);
  ASSERT_EQ(call(cmd_line, {-5, 30, 7, 30, 0x0000FF}), 0);
  ASSERT_EQ(call(cmd_plot, {40, 41, 0xFFFFFF}), 0);
  // The frame's edges each stop short of the next corner: no pixel twice.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fill 4,5 6x3 ffff0000", "fill 20,5 3x1 ff00ff00",
                                               "fill 23,5 1x2 ff00ff00", "fill 21,7 3x1 ff00ff00",
                                               "fill 20,6 1x2 ff00ff00", "line 0,30 7,30 ff0000ff",
                                               "pixel 40,41 ffffffff"}));
  EXPECT_EQ(base(4, 5), 0xFF0000u);
  EXPECT_EQ(base(9, 7), 0xFF0000u);
  EXPECT_EQ(base(21, 6), kPicture);
  EXPECT_EQ(base(23, 7), 0x00FF00u);
  EXPECT_EQ(base(0, 30), 0x0000FFu);
  EXPECT_EQ(base(7, 30), 0x0000FFu);
  EXPECT_EQ(base(8, 30), kPicture);
  EXPECT_EQ(base(40, 41), 0xFFFFFFu);
  EXPECT_EQ(work(4, 5), unshown) << "the work buffer is only an autoscaled display's road";
}

TEST_F(DrawDisplay, WithRefreshHeldOnlyTheBaseBufferIsWritten)
{
  d_->refresh_held = 1;
  ASSERT_EQ(call(cmd_box, {4, 5, 6, 3, 0xFF0000}), 0);
  ASSERT_EQ(call(cmd_line, {0, 30, 7, 30, 0x0000FF}), 0);
  ASSERT_EQ(call(cmd_plot, {40, 41, 0xFFFFFF}), 0);
  draw_style_get()->fill_type = FILLGRADIENT;
  ASSERT_EQ(call(cmd_box, {50, 5, 6, 3}), 0);
  EXPECT_EQ(g_calls, std::vector<std::string>{});
  EXPECT_EQ(base(4, 5), 0xFF0000u);
  EXPECT_EQ(base(3, 30), 0x0000FFu);
  EXPECT_EQ(base(40, 41), 0xFFFFFFu);
  EXPECT_NE(base(50, 5), kPicture) << "the gradient is in the base buffer";
  d_->refresh_held = 0;
}

TEST_F(DrawDisplay, AnAutoscaledDisplayDrawsIntoBothBuffersAndPresentsTheWorkBuffer)
{
  autoscaled();
  ASSERT_EQ(call(cmd_box, {4, 5, 6, 3, 0xFF0000}), 0);
  ASSERT_EQ(call(cmd_line, {0, 30, 7, 30, 0x0000FF}), 0);
  ASSERT_EQ(call(cmd_plot, {40, 41, 0xFFFFFF}), 0);
  // Nothing straight into the window: each rectangle is presented from the
  // work buffer, stretched.
  ASSERT_EQ(g_calls.size(), 3u);
  for (const std::string& c : g_calls) EXPECT_EQ(c.rfind("present ", 0), 0u) << c;
  for (const void* from : layer_test::g_presented_from) EXPECT_EQ(from, d_->work_buffer->store);
  for (const BitmapHandle* b : {d_->base_buffer, d_->work_buffer}) {
    EXPECT_EQ(pixel(b, 9, 7), 0xFF0000u);
    EXPECT_EQ(pixel(b, 7, 30), 0x0000FFu);
    EXPECT_EQ(pixel(b, 40, 41), 0xFFFFFFu);
  }
}

TEST_F(DrawDisplay, HardwareDoubleBufferingDrawsThroughTheAdapterOnly)
{
  adapter_flags(ADAPTER_HW_DOUBLE_BUFFER | ADAPTER_INVERTED_ALPHA);
  hardware_double_buffer();
  ASSERT_EQ(call(cmd_cls, {0x80FF8040}), 0);
  ASSERT_EQ(call(cmd_plot, {3, 4, 0x80FF0000}), 0);
  ASSERT_EQ(call(cmd_plot, {5, 4, 0x00FF0000}), 0);
  ASSERT_EQ(call(cmd_box, {4, 5, 6, 3, 0x20FF0000}), 0);
  ASSERT_EQ(call(cmd_line, {0, 30, 7, 30, 0x400000FF}), 0);
  // Cls with the colour's low 24 bits; the rest keep their transparency
  // byte for an adapter that takes it.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"cls 00ff8040", "pixel 3,4 80ff0000", "pixel 5,4 00ff0000",
                                               "fill 4,5 6x3 20ff0000", "line 0,30 7,30 400000ff"}));
  EXPECT_EQ(base(3, 4), kPicture);
  EXPECT_EQ(base(4, 5), kPicture);
  EXPECT_EQ(base(0, 30), kPicture);
}

TEST_F(DrawDisplay, AnAdapterThatTakesTransparencyGetsTheMixOfAPlotWithoutDoubleBuffering)
{
  adapter_flags(ADAPTER_INVERTED_ALPHA);
  ASSERT_EQ(call(cmd_plot, {3, 4, 0x80FFFFFF}), 0);
  ASSERT_EQ(call(cmd_line, {0, 30, 7, 30, 0x800000FF}), 0);
  // The plot is mixed over the base buffer and given opaque; the line
  // keeps its byte for the adapter and is mixed into the base buffer.
  const uint32_t plotted = mix(kPicture, 0xFFFFFF, 127), lined = mix(kPicture, 0x0000FF, 127);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"pixel 3,4 " + hex(plotted), "line 0,30 7,30 800000ff"}));
  EXPECT_EQ(base(3, 4), plotted);
  EXPECT_EQ(base(4, 30), lined);
}

TEST_F(DrawDisplay, WithoutATransparentAdapterTransparentShapesAndLinesTakeThePictureRoad)
{
  ASSERT_EQ(call(cmd_box, {4, 5, 6, 3, 0x80FF0000}), 0);
  ASSERT_EQ(call(cmd_line, {0, 30, 7, 30, 0x800000FF}), 0);
  // Blitted into the base buffer and presented from it.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"present " + rect(4, 5, 6, 3), "present " + rect(0, 30, 8, 1)}));
  EXPECT_NE(base(4, 5), kPicture);
  EXPECT_NE(base(4, 30), kPicture);
}

}  // namespace
