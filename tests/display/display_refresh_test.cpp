// The refresh path of a display over a recording client and a recording
// display adapter (no window): the roads of the central blit (sprites, the
// visible back buffer, layers, scaling, hardware double buffering, clip
// masks and their scratch), the presented rectangles of display_refresh_rect,
// the pace of frames and the queue of video frames.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/mem.h"
#include "core/vm/vm.h"
#include "display/clip_region.h"
#include "display/display_adapter_ops.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_frame_queue.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "platform/loop.h"
#include "platform/window.h"
#include "support/test_display_adapter.h"

namespace {

// One presented rectangle. The source is kept as the address of the bitmap's store, so a test can
// tell by identity whether the base buffer, the work buffer or the source itself reached the
// window.
struct Blit {
  const void* src;  // the store
  int sx, sy, dx, dy, w, h, scaled_w, scaled_h;
};

// The text gives the order of composing, filling and presenting, while g_blits holds the details
// of the presents alone. Both keep growing until cleared, so loops over cases clear them at the
// start of a round.
std::vector<std::string> g_calls;
std::vector<Blit> g_blits;
// The answer of sprite_overlaps for whatever rectangle is asked about: non-zero puts the whole
// display under a sprite.
int g_sprite_hit = 0;
std::vector<BgPicRecord*> g_pictures;

// Number and fill are ignored and the bitmap is not painted. The tests look at the display's
// buffers, which buffers_alloc paints itself.
ErrorCode bgpic_create(VmState*, ObjectRef, int w, int h, const FillStyle*, int, BgPicRecord** out)
{
  auto* p = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1));
  p->cur_bitmap = bitmap_new(w, h, 0, nullptr);
  p->cur_width = p->width = w;
  p->cur_height = p->height = h;
  g_pictures.push_back(p);
  *out = p;
  return ERR_NONE;
}

// The list is emptied last, so no pointer to a freed record stays in it.
void bgpics_free_all(VmState*)
{
  for (BgPicRecord* p : g_pictures) {
    bitmap_free(p->cur_bitmap);
    mem_free(p);
  }
  g_pictures.clear();
}

void bgpic_free(VmState*, BgPicRecord* p)
{
  std::erase(g_pictures, p);
  bitmap_free(p->cur_bitmap);
  mem_free(p);
}

// Both buffers begin opaque black and not as a copy of the picture. A pixel read through pixel()
// is then 0 until the source's green, 0x00FF00, arrives.
ErrorCode buffers_alloc(VmState*, DisplayRecord* d)
{
  const BgPicRecord* p = d->output.bgpic;
  bitmap_free(d->base_buffer);
  bitmap_free(d->work_buffer);
  d->base_buffer = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  d->work_buffer = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  bitmap_fill_rect(d->base_buffer, 0, 0, p->cur_width, p->cur_height, 0xFF000000u);
  bitmap_fill_rect(d->work_buffer, 0, 0, p->cur_width, p->cur_height, 0xFF000000u);
  return ERR_NONE;
}

