// Double buffering on a real display (no window) whose adapter records what
// reaches the window: which rectangles Flip copies and presents (merged,
// apart, a full list), the wait for the frame, the adapter's own double
// buffer, a size change under it (smaller, and larger with the strips the
// base buffer fills), the end into the base buffer, and a Begin that fails
// once its buffers exist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/adapter_double_buffer.h"
#include "display/display_present.h"
#include "display/display_window_life.h"
#include "display/flags.h"
#include "layers/double_buffer.h"
#include "layers/layer_fixture.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_adapter.h"

namespace {

using layer_test::g_calls;
using layer_test::g_presented_from;
using layer_test::rect;

// The top byte is the alpha, and pixel() gives the colour without it, so the checks compare with
// kInk & 0xFFFFFF, that is 0x00FF00.
constexpr uint32_t kInk = 0xFF00FF00u;

// The adapter's operations are plain functions without a pointer to the test, so their log and the
// result they return sit at file scope. SetUp resets both, or one test's calls would show up in
// the next.
std::vector<std::string> g_adapter_calls;
int g_begin_result = 0;

// The adapter's handle of the fixture's display is the display itself.
std::string adapter_call_text(const char* name, void* handle, const PluginTagItem* tags)
{
  // The text is the operation, the display's id and then tag=value for each tag, so a Flip of
  // display 1 with tag 1 set to 0 reads "flip 1 1=0".
  std::string line = std::string(name) + " " + std::to_string(static_cast<DisplayRecord*>(handle)->header.ref.id);
  // The list ends at tag 0, and a null list adds nothing, as in "begin 1".
  for (const PluginTagItem* t = tags; t && t->tag; t++)
    line += " " + std::to_string(t->tag) + "=" + std::to_string(t->value);
  return line;
}
int adapter_begin(void* handle, const PluginTagItem* tags)
{
  // Logged before the result is returned, so a Begin that is made to fail still leaves its entry.
  g_adapter_calls.push_back(adapter_call_text("begin", handle, tags));
  return g_begin_result;
}
int adapter_end(void* handle, const PluginTagItem* tags)
{
  g_adapter_calls.push_back(adapter_call_text("end", handle, tags));
  return 0;
}
int adapter_flip(void* handle, const PluginTagItem* tags)
{
  g_adapter_calls.push_back(adapter_call_text("flip", handle, tags));
  return 0;
}

class DoubleBuffer : public layer_test::LayerTest {
 protected:
  void SetUp() override
  {
    LayerTest::SetUp();
    // Puts the double buffer's functions into the display client, through which the test of the
    // grown picture reaches double_buffer_realloc.
    double_buffer_client_install(&display_client());
    d_->output.layers_on = 0;
    g_adapter_calls.clear();
    g_begin_result = 0;
  }
  void TearDown() override
  {
    // hardware_adapter() points the handle at the display itself, so it is taken out before the
    // base class tears the display down.
    d_->ev.handle = nullptr;
    LayerTest::TearDown();
  }
  const OutputState& out() const { return d_->output; }
  // Begins, and flips once: the first Flip shows the whole double buffer.
  void begin_flipped()
  {
    // An ASSERT in a helper leaves only the helper: the test's body goes on after a failure here.
    ASSERT_EQ(begin_double_buffer(vm_, 0), ERR_NONE);
    ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
    // Drops the present of that first Flip, so that calls() afterwards holds only what the test
    // itself causes.
    clear();
  }
  // Draws into the back buffer as a drawing command does: pixels and the record.
  void draw(int x, int y, int w, int h)
  {
    bitmap_fill_rect(out().dbuf_back, x, y, w, h, kInk);
    // Flip copies by this record and not by comparing pixels. A test that wants an unrecorded
    // change fills dbuf_back directly.
    add_display_dirty_rect(x, y, w, h);
  }
  static std::string presents(std::initializer_list<const char*> rects)
  {
    // Builds the same form as calls(), each entry closed by a semicolon: "0,0 20x10" becomes
    // "present 0,0 20x10;". An empty list gives the empty string, which stands for no call at all.
    std::string s;
    for (const char* r : rects) s += std::string("present ") + r + ";";
    return s;
  }
  static std::string calls()
  {
    std::string s;
    for (const std::string& c : g_calls) s += c + ";";
    return s;
  }
  // An adapter that double-buffers (AdapterFlags 0x40).
  void hardware_adapter()
  {
    // Value-initialised, so the operations that are not set below are null.
    DisplayAdapterOps ops{};
    ops.BltBitMap = layer_test::adapter_blit;
    ops.BeginDoubleBuffer = adapter_begin, ops.EndDoubleBuffer = adapter_end, ops.Flip = adapter_flip;
    adapter_.reset();
    adapter_.emplace(vm_, ops, ADAPTER_SCALES | ADAPTER_HW_DOUBLE_BUFFER);
    // adapter_call_text casts the handle back to a DisplayRecord to read its id, so it must be the
    // display and nothing else.
    d_->ev.handle = d_;
  }
};

TEST_F(DoubleBuffer, BeginDrawsIntoABlackBackOfThePicturesSize)
{
  ASSERT_EQ(begin_double_buffer(vm_, 1), ERR_NONE);
  const OutputState& o = out();
  ASSERT_NE(o.dbuf_front, nullptr);
  ASSERT_NE(o.dbuf_back, nullptr);
  // Packs both sizes into one number, 640 * 1000 + 480 = 640480, which is unambiguous while the
  // height stays below 1000.
  EXPECT_EQ(o.dbuf_back->width * 1000 + o.dbuf_back->height, 640480);
  EXPECT_EQ(pixel(o.dbuf_front, 639, 479), 0u);
  EXPECT_EQ(pixel(o.dbuf_back, 0, 0), 0u);
  EXPECT_EQ(o.current_bgpic, o.dbuf_bgpic);
  EXPECT_EQ(o.dbuf_bgpic->proxy_kind, OBJ_BRUSH);
  // The picture is referred to by its pointer with id 0, not by a number.
  EXPECT_TRUE(object_ref_equal(o.dbuf_bgpic->header.ref, ObjectRef{0, o.dbuf_bgpic}));
  EXPECT_EQ(o.device.kind, OBJ_BRUSH);
  EXPECT_EQ(o.device.target_bitmap, o.dbuf_back);
  // Hardware was asked for with the argument 1, but this adapter lacks the double buffer flag, so
  // Begin falls back to the two software buffers.
  EXPECT_EQ(o.dbuf_hardware, 0);
  EXPECT_EQ(o.dbuf_hardware_brushes, 0) << "the adapter makes no video bitmaps";
  EXPECT_TRUE(g_calls.empty()) << "nothing is shown until Flip";
  EXPECT_EQ(begin_double_buffer(vm_, 0), ERR_ENDDOUBLEBUFFER);
}

TEST_F(DoubleBuffer, FlipCopiesAndPresentsTheMergedRectangles)
{
  struct Case {
    std::vector<LayerRect> drawn;
    std::string shown;
  };
  // Rectangles that touch at x = 10 become one 20x10, while a gap of one pixel (10 to 11) keeps
  // two. The same rectangle twice is shown once. -5,470 20x20 is cut to 0,470 15x10, and one
  // starting at x = 700 lies outside the 640 columns and shows nothing.
  const std::vector<Case> cases = {
      {{{0, 0, 10, 10}, {10, 0, 10, 10}}, presents({"0,0 20x10"})},
      {{{0, 0, 10, 10}, {11, 0, 9, 10}}, presents({"0,0 10x10", "11,0 9x10"})},
      {{{5, 5, 3, 3}, {5, 5, 3, 3}}, presents({"5,5 3x3"})},
      {{{-5, 470, 20, 20}}, presents({"0,470 15x10"})},
      {{{700, 0, 10, 10}}, ""},
      {{}, ""},
  };
  begin_flipped();
  for (const Case& c : cases) {
    // Both buffers go back to black for each case, past the record, so that ink from an earlier
    // case cannot satisfy the checks below.
    bitmap_fill_rect(out().dbuf_front, 0, 0, 640, 480, 0xFF000000u);
    bitmap_fill_rect(out().dbuf_back, 0, 0, 640, 480, 0xFF000000u);
    for (const LayerRect& r : c.drawn) draw(r.x, r.y, r.width, r.height);
    bitmap_fill_rect(out().dbuf_back, 30, 30, 1, 1, kInk);  // drawn unrecorded: not copied
    // Clears the recorded window calls only; the dirty rectangles just drawn stay for the Flip.
    clear();
    ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
    EXPECT_EQ(calls(), c.shown);
    for (const void* from : g_presented_from) EXPECT_EQ(from, out().dbuf_front->store);
    for (const LayerRect& r : c.drawn) {
      const LayerRect in = rect_clip_to(640, 480, r);
      // The rectangle at x = 700 is empty once clipped and has no pixel to read.
      if (!in.empty()) {
        EXPECT_EQ(pixel(out().dbuf_front, in.x, in.y), kInk & 0xFFFFFFu);
      }
    }
    EXPECT_EQ(pixel(out().dbuf_front, 30, 30), 0u);
    EXPECT_EQ(out().dbuf_dirty->count, 0);
  }
}

TEST_F(DoubleBuffer, AFullListCopiesAndPresentsTheWholeFrame)
{
  begin_flipped();
  // Squares of 8 on a grid of 16 never touch, so none merge and all 1025 count against the list.
  // The last, i = 1024, is at column 24 and row 25, which is 384,400 and still inside the frame.
  for (int i = 0; i < 1025; i++) draw((i % 40) * 16, (i / 40) * 16, 8, 8);
  EXPECT_TRUE(out().dbuf_dirty->whole);
  bitmap_fill_rect(out().dbuf_back, 630, 470, 1, 1, kInk);  // unrecorded, but the whole frame goes
  ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
  EXPECT_EQ(calls(), presents({"0,0 640x480"}));
  EXPECT_EQ(pixel(out().dbuf_front, 630, 470), kInk & 0xFFFFFFu);
  EXPECT_FALSE(out().dbuf_dirty->whole);
}

TEST_F(DoubleBuffer, TheFirstFlipShowsTheWholeDoubleBuffer)
{
  ASSERT_EQ(begin_double_buffer(vm_, 0), ERR_NONE);
  draw(1, 2, 3, 4);
  ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
  EXPECT_EQ(calls(), presents({"0,0 640x480"}));
}

TEST_F(DoubleBuffer, VsyncWaitsForTheFrameOnce)
{
  begin_flipped();
  // Zero serves as the mark for "no wait yet": a Flip that waits for the frame stores a time here.
  d_->last_frame_time = TimeValue{};
  ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
  EXPECT_EQ(d_->last_frame_time.seconds, 0) << "no wait";
  ASSERT_EQ(double_buffer_flip(vm_, 1), ERR_NONE);
  EXPECT_NE(d_->last_frame_time.seconds, 0) << "the frame wait ran";
}

TEST_F(DoubleBuffer, AnAutoscaledDisplayShowsTheBackStretchedAndKeepsTheFront)
{
  d_->autoscale = 1;
  d_->scale_width = 1280, d_->scale_height = 960;
  begin_flipped();
  draw(10, 10, 5, 5);
  ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
  // A 5x5 drawing presents the whole frame here, where an unscaled display would present just the
  // 5x5.
  EXPECT_EQ(calls(), presents({"0,0 640x480"}));
  ASSERT_EQ(g_presented_from.size(), 1u);
  EXPECT_EQ(g_presented_from[0], out().dbuf_back->store);
  EXPECT_EQ(pixel(out().dbuf_front, 10, 10), kInk & 0xFFFFFFu) << "snapshots read the front";
}

TEST_F(DoubleBuffer, EndPutsTheBackIntoTheBaseBufferAndGivesTheOutputBack)
{
  begin_flipped();
  draw(100, 100, 4, 4);  // never flipped: the base buffer takes it all the same
  ASSERT_EQ(end_double_buffer(vm_, d_), ERR_NONE);
  EXPECT_EQ(pixel(d_->base_buffer, 101, 101), kInk & 0xFFFFFFu);
  // Black where nothing was drawn: the whole back buffer is copied, not only its dirty rectangles.
  EXPECT_EQ(pixel(d_->base_buffer, 300, 300), 0u);
  const OutputState& o = out();
  EXPECT_EQ(o.dbuf_front, nullptr);
  EXPECT_EQ(o.dbuf_back, nullptr);
  EXPECT_EQ(o.current_bgpic, o.bgpic);
  EXPECT_EQ(o.device.kind, OBJ_DISPLAY);
  EXPECT_EQ(o.device.target_bitmap, nullptr);
  EXPECT_EQ(o.dbuf_active, 0);
  EXPECT_TRUE(g_calls.empty()) << "the window keeps the last Flip";
  EXPECT_EQ(end_double_buffer(vm_, d_), ERR_NODOUBLEBUFFER);
  EXPECT_EQ(double_buffer_flip(vm_, 1), ERR_NODOUBLEBUFFER);
}

TEST_F(DoubleBuffer, TheAdapterDoubleBuffersWhenAskedAndOffered)
{
  hardware_adapter();
  ASSERT_EQ(begin_double_buffer(vm_, 1), ERR_NONE);
  // A reference, so the checks after End and after the second Begin read the display's current
  // state.
  const OutputState& o = out();
  EXPECT_EQ(o.dbuf_hardware, 1);
  EXPECT_EQ(o.dbuf_hardware_brushes, 1);
  EXPECT_EQ(o.dbuf_front, nullptr);
  EXPECT_EQ(o.device.target_bitmap, nullptr);
  EXPECT_EQ(o.device.kind, OBJ_BRUSH);
  add_display_dirty_rect(0, 0, 5, 5);
  EXPECT_EQ(o.dbuf_dirty->count, 0) << "the adapter keeps its own";
  ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
  ASSERT_EQ(double_buffer_flip(vm_, 1), ERR_NONE);
  double_buffer_present(d_, 1, 0);
  EXPECT_TRUE(g_calls.empty()) << "the adapter shows its own buffer";
  ASSERT_EQ(end_double_buffer(vm_, d_), ERR_NONE);
  // Flip hands its wait argument to the adapter as the value of tag 1, hence 1=0 and then 1=1.
  EXPECT_EQ(g_adapter_calls, (std::vector<std::string>{"begin 1", "flip 1 1=0", "flip 1 1=1", "end 1"}));
  EXPECT_EQ(o.dbuf_hardware, 0);

  // Not asked for: software, even with the adapter.
  g_adapter_calls.clear();
  ASSERT_EQ(begin_double_buffer(vm_, 0), ERR_NONE);
  EXPECT_EQ(o.dbuf_hardware, 0);
  EXPECT_NE(o.dbuf_back, nullptr);
  ASSERT_EQ(end_double_buffer(vm_, d_), ERR_NONE);
  EXPECT_TRUE(g_adapter_calls.empty());
}

TEST_F(DoubleBuffer, TheAdaptersRefusalsAndItsCode)
{
  hardware_adapter();
  int hook = 0;
  // The address of a local int, there only to make hooks non-null. It has to be taken out again
  // before anything uses it as a DisplayHook.
  d_->hooks = reinterpret_cast<DisplayHook*>(&hook);
  EXPECT_EQ(begin_double_buffer(vm_, 1), ERR_SATELLITE);
  d_->hooks = nullptr;
  d_->ev.window_state = DISPSTATE_CLOSED;
  EXPECT_EQ(begin_double_buffer(vm_, 1), ERR_CLOSEDDISPLAY);
  d_->ev.window_state = DISPSTATE_OPEN;
  g_begin_result = ERR_MEM;
  EXPECT_EQ(begin_double_buffer(vm_, 1), ERR_MEM);
  EXPECT_EQ(out().dbuf_active, 0);
  EXPECT_EQ(out().device.kind, OBJ_DISPLAY);
  // One entry for three attempts: the first two are refused before the adapter is called, and the
  // failed begin is not followed by an end.
  EXPECT_EQ(g_adapter_calls, (std::vector<std::string>{"begin 1"}));
}

TEST_F(DoubleBuffer, AWindowThatClosesToOpenAgainEndsTheAdaptersDoubleBuffer)
{
  hardware_adapter();
  ASSERT_EQ(begin_double_buffer(vm_, 1), ERR_NONE);
  ASSERT_EQ(display_close_window(vm_, d_, nullptr, DCLOSE_REOPENS), ERR_NONE);
  EXPECT_EQ(g_adapter_calls, (std::vector<std::string>{"begin 1", "end 1"}));
  EXPECT_TRUE(adapter_double_buffers(out())) << "it begins again with the window";
  d_->output.dbuf_hardware = 0;  // the fixture's display has no window to open again
}

TEST_F(DoubleBuffer, ASmallerFrontTakesOnlyWhatFitsIt)
{
  begin_flipped();
  ASSERT_EQ(double_buffer_realloc(d_, 320, 240), ERR_NONE);
  ASSERT_EQ(out().dbuf_front->width * 1000 + out().dbuf_front->height, 320240);
  draw(300, 200, 100, 100);
  draw(500, 10, 10, 10);
  ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
  // 300,200 100x100 is cut to the 320x240 front, leaving 20x40, and the rectangle at x = 500 lies
  // wholly outside it.
  EXPECT_EQ(calls(), presents({"300,200 20x40"}));
  EXPECT_EQ(pixel(out().dbuf_front, 319, 239), kInk & 0xFFFFFFu);
  // The heights cycle through 1, 2 and 3, so no rectangle equals the one before it, and 1025 of
  // them fill the list.
  for (int i = 0; i < 1025; i++) draw(0, 0, 1, 1 + i % 3);
  ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);  // the whole copy, cut to the front
  ASSERT_EQ(end_double_buffer(vm_, d_), ERR_NONE);
}

