// Brush commands over bitmaps the display adapter keeps in a 3-byte pixel
// format, which the flood fill and colour replacement kernels cannot walk:
// they fail with ERR_PIXELFORMAT and leave the pixels as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "layers/brush_library.h"
#include "layers/brush_store.h"
#include "layers/script_run.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/support/fake_adapter.h"

namespace {

class AdapterBrushCommands : public ::testing::Test {
 protected:
  void SetUp() override
  {
    s = vm_open();
    ASSERT_NE(s, nullptr);
    vm_push_value(s, VM_GLOBALS_INDEX);
    ASSERT_EQ(brush_library_open(s), ERR_NONE);
    vm_set_top(s, 0);
  }
  void TearDown() override
  {
    brush_library_free(s);
    vm_close(s);
    library_registry_free();
  }
  int run(const std::string& source) { return pm_test::run_script(s, source); }
  VmState* s = nullptr;
};

TEST_F(AdapterBrushCommands, ThreeBytePixelsRefuseFloodFillAndReplaceColors)
{
  pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0, PIXFMT_RGB24);
  ASSERT_EQ(run("CreateBrush(1, 4, 3)\nWriteBrushPixel(1, 1, 1, 0x123456)"), 0);
  BrushRecord* b = nullptr;
  ASSERT_EQ(brush_find(s, ObjectRef{1, nullptr}, &b, 0), ERR_NONE);
  ASSERT_EQ(bitmap_read_pixel(b->bitmap, 1, 1, 0), 0x123456u);
  EXPECT_EQ(run("FloodFill(1, 1, 1, 0, 0xFF)"), ERR_PIXELFORMAT);
  EXPECT_EQ(run("ReplaceColors(1, {0x123456, 0xFF})"), ERR_PIXELFORMAT);
  EXPECT_EQ(bitmap_read_pixel(b->bitmap, 1, 1, 0), 0x123456u);
  EXPECT_EQ(fake.locks_open, 0);
  // The same commands on the same bitmap otherwise work: single pixels do.
  EXPECT_EQ(run("WriteBrushPixel(1, 0, 0, 0xABCDEF)\nif ReadBrushPixel(1, 0, 0) ~= 0xABCDEF then End(7) end"), 0);
  brush_free_all(s);  // while the adapter that holds the stores is there
}

}  // namespace