std::string rect(int x, int y, int w, int h)
{
  return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

// The compositor copies the visible back buffer into the work buffer (mode
// 2 only adds the sprites, of which there are no pixels here).
ErrorCode compose(VmState*, DisplayRecord* d, int x, int y, int w, int h, int mode)
{
  // The mode comes first in the text, so "compose 1 5,6 10x10" is mode 1 over the 10 x 10
  // rectangle at (5, 6).
  g_calls.push_back("compose " + std::to_string(mode) + " " + rect(x, y, w, h));
  if (mode != 2) bitmap_blit(d->base_buffer, x, y, d->work_buffer, x, y, w, h);
  return ERR_NONE;
}

int sprite_overlaps(const BgPicRecord*, int, int, int, int) { return g_sprite_hit; }

// Records the destination in g_calls and the whole blit in g_blits, and reports success. A scaled
// width of 0 marks a present that is not stretched.
int adapter_blit(void* src, void*, AdapterBlit* b, uint32_t, void*)
{
  g_calls.push_back("present " + rect(b->dst_x, b->dst_y, b->width, b->height));
  g_blits.push_back(Blit{src, b->src_x, b->src_y, b->dst_x, b->dst_y, b->width, b->height, b->scaled_width,
                         b->scaled_height});
  return 0;
}

// The colour loses its alpha byte and is written in decimal, so a black bar ends in " 0" whether
// or not it is opaque.
int adapter_fill(void*, int x, int y, int w, int h, uint32_t colour, uint32_t, void*)
{
  g_calls.push_back("fill " + rect(x, y, w, h) + " " + std::to_string(colour & 0xFFFFFF));
  return 0;
}

// No window is opened. The display is marked open by hand and the adapter receives what would be
// drawn, so the blit can be checked without a screen.
class DisplayRefresh : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_init(), ERR_NONE);
    window_layer_install();
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
    DisplayClient& c = display_client();
    saved_ = c;
    c = DisplayClient{};
    c.bgpic_create = bgpic_create;
    c.bgpic_free = bgpic_free;
    c.bgpics_free_all = bgpics_free_all;
    c.buffers_alloc = buffers_alloc;
    c.compose_rect = compose;
    c.sprite_overlaps = sprite_overlaps;
    DisplayAdapterOps ops{};
    ops.BltBitMap = adapter_blit;
    ops.RectFill = adapter_fill;
    // The adapter needs the VM, which does not exist when the fixture is constructed, hence the
    // optional that is filled only here.
    adapter_.emplace(vm_, ops, ADAPTER_SCALES);
    g_calls.clear();
    g_blits.clear();
    g_sprite_hit = 0;
    ASSERT_EQ(display_create(vm_, ObjectRef{1, nullptr}, 0, &d_), ERR_NONE);
    d_->ev.window_state = DISPSTATE_OPEN;  // the adapter draws on it
    display_set_current(d_);
    src_ = bitmap_new(64, 64, 0, nullptr);
    bitmap_fill_rect(src_, 0, 0, 64, 64, 0xFF00FF00u);
  }
  // The displays are freed while the fake client is still installed, so their pictures go back
  // through the fake that made them. The adapter and the displays both use the VM, so it is closed
  // after them.
  void TearDown() override
  {
    bitmap_free(src_);
    adapter_.reset();
    display_free_all(vm_);
    display_client() = saved_;
    // The scratch limit outlives a test. Without this line the 1024 bytes set by a clip test would
    // hold for the tests after it.
    safe_blit_set_scratch_limit(0);
    safe_blit_free_scratch();
    vm_close(vm_);
    platform_shutdown();
  }
  // The source's 10 x 10 rectangle at (2, 3) to (5, 6) of the display.
  ErrorCode blit(int flags, BitmapHandle* dst = nullptr, const ClipRegion* clip = nullptr)
  {
    // Without a destination the target is the display, and its size is that of the picture, 640 x
    // 480. With one, the bitmap's own size is passed.
    const BgPicRecord* p = d_->output.bgpic;
    const int dw = dst ? dst->width : p->cur_width, dh = dst ? dst->height : p->cur_height;
    return safe_blit(vm_, src_, 2, 3, dst, 5, 6, 10, 10, 64, 64, dw, dh, flags, nullptr, nullptr, clip);
  }
  // Drops the alpha byte, so opaque black and cleared memory both read as 0.
  uint32_t pixel(const BitmapHandle* b, int x, int y) { return bitmap_read_pixel(b, x, y, 0) & 0xFFFFFF; }

  VmState* vm_ = nullptr;
  DisplayClient saved_{};
  std::optional<pm_test::ScopedDisplayAdapter> adapter_;
  DisplayRecord* d_ = nullptr;
  BitmapHandle* src_ = nullptr;
};

// Flags 0 put the source between two passes: mode 1 rebuilds the work buffer, the source goes on
// top, and mode 2 adds the sprites over it. With SBLIT_BACK_BUFFER the source goes into the base
// buffer first, and a single pass in mode 0 rebuilds the rectangle from there.
TEST_F(DisplayRefresh, UnderASpriteTheRectangleIsRecomposed)
{
  g_sprite_hit = 1;
  struct Case {
    const char* name;
    int flags;
    std::vector<std::string> calls;
    bool into_base;  // the source went into the visible back buffer
  } cases[] = {
      {"into the work buffer between the sprites", 0,
       {"compose 1 5,6 10x10", "compose 2 5,6 10x10", "present 5,6 10x10"}, false},
      {"into the visible back buffer, then all of it", SBLIT_BACK_BUFFER,
       {"compose 0 5,6 10x10", "present 5,6 10x10"}, true},
      {"recomposed but not presented", SBLIT_NO_PRESENT, {"compose 1 5,6 10x10", "compose 2 5,6 10x10"}, false},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    g_blits.clear();
    // Both buffers are painted black for each row, or the green of an earlier row would pass for
    // this one's result.
    bitmap_fill_rect(d_->base_buffer, 0, 0, 640, 480, 0xFF000000u);
    bitmap_fill_rect(d_->work_buffer, 0, 0, 640, 480, 0xFF000000u);
    EXPECT_EQ(blit(c.flags), ERR_NONE) << c.name;
    EXPECT_EQ(g_calls, c.calls) << c.name;
    EXPECT_EQ(pixel(d_->base_buffer, 5, 6), c.into_base ? 0x00FF00u : 0u) << c.name;
    if (!g_blits.empty()) {
      // Under a sprite the present has to come from the work buffer, since the sprites are
      // composed there and not into the source or the base buffer.
      EXPECT_EQ(g_blits[0].src, d_->work_buffer->store) << c.name;
    }
  }
  // Mode 1 and 2 put the source into the work buffer itself.
  EXPECT_EQ(pixel(d_->work_buffer, 5, 6), 0x00FF00u);
}