TEST_F(DoubleBuffer, APictureGrownPastTheDoubleBufferShowsTheBaseBufferBeyondIt)
{
  begin_flipped();
  ASSERT_EQ(bgpic_resize_for_display(vm_, p_, 800, 600, 0), ERR_NONE);
  ASSERT_EQ(display_client().double_buffer_realloc(vm_, d_), ERR_NONE);
  ASSERT_EQ(d_->base_buffer->width * 1000 + d_->base_buffer->height, 800600);
  ASSERT_EQ(out().dbuf_front->width * 1000 + out().dbuf_front->height, 800600);
  clear();
  ASSERT_EQ(display_refresh(vm_, d_, 0), ERR_NONE);
  // The back still has 640x480, so the front supplies that part and the base buffer two strips:
  // 800 - 640 = 160 columns at the right over the full height, and 600 - 480 = 120 rows at the
  // bottom over the full width. The strips overlap in the corner.
  EXPECT_EQ(calls(), presents({"0,0 640x480", "640,0 160x600", "0,480 800x120"}));
  ASSERT_EQ(g_presented_from.size(), 3u);
  EXPECT_EQ(g_presented_from[0], out().dbuf_front->store);
  EXPECT_EQ(g_presented_from[1], d_->base_buffer->store);
  EXPECT_EQ(g_presented_from[2], d_->base_buffer->store);
  // A full list alone shows the double buffer's part.
  for (int i = 0; i < 1025; i++) draw(0, 0, 1, 1 + i % 3);
  clear();
  ASSERT_EQ(double_buffer_flip(vm_, 0), ERR_NONE);
  EXPECT_EQ(calls(), presents({"0,0 640x480"}));
  ASSERT_EQ(end_double_buffer(vm_, d_), ERR_NONE);
}