// No sprite is in the way here, so flags and layers_on alone decide. A plain back-buffer blit
// writes the base buffer and presents from it. With layers on and SBLIT_LAYERS set, the source is
// not written at all and the rectangle is composed. Flags 0 present the source directly and leave
// the base buffer alone.
TEST_F(DisplayRefresh, TheRoadsOfADisplayBoundBlit)
{
  struct Case {
    const char* name;
    int layers_on, flags;
    std::vector<std::string> calls;
    const char* presented_from;  // "base", "work", "source", or "" (nothing)
    bool into_base;
  } cases[] = {
      {"layers off: into the visible buffer, presented", 0, SBLIT_BACK_BUFFER, {"present 5,6 10x10"}, "base", true},
      {"into the visible buffer whatever the layers", 1, SBLIT_PRESENT, {"present 5,6 10x10"}, "base", true},
      {"layers on: composed, not blitted", 1, SBLIT_BACK_BUFFER | SBLIT_LAYERS,
       {"compose 0 5,6 10x10", "present 5,6 10x10"}, "work", false},
      {"the visible buffer, not presented", 0, SBLIT_BACK_BUFFER | SBLIT_NO_PRESENT, {}, "", true},
      {"straight to the window", 0, 0, {"present 5,6 10x10"}, "source", false},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    g_blits.clear();
    bitmap_fill_rect(d_->base_buffer, 0, 0, 640, 480, 0xFF000000u);
    d_->output.layers_on = c.layers_on;
    EXPECT_EQ(blit(c.flags), ERR_NONE) << c.name;
    EXPECT_EQ(g_calls, c.calls) << c.name;
    EXPECT_EQ(pixel(d_->base_buffer, 5, 6), c.into_base ? 0x00FF00u : 0u) << c.name;
    // One pixel left of the rectangle, to show that the blit did not spill over its edge.
    EXPECT_EQ(pixel(d_->base_buffer, 4, 6), 0u) << c.name;
    const std::string from = c.presented_from;
    if (from.empty()) continue;
    ASSERT_EQ(g_blits.size(), 1u) << c.name;
    // The bitmap is looked up here and not in the table because the table holds only names for it.
    const BitmapHandle* want = from == "base" ? d_->base_buffer : from == "work" ? d_->work_buffer : src_;
    EXPECT_EQ(g_blits[0].src, want->store) << c.name;
    // Back buffers are presented from the rectangle's own place.
    EXPECT_EQ(g_blits[0].sx, from == "source" ? 2 : 5) << c.name;
    EXPECT_EQ(g_blits[0].scaled_w, 0) << c.name;
  }
  d_->output.layers_on = 0;
}

// The picture is 640 x 480 and the scale size 1280 x 960, a factor of two. The buffers stay
// unscaled and the stretch is left to the present, which is given the full scale size.
TEST_F(DisplayRefresh, AScaledDisplayRepeatsIntoTheWorkBufferAndPresentsStretched)
{
  d_->autoscale = 1;
  d_->scale_width = 1280;
  d_->scale_height = 960;
  ASSERT_EQ(blit(SBLIT_BACK_BUFFER), ERR_NONE);
  EXPECT_EQ(pixel(d_->base_buffer, 5, 6), 0x00FF00u);
  EXPECT_EQ(pixel(d_->work_buffer, 5, 6), 0x00FF00u);
  // The first pixel beyond the unscaled rectangle, 5 + 10 and 6 + 10. Had the copy been doubled,
  // it would cover (10, 12) to (30, 32) and this pixel would be green.
  EXPECT_EQ(pixel(d_->work_buffer, 15, 16), 0u);
  ASSERT_EQ(g_blits.size(), 1u);
  EXPECT_EQ(g_blits[0].src, d_->work_buffer->store);
  EXPECT_EQ(g_blits[0].scaled_w, 1280);
  EXPECT_EQ(g_blits[0].scaled_h, 960);
  d_->autoscale = 0;
  d_->scale_width = d_->scale_height = 0;
}

// SBLIT_HW_DBUF counts only while dbuf_hardware is set. The base buffer is then passed over even
// though SBLIT_BACK_BUFFER is given, and the present takes the source's own position 2 and the
// destination 5.
TEST_F(DisplayRefresh, HardwareDoubleBufferingGoesStraightToTheDisplay)
{
  d_->output.dbuf_hardware = 1;
  ASSERT_EQ(blit(SBLIT_HW_DBUF | SBLIT_BACK_BUFFER), ERR_NONE);
  EXPECT_EQ(pixel(d_->base_buffer, 5, 6), 0u);
  ASSERT_EQ(g_blits.size(), 1u);
  EXPECT_EQ(g_blits[0].src, src_->store);
  EXPECT_EQ(g_blits[0].sx, 2);
  EXPECT_EQ(g_blits[0].dx, 5);
  // Without hardware double buffering the flag changes nothing.
  d_->output.dbuf_hardware = 0;
  g_blits.clear();
  ASSERT_EQ(blit(SBLIT_HW_DBUF | SBLIT_BACK_BUFFER), ERR_NONE);
  EXPECT_EQ(pixel(d_->base_buffer, 5, 6), 0x00FF00u);
}

// Both calls succeed without drawing: a null source, and a source rectangle that starts at -1. The
// second is dropped as a whole and not cut to the part inside the bitmap, so even (5, 5) stays
// black.
TEST_F(DisplayRefresh, NothingToDraw)
{
  EXPECT_EQ(safe_blit(vm_, nullptr, 0, 0, nullptr, 0, 0, 10, 10, 10, 10, 640, 480, SBLIT_BACK_BUFFER, nullptr,
                      nullptr, nullptr),
            ERR_NONE);
  EXPECT_EQ(safe_blit(vm_, src_, -1, 0, nullptr, 5, 5, 10, 10, 64, 64, 640, 480, SBLIT_BACK_BUFFER, nullptr, nullptr,
                      nullptr),
            ERR_NONE);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(pixel(d_->base_buffer, 5, 5), 0u);
}

// A clip region with a mask of the target's size: one pixel of every 2 x 2
// block is drawn, nothing outside the box.
class ClipMaskBlit : public DisplayRefresh {
 protected:
  void SetUp() override
  {
    // The base fixture goes first because it starts the platform layer and opens the VM. TearDown
    // runs the other way round: this class frees its bitmaps and then calls the base.
    DisplayRefresh::SetUp();
    big_src_ = bitmap_new(kSize, kSize, 0, nullptr);
    dst_ = bitmap_new(kSize, kSize, 0, nullptr);
    bitmap_fill_rect(big_src_, 0, 0, kSize, kSize, 0xFFFF0000u);
    bitmap_fill_rect(dst_, 0, 0, kSize, kSize, 0xFF000000u);
    mask_ = mask_new(dst_, kSize, kSize, 1, nullptr, 0);
    ASSERT_NE(mask_, nullptr);
    BitmapLock lock{};
    ASSERT_NE(bitmap_lock(mask_, 0, &lock), nullptr);
    auto* bits = static_cast<uint8_t*>(lock.pixels);
    // Mask rows are lock.modulo bytes apart and the leftmost pixel is the highest bit. For x = 10
    // that is byte 1 and 0x80 >> 2 = 0x20.
    for (int y = 0; y < kSize; y += 2)
      for (int x = 0; x < kSize; x += 2) bits[static_cast<size_t>(y) * lock.modulo + x / 8] |= 0x80 >> (x % 8);
    bitmap_unlock(&lock);
    region_ = ClipRegion{};
    // The box runs from 4 up to but not including 1996 on both axes, so a border four pixels wide
    // must stay black.
    region_.x = 4;
    region_.y = 4;
    region_.width = kSize - 8;
    region_.height = kSize - 8;
    region_.mask = mask_;
  }
  void TearDown() override
  {
    plane_free(mask_);
    bitmap_free(big_src_);
    bitmap_free(dst_);
    DisplayRefresh::TearDown();
  }
  // Source and target are the whole bitmaps, so anything left undrawn is the work of the clip
  // region alone.
  ErrorCode draw()
  {
    return safe_blit(vm_, big_src_, 0, 0, dst_, 0, 0, kSize, kSize, kSize, kSize, kSize, kSize, SBLIT_KEEP_PLANES,
                     nullptr, nullptr, &region_);
  }
  // A draw covers four million pixels, which is why its scratch cannot fit in the 1024 bytes that
  // one test allows.
  static constexpr int kSize = 2000;
  BitmapHandle *big_src_ = nullptr, *dst_ = nullptr, *mask_ = nullptr;
  ClipRegion region_{};
};