TEST_F(DoubleBuffer, ABeginThatFailsAfterItsBuffersKeepsNothing)
{
  dirty_rects_set_capacity_limit(1);  // the list cannot be made
  EXPECT_EQ(begin_double_buffer(vm_, 0), ERR_MEM);
  const OutputState& o = out();
  EXPECT_EQ(o.dbuf_front, nullptr);
  EXPECT_EQ(o.dbuf_back, nullptr);
  EXPECT_EQ(o.dbuf_active, 0);
  EXPECT_EQ(o.current_bgpic, o.bgpic);
  EXPECT_EQ(double_buffer_flip(vm_, 0), ERR_NODOUBLEBUFFER);
  // The limit is not part of the fixture and must be put back, or later lists would fail too. The
  // Begin after it shows that the failed one left nothing that blocks a new one.
  dirty_rects_set_capacity_limit(0);
  EXPECT_EQ(begin_double_buffer(vm_, 0), ERR_NONE);
}

TEST_F(DoubleBuffer, ASelectionPausesItAndItsEndResumesIt)
{
  brush(5, 8, 8, 0x0000FF);
  begin_flipped();
  ASSERT_EQ(select_output(vm_, OBJ_BRUSH, ObjectRef{5, nullptr}, OBJ_BRUSH, 0, SELMODE_NORMAL, 0), ERR_NONE);
  EXPECT_EQ(out().dbuf_suspended, 1);
  EXPECT_EQ(out().dbuf_active, 0);
  // The device is the brush now, so this must not enter the paused double buffer's list.
  add_display_dirty_rect(0, 0, 4, 4);
  EXPECT_EQ(out().dbuf_dirty->count, 0) << "drawing into the brush is not the double buffer's";
  EXPECT_EQ(double_buffer_flip(vm_, 0), ERR_NODOUBLEBUFFER);
  // EndDoubleBuffer ends the selection first.
  ASSERT_EQ(end_double_buffer(vm_, d_), ERR_NONE);
  EXPECT_EQ(out().dbuf_suspended, 0);
  EXPECT_EQ(out().device.kind, OBJ_DISPLAY);
  EXPECT_EQ(out().current_bgpic, out().bgpic);
}

}  // namespace