// With the box starting at (4, 4), that pixel is drawn and (5, 4) is not, while (2, 2) lies
// outside the box and stays black.
TEST_F(ClipMaskBlit, OnlyTheMaskedPixelsOfTheBox)
{
  ASSERT_EQ(draw(), ERR_NONE);
  int wrong = 0;
  for (int y = 0; y < kSize; y++) {
    for (int x = 0; x < kSize; x++) {
      const bool in_box = x >= 4 && y >= 4 && x < kSize - 4 && y < kSize - 4;
      // The mask lies at the region's corner: its bit (x - 4, y - 4).
      const bool on = in_box && (x - 4) % 2 == 0 && (y - 4) % 2 == 0;
      // The counter goes up only on a mismatch. The first five are reported by position and the
      // rest are only counted, so a broken blit does not print millions of lines.
      if (pixel(dst_, x, y) != (on ? 0xFF0000u : 0u) && wrong++ < 5) ADD_FAILURE() << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// When the scratch is refused, the blit fails before touching the target. It does not fall back to
// drawing without the mask.
TEST_F(ClipMaskBlit, WithoutItsScratchNothingIsDrawn)
{
  safe_blit_set_scratch_limit(1024);
  EXPECT_EQ(draw(), ERR_MEM);
  EXPECT_EQ(pixel(dst_, 4, 4), 0u);
  // Ignoring the clip region needs no scratch.
  EXPECT_EQ(safe_blit(vm_, big_src_, 0, 0, dst_, 0, 0, 8, 8, kSize, kSize, kSize, kSize,
                      SBLIT_KEEP_PLANES | SBLIT_IGNORE_CLIP, nullptr, nullptr, &region_),
            ERR_NONE);
  // The corner lies outside the clip box, so red here shows that the region was really ignored.
  // The low limit is still in force during this call.
  EXPECT_EQ(pixel(dst_, 0, 0), 0xFF0000u);
}

// Cutting the left or top edge moves the source by the same amount: a destination x of -5 gives
// width 50 - 5 = 45 and source x 10 + 5 = 15. Cutting the right or bottom edge only shrinks the
// size: 600 + 100 passes 640, so 40 columns remain. At x = -100 a width of 50 never reaches the
// picture, and nothing is presented.
TEST_F(DisplayRefresh, RefreshRectIsCutToThePicture)
{
  struct Case {
    const char* name;
    int x, y, dstx, dsty, w, h;
    int sprite;
    std::vector<std::string> calls;
    int sx, sy;  // where the presented source rectangle starts
  } cases[] = {
      {"inside", 10, 20, 30, 40, 50, 60, 0, {"present 30,40 50x60"}, 10, 20},
      {"left of the picture", 10, 20, -5, 40, 50, 60, 0, {"present 0,40 45x60"}, 15, 20},
      {"above the picture", 10, 20, 30, -30, 50, 60, 0, {"present 30,0 50x30"}, 10, 50},
      {"source past the right edge", 600, 0, 0, 0, 100, 10, 0, {"present 0,0 40x10"}, 600, 0},
      {"destination past the bottom", 0, 0, 0, 470, 10, 100, 0, {"present 0,470 10x10"}, 0, 0},
      {"nothing left", 0, 0, -100, 0, 50, 10, 0, {}, 0, 0},
      {"under a sprite", 10, 20, 10, 20, 5, 5, 1, {"compose 0 10,20 5x5", "present 10,20 5x5"}, 10, 20},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    g_blits.clear();
    g_sprite_hit = c.sprite;
    EXPECT_EQ(display_refresh_rect(vm_, c.x, c.y, d_, c.dstx, c.dsty, c.w, c.h), ERR_NONE) << c.name;
    EXPECT_EQ(g_calls, c.calls) << c.name;
    if (g_blits.empty()) continue;
    EXPECT_EQ(g_blits[0].sx, c.sx) << c.name;
    EXPECT_EQ(g_blits[0].sy, c.sy) << c.name;
    // The base buffer is presented directly unless a sprite is in the way. Then the rectangle is
    // composed first and comes from the work buffer.
    EXPECT_EQ(g_blits[0].src, (c.sprite ? d_->work_buffer : d_->base_buffer)->store) << c.name;
  }
}

// Bar positions are relative to the picture's origin, so the top bar begins at -10 and the bottom
// one at 480 - 10 - 20 = 450. A whole refresh composes even with no sprite in the way, unlike a
// partial one.
TEST_F(DisplayRefresh, WholeRefreshFillsTheBarsFirst)
{
  d_->letterbox_top = 10;
  d_->letterbox_bottom = 20;
  ASSERT_EQ(display_refresh(vm_, d_, 0), ERR_NONE);
  const std::vector<std::string> want = {"fill 0,-10 640x10 0", "fill 0,450 640x20 0", "compose 0 0,0 640x480",
                                         "present 0,0 640x480"};
  EXPECT_EQ(g_calls, want);
  d_->letterbox_top = d_->letterbox_bottom = 0;
}

// The times are seconds and microseconds, and a frame lasts 1000 / limit whole milliseconds. At 30
// fps that is 33, so 10 ms in leaves 23; at 60 fps it is 16, and 10 ms across the change of second
// leaves 6. A clock that ran backwards gives 0 and not a longer wait.
TEST(FramePacing, WhatIsLeftOfTheFrame)
{
  struct Case {
    const char* name;
    TimeValue last, now;
    int limit, want;
  } cases[] = {
      {"10 ms of a 30 fps frame", {5, 0}, {5, 10000}, 30, 23},
      {"the frame is over", {5, 0}, {5, 40000}, 30, 0},
      {"a second later", {5, 0}, {6, 5000}, 30, 0},
      {"10 ms across a second", {5, 995000}, {6, 5000}, 60, 6},
      {"the clock went back", {5, 10000}, {5, 0}, 30, 0},
      {"60 fps, at once", {5, 0}, {5, 0}, 60, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_wait_ms(c.last, c.now, c.limit), c.want) << c.name;
}

// The addresses of the local ints stand for the videos and, further down, for the layers. Their
// values play no part.
TEST_F(DisplayRefresh, QueuedFrames)
{
  // Each call makes a new bitmap and the queue takes it over, so the test frees none of them.
  auto frame = [](uint32_t colour) {
    BitmapHandle* b = bitmap_new(8, 8, 0, nullptr);
    bitmap_fill_rect(b, 0, 0, 8, 8, colour);
    return b;
  };
  int video_a = 0, video_b = 0, video_c = 0;
  // A newer frame of a video replaces its older one; another video's stays.
  ASSERT_EQ(display_queue_frame(d_, &video_a, frame(0xFF0000FFu), 1, 1, 8, 8, nullptr), ERR_NONE);
  ASSERT_EQ(display_queue_frame(d_, &video_b, frame(0xFF00FF00u), 20, 20, 8, 8, nullptr), ERR_NONE);
  ASSERT_EQ(display_queue_frame(d_, &video_a, frame(0xFFFF0000u), 2, 2, 8, 8, nullptr), ERR_NONE);
  // Wholly off the picture: freed without a blit.
  ASSERT_EQ(display_queue_frame(d_, &video_c, frame(0xFFFFFFFFu), 700, 10, 8, 8, nullptr), ERR_NONE);
  ASSERT_EQ(displays_flush_frame_queues(vm_), ERR_NONE);
  // Four frames were queued and two are presented. The replacement kept the place of the frame it
  // replaced, so video_a still comes before video_b, but at its new position 2,2.
  const std::vector<std::string> want = {"present 2,2 8x8", "present 20,20 8x8"};
  EXPECT_EQ(g_calls, want);
  EXPECT_EQ(d_->frame_queue, nullptr);
  // Frames left at the end go with the display.
  ASSERT_EQ(display_queue_frame(d_, &video_a, frame(0xFF0000FFu), 1, 1, 8, 8, nullptr), ERR_NONE);
  // Frames waiting for a layer whose record was made again go to the new
  // record; the others keep theirs.
  int old_layer = 0, new_layer = 0, other_layer = 0;
  ASSERT_EQ(display_queue_frame(d_, &video_b, frame(0xFF0000FFu), 0, 0, 8, 8, &old_layer), ERR_NONE);
  ASSERT_EQ(display_queue_frame(d_, &video_c, frame(0xFF0000FFu), 0, 0, 8, 8, &other_layer), ERR_NONE);
  // At this point the queue holds video_a without a layer, video_b on old_layer and video_c on
  // other_layer. Only the entry whose pointer equals old_layer may change.
  display_frame_queue_retarget(d_, &old_layer, &new_layer);
  std::vector<void*> layers;
  for (const FrameQueueEntry* e = d_->frame_queue; e; e = e->next) layers.push_back(e->layer);
  EXPECT_EQ(layers, (std::vector<void*>{nullptr, &new_layer, &other_layer}));
}

}  // namespace

namespace {

// The playback record of a video under a display adapter: it keeps the
// newest frame of video_a for its sprite-list entry; other videos have none.
int g_video_a = 0;
// Holds the one frame the fake record owns. Frames replaced by a newer one go back to the queue,
// so the last one has to be freed by the test.
BitmapHandle* g_kept = nullptr;
// What is returned is the bitmap the caller has to free. A video without a record gets its own
// frame back. For g_video_a the new frame is kept and the older one returned, which is null the
// first time.
BitmapHandle* keep_frame(void* playback, BitmapHandle* frame, int, int, int, int)
{
  if (playback != &g_video_a) return frame;
  BitmapHandle* older = g_kept;
  g_kept = frame;
  return older;
}

TEST_F(DisplayRefresh, QueuedFramesUnderAnAdapterBecomeThePlaybackRecordsFrame)
{
  // Installed for this test only: TearDown puts the saved client back and the callback goes with
  // it.
  display_client().video_adapter_frame = keep_frame;
  auto frame = [] { return bitmap_new(8, 8, 0, nullptr); };
  int video_b = 0;
  ASSERT_EQ(display_queue_frame(d_, &g_video_a, frame(), 1, 1, 8, 8, nullptr), ERR_NONE);
  ASSERT_EQ(displays_flush_frame_queues(vm_), ERR_NONE);
  BitmapHandle* first = g_kept;
  ASSERT_NE(first, nullptr);
  // The next one takes its place (the older is freed) and is blitted from there.
  ASSERT_EQ(display_queue_frame(d_, &g_video_a, frame(), 3, 3, 8, 8, nullptr), ERR_NONE);
  ASSERT_EQ(display_queue_frame(d_, &video_b, frame(), 20, 20, 8, 8, nullptr), ERR_NONE);
  ASSERT_EQ(displays_flush_frame_queues(vm_), ERR_NONE);
  // The new frame was allocated while the first was still alive, so their addresses are sure to
  // differ. The old pointer is only compared here, since its bitmap is already freed.
  EXPECT_NE(g_kept, first);
  // The record is not cleared between the two flushes, so entry 0 is the first frame, entry 1 its
  // replacement and entry 2 the frame of video_b.
  ASSERT_EQ(g_blits.size(), 3u);
  EXPECT_EQ(g_blits[1].src, g_kept->store);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"present 1,1 8x8", "present 3,3 8x8", "present 20,20 8x8"}));
  // An autoscaled display with a scale size composes the rectangle again.
  g_calls.clear();
  d_->autoscale = 1;
  d_->scale_width = 1280;
  d_->scale_height = 960;
  ASSERT_EQ(display_queue_frame(d_, &g_video_a, frame(), 4, 5, 8, 8, nullptr), ERR_NONE);
  ASSERT_EQ(displays_flush_frame_queues(vm_), ERR_NONE);
  ASSERT_FALSE(g_calls.empty());
  // Only the first call is compared. It shows that the frame's rectangle is composed before
  // anything is presented.
  EXPECT_EQ(g_calls[0], "compose 32 4,5 8x8");
  d_->autoscale = d_->scale_width = d_->scale_height = 0;
  // The kept frame belongs to the fake record and not to the queue, so neither a flush nor
  // TearDown would free it.
  bitmap_free(g_kept);
  g_kept = nullptr;
}

}  // namespace
