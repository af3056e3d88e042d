// The display modes over a screen table that fakes two 1280 x 1024 monitors
// side by side (the second at 1280, 0) with four modes each, and SDL's dummy
// windows: scripts of the display library switch displays between windowed
// and full screen on either monitor, and the table records each mode call.
// Also the screen sizes a full-screen display asks for, the scaled
// full-screen rule, SetDisplayAttributes beside a video thread, and a
// desktop display whose screen cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/error/error.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_frame_queue.h"
#include "display/display_library.h"
#include "display/display_list.h"
#include "display/display_mode_switch.h"
#include "display/display_record.h"
#include "display/display_backfill.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "platform/console.h"
#include "platform/loop.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "support/chunk_input.h"
#include "support/temp_path.h"
#include "tlc.h"

namespace {

// ---- The screen: two monitors in a row -------------------------------------------------

const ScreenMode kModes[] = {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {1280, 1024, 32}};

// The chosen sizes are live state, not just a record: fake_monitors derives what the library sees
// from them. SetUp assigns a fresh value, so no mode or recorded call carries over into the next
// test.
struct FakeScreen {
  std::vector<std::string> calls;  // "set M W H", "restore M" (0-based monitors)
  ModeSize chosen[2]{};            // {0, 0}: the desktop's mode
  bool grab_fails = false;
} g_screen;

// Writes at most capacity areas and returns how many it wrote. The origins do not move with the
// modes: after "set 0 640 480" the first monitor is 640 wide, while the second still begins at
// 1280.
int fake_monitors(MonitorArea* out, int capacity)
{
  int n = 0;
  for (int i = 0; i < 2 && n < capacity; i++, n++) {
    const bool mode = g_screen.chosen[i].width > 0;
    out[n] = {1280 * i, 0, mode ? g_screen.chosen[i].width : 1280, mode ? g_screen.chosen[i].height : 1024};
  }
  return n;
}

// A null buffer asks for the count alone, which is 4. Since the four sizes in the table all
// differ, that count fits what a second call with a buffer writes. A monitor other than 0 or 1 has
// no modes.
int fake_modes(int monitor, ModeSize* out, int capacity)
{
  if (monitor < 0 || monitor > 1) return 0;
  if (!out) return static_cast<int>(std::size(kModes));
  return mode_sizes_unique(kModes, static_cast<int>(std::size(kModes)), out, capacity);
}

// The request is recorded before anything is checked, so a refused one shows up in the calls as
// well. The chosen size changes only on success, which keeps the earlier mode in force after a
// failure.
ErrorCode fake_set(int monitor, int w, int h, int depth)
{
  g_screen.calls.push_back("set " + std::to_string(monitor) + " " + std::to_string(w) + " " + std::to_string(h));
  if (monitor < 0 || monitor > 1) return ERR_FINDMONITOR;
  // A depth of 0 is taken as 32, the only depth in the table. A negative index means no mode fits,
  // which is how a request for 2000 x 2000 ends.
  int best = mode_choose_best(kModes, static_cast<int>(std::size(kModes)), w, h, depth ? depth : 32);
  if (best < 0) return ERR_SCREEN;
  g_screen.chosen[monitor] = {kModes[best].width, kModes[best].height};
  return ERR_NONE;
}

// The emptied size has width 0, which fake_monitors reads as the desktop's 1280 x 1024.
ErrorCode fake_restore(int monitor)
{
  g_screen.calls.push_back("restore " + std::to_string(monitor));
  if (monitor < 0 || monitor > 1) return ERR_FINDMONITOR;
  g_screen.chosen[monitor] = {};
  return ERR_NONE;
}

// Monitor and position are ignored, so whatever area is read comes back in the one colour
// 0x336699. The block comes from mem_alloc and is handed to the caller. The width is widened to
// size_t first, which keeps the product out of int arithmetic.
uint32_t* fake_grab(int, int, int w, int h)
{
  if (g_screen.grab_fails) return nullptr;
  auto* pixels = static_cast<uint32_t*>(mem_alloc(static_cast<size_t>(w) * h * 4, 0));
  std::fill(pixels, pixels + static_cast<size_t>(w) * h, 0x336699u);
  return pixels;
}

// ---- The layer system: pictures of plain bitmaps -----------------------------------------

std::vector<BgPicRecord*> g_pictures;
// While this is not ERR_NONE, bgpic_create returns it before allocating, so a failed creation
// leaves nothing in g_pictures.
ErrorCode g_bgpic_failure = ERR_NONE;
// Called when a picture is asked for (the backfill's during a switch).
std::function<void()> g_on_bgpic;
// Called while SetDisplayAttributes makes the display's buffers again.
std::function<void(DisplayRecord*)> g_during_buffers;

// The hook runs ahead of the failure check. A test can therefore look at the displays in the
// middle of a switch that is about to fail.
ErrorCode bgpic_create(VmState*, ObjectRef ref, int w, int h, const FillStyle* fill, int, BgPicRecord** out)
{
  if (g_on_bgpic) g_on_bgpic();
  if (g_bgpic_failure) return g_bgpic_failure;
  auto* p = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1));
  p->header.type = OBJ_BGPIC;
  // A request that carries a handle gets the record's own address as its handle, so bgpic_find can
  // find the picture by it later. A request by number keeps its number.
  p->header.ref = ref.handle ? ObjectRef{0, p} : ref;
  p->cur_bitmap = bitmap_new(w, h, 0, nullptr);
  // With a FILLCOLOR fill, form_flags holds the colour. Any other fill type leaves the picture
  // black.
  bitmap_fill_rect(p->cur_bitmap, 0, 0, w, h, fill->fill_type == FILLCOLOR ? fill->form_flags : 0);
  p->cur_width = p->width = w;
  p->cur_height = p->height = h;
  p->fill = *fill;
  g_pictures.push_back(p);
  *out = p;
  return ERR_NONE;
}

// The first match wins, and out is left untouched when nothing matches.
ErrorCode bgpic_find(VmState*, ObjectRef ref, BgPicRecord** out)
{
  for (BgPicRecord* p : g_pictures)
    if (object_ref_equal(p->header.ref, ref)) return *out = p, ERR_NONE;
  return ERR_FINDBGPIC;
}

// The picture must still be in g_pictures, because the iterator from find goes straight to erase
// and end() is not allowed there. Freeing the same record twice breaks that rule.
void bgpic_free(VmState*, BgPicRecord* p)
{
  g_pictures.erase(std::find(g_pictures.begin(), g_pictures.end(), p));
  bitmap_free(p->cur_bitmap);
  mem_free(p);
}

// The loop ends because bgpic_free takes the record out of the list. Working from the back means
// the erase moves no other entries.
void bgpics_free_all(VmState* vm)
{
  while (!g_pictures.empty()) bgpic_free(vm, g_pictures.back());
}

// The old pixels are not scaled. The bitmap is replaced and painted again with the colour kept
// from creation. The display's two buffers keep their old size until buffers_alloc runs.
ErrorCode bgpic_resize(VmState*, DisplayRecord* d, int w, int h, int)
{
  BgPicRecord* p = d->output.bgpic;
  bitmap_free(p->cur_bitmap);
  p->cur_bitmap = bitmap_new(w, h, 0, nullptr);
  bitmap_fill_rect(p->cur_bitmap, 0, 0, w, h, p->fill.form_flags);
  p->cur_width = p->width = w;
  p->cur_height = p->height = h;
  return ERR_NONE;
}

// The size comes from the picture, not from the display, so a resize has to change the picture
// first. The base buffer starts as a copy of the picture, while the work buffer gets its pixels
// from compose. The hook comes last, when both new buffers are in place.
ErrorCode buffers_alloc(VmState*, DisplayRecord* d)
{
  const BgPicRecord* p = d->output.bgpic;
  bitmap_free(d->base_buffer);
  bitmap_free(d->work_buffer);
  d->base_buffer = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  d->work_buffer = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  bitmap_blit(p->cur_bitmap, 0, 0, d->base_buffer, 0, 0, p->cur_width, p->cur_height);
  if (g_during_buffers) g_during_buffers(d);
  return ERR_NONE;
}

// With no layers or sprites here, composing is a copy from the base buffer to the same place in
// the work buffer, whatever the mode.
ErrorCode compose(VmState*, DisplayRecord* d, int x, int y, int w, int h, int)
{
  bitmap_blit(d->base_buffer, x, y, d->work_buffer, x, y, w, h);
  return ERR_NONE;
}

// The tests drive the library through scripts and then read the display records and the recorded
// calls. Two process-wide tables, the screen operations and the display client, are replaced for
// the length of a test.
class DisplayModes : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_init(), ERR_NONE);
    window_layer_install();
    console_set_quiet(1);
    // The fakes go in before display 1 is created and opened, so its monitor is looked up in the
    // fake table and not on the real screen.
    screen_ops() = ScreenOps{fake_monitors, fake_modes, fake_set, fake_restore, fake_grab};
    g_screen = FakeScreen{};
    g_bgpic_failure = ERR_NONE;
    g_during_buffers = nullptr;
    g_on_bgpic = nullptr;
    // The copy has to be taken before the reference below overwrites the table, since TearDown
    // puts this copy back.
    saved_ = display_client();
    DisplayClient& c = display_client();
    c = DisplayClient{};
    c.bgpic_create = bgpic_create;
    c.bgpic_find = bgpic_find;
    c.bgpic_free = bgpic_free;
    c.bgpics_free_all = bgpics_free_all;
    c.bgpic_resize = bgpic_resize;
    c.buffers_alloc = buffers_alloc;
    c.compose_rect = compose;
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
    vm_push_value(vm_, VM_GLOBALS_INDEX);
    ASSERT_EQ(display_library_open(vm_), ERR_NONE);
    vm_set_top(vm_, 0);
    // Display 1 as start-up leaves it: open and current.
    DisplayRecord* d = nullptr;
    ASSERT_EQ(display_create(vm_, ObjectRef{1, nullptr}, 0, &d), ERR_NONE);
    display_set_current(d);
    ASSERT_EQ(display_open_window(vm_, d, 0), ERR_NONE);
  }
  // The order matters. The library is freed while the VM is open and the fake client is installed,
  // so pictures made by the fake bgpic_create are released by its counterpart. Only then do the VM
  // and the two tables go.
  void TearDown() override
  {
    display_library_free(vm_);
    vm_close(vm_);
    library_registry_free();
    display_client() = saved_;
    screen_ops_reset();
    console_set_quiet(0);
    platform_shutdown();
  }
  // The code a script fails with, 0 when it ends.
  int run(const std::string& source)
  {
    std::vector<uint8_t> chunk;
    std::string error;
    // A script that does not compile fails the test with the compiler's message. The -1 keeps a
    // typing mistake apart from the error code a test waits for.
    if (!tlc_compile_chunk(source, "t.tl", chunk, error)) {
      ADD_FAILURE() << error;
      return -1;
    }
    // Some tests run more scripts after one that failed. Clearing the flag here keeps a value left
    // by an earlier run out of this one.
    err_set_stop_flag(0);
    pm_test::ChunkInput in{chunk};
    int code = vm_load(vm_, pm_test::read_once, &in, "t.tl");
    // The chunk is called only if it loaded, so a load error comes back as the code too. The stack
    // is emptied afterwards, whatever a failed call left on it.
    if (!code) code = vm_pcall(vm_, 0, 0, 0);
    vm_set_top(vm_, 0);
    return code;
  }
  // An unknown id marks the test as failed and yields null, but does not stop the test.
  static DisplayRecord* display(int id)
  {
    DisplayRecord* d = nullptr;
    EXPECT_EQ(display_find(ObjectRef{id, nullptr}, &d), ERR_NONE) << id;
    return d;
  }
  using Calls = std::vector<std::string>;
  VmState* vm_ = nullptr;
  DisplayClient saved_{};
};

// Display 1 stays current while display 2 opens, so the first ChangeDisplayMode(2) puts display 1
// on the first monitor in full screen. The list of calls is the same after the second script,
// which proves the refusal came before fake_set was reached.
TEST_F(DisplayModes, ATakenMonitorIsRefusedBeforeAnyModeCall)
{
  ASSERT_EQ(run("CreateDisplay(2, {width = 320, height = 200}) OpenDisplay(2, 1)\nChangeDisplayMode(2)"), 0);
  EXPECT_EQ(g_screen.calls, Calls{"set 0 640 480"});
  EXPECT_EQ(run("SelectDisplay(2) ChangeDisplayMode(2)"), ERR_MONITORFULLSCREEN);
  // Messages count monitors from 1, so monitor 0 of the records is "Monitor 1" here.
  char text[256];
  error_text(ERR_MONITORFULLSCREEN, text, sizeof text);
  EXPECT_STREQ(text, "Monitor 1 is already in fullscreen mode!");
  EXPECT_EQ(g_screen.calls, Calls{"set 0 640 480"});
  DisplayRecord* two = display(2);
  EXPECT_EQ(two->ev.window_state, DISPSTATE_OPEN);
  EXPECT_EQ(two->full_screen, 0);
  // Nor may the windowed display switch by Alt+Enter there.
  EXPECT_FALSE(display_monitor_available(two));
  // A display is not blocked by itself: display 1 holds this monitor and still finds it available.
  EXPECT_TRUE(display_monitor_available(display(1)));
}

// Scripts count monitors from 1 and the records from 0, so monitor = 2 appears as "set 1". The
// display is smaller than the mode, which leaves a border for the backfill to cover.
TEST_F(DisplayModes, FullScreenOnTheSecondMonitorLiesAtItsOrigin)
{
  ASSERT_EQ(run("CreateDisplay(2, {width = 320, height = 200, monitor = 2}) OpenDisplay(2)\n"
                "SelectDisplay(2) ChangeDisplayMode(2, 640, 480)"),
            0);
  EXPECT_EQ(g_screen.calls, Calls{"set 1 640 480"});
  DisplayRecord* d = display(2);
  EXPECT_EQ(d->full_screen, 1);
  EXPECT_EQ(d->ev.mode, DISPMODE_FULLSCREEN);
  // The 320 x 200 window is centred in the 640 x 480 mode: (640 - 320) / 2 = 160 across and (480 -
  // 200) / 2 = 140 down, with the monitor's origin 1280 added to x.
  EXPECT_EQ(d->ev.window_x, 1280 + 160);
  EXPECT_EQ(d->ev.window_y, 140);
  // The mode belongs to the backfill's window and not to the display's own. The two checks on
  // carries_mode must stay opposite.
  EXPECT_EQ(d->carries_mode, 0);
  DisplayRecord* b = display_backfill_of(d);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->is_backfill, 1);
  EXPECT_EQ(b->carries_mode, 1);
  EXPECT_EQ(b->ev.window_state, DISPSTATE_OPEN);
  // The backfill covers the whole monitor at its new size, not the desktop's 1280 x 1024.
  EXPECT_EQ((std::vector<int>{b->ev.window_x, b->ev.window_y, b->ev.width, b->ev.height}),
            (std::vector<int>{1280, 0, 640, 480}));
  EXPECT_EQ(b->spec.carries_mode, 1);
  // The two window specs point at each other, so either window leads to its partner.
  EXPECT_EQ(b->spec.backfill_owner, d->ev.window);
  EXPECT_EQ(d->spec.backfill, b->ev.window);
  // Back: the monitor's mode goes, the backfill too, the window returns.
  ASSERT_EQ(run("ChangeDisplayMode(1)"), 0);
  EXPECT_EQ(g_screen.calls, (Calls{"set 1 640 480", "restore 1"}));
  EXPECT_EQ(display_backfill_of(d), nullptr);
  EXPECT_EQ(d->ev.mode, DISPMODE_WINDOWED);
  // The window is centred on the desktop's size again: (1280 - 320) / 2 = 480 and (1024 - 200) / 2
  // = 412. Centring against the 640 x 480 mode would have given 160 and 140.
  EXPECT_EQ((std::vector<int>{d->ev.window_x, d->ev.window_y}), (std::vector<int>{1280 + 480, 412}));
}

TEST_F(DisplayModes, AMonitorChangeWhileFullScreenRestoresTheOldMonitor)
{
  ASSERT_EQ(run("ChangeDisplayMode(2)"), 0);
  ASSERT_EQ(run("ChangeDisplayMode(2, 640, 480, {monitor = 2})"), 0);
  // The order is part of the check: the second monitor gets its mode before the first gives its
  // own back.
  EXPECT_EQ(g_screen.calls, (Calls{"set 0 640 480", "set 1 640 480", "restore 0"}));
  DisplayRecord* d = display(1);
  EXPECT_EQ(d->monitor, 1);
  EXPECT_EQ(d->restore_monitor, 0);
  EXPECT_EQ(d->full_screen, 1);
  // The display is 640 x 480 like the mode, so centring adds nothing and the window lies at the
  // monitor's origin.
  EXPECT_EQ(d->ev.window_x, 1280);
  EXPECT_EQ(display_backfill_of(d)->monitor, 1);
  ASSERT_EQ(run("ChangeDisplayMode(1)"), 0);
  EXPECT_EQ(g_screen.calls.back(), "restore 1");
  // Closing a full-screen display gives its monitor the desktop's mode.
  ASSERT_EQ(run("ChangeDisplayMode(2) CreateDisplay(2) SelectDisplay(2) CloseDisplay(1)"), 0);
  // The last call was already "restore 1" before this script, but its ChangeDisplayMode(2) records
  // a new set after that, so this match has to come from closing the display.
  EXPECT_EQ(g_screen.calls.back(), "restore 1");
  EXPECT_EQ(display_backfill_of(d), nullptr);
}

// Two failures at different depths: one after fake_set has succeeded, where the mode must be given
// back, and one inside fake_set, where there is nothing to give back and the window must not have
// been closed.
TEST_F(DisplayModes, FailuresAfterTheModeChoiceGiveItBack)
{
  // A full-screen display on the second monitor, kept in its coordinates
  // while the first monitor's mode changes.
  ASSERT_EQ(run("CreateDisplay(2, {width = 320, height = 200, monitor = 2}) OpenDisplay(2)\n"
                "SelectDisplay(2) ChangeDisplayMode(2, 640, 480)"),
            0);
  DisplayRecord* two = display(2);
  const int x = two->ev.window_x, y = two->ev.window_y;
  ASSERT_EQ(x, 1280 + 160);
  // Only the record of calls is cleared. The second monitor keeps its 640 x 480 mode.
  g_screen.calls.clear();
  g_bgpic_failure = ERR_BITMAP;  // the backfill's picture cannot be had
  int x_during = 0;
  // The lambda holds references to locals of this test, so it is removed as soon as the script
  // returns.
  g_on_bgpic = [&] { x_during = two->ev.window_x; };
  EXPECT_EQ(run("SelectDisplay(1) ChangeDisplayMode(2)"), ERR_BITMAP);
  g_on_bgpic = nullptr;
  // 1440 - 1280 = 160: during the switch the position is measured from the monitor's own corner.
  // The later check wants the absolute position back, although the switch failed.
  EXPECT_EQ(x_during, 160) << "relative to its monitor during the switch";
  EXPECT_EQ(g_screen.calls, (Calls{"set 0 640 480", "restore 0"}));
  // The switch had closed the window: it stays closed, windowed.
  DisplayRecord* one = display(1);
  EXPECT_EQ(one->ev.window_state, DISPSTATE_CLOSED);
  EXPECT_EQ(one->ev.mode, DISPMODE_WINDOWED);
  EXPECT_EQ(display_backfill_of(one), nullptr);
  EXPECT_EQ((std::vector<int>{two->ev.window_x, two->ev.window_y}), (std::vector<int>{x, y}));
  // A mode that cannot be had leaves the open display as it was.
  g_bgpic_failure = ERR_NONE;
  ASSERT_EQ(run("OpenDisplay(1, {mode = 'windowed'})"), 0);
  g_screen.calls.clear();
  EXPECT_EQ(run("ChangeDisplayMode(2, 2000, 2000)"), ERR_SCREEN);
  // A set without a restore after it: the refused mode was never in force.
  EXPECT_EQ(g_screen.calls, Calls{"set 0 2000 2000"});
  EXPECT_EQ(one->ev.window_state, DISPSTATE_OPEN);
  EXPECT_EQ(one->ev.mode, DISPMODE_WINDOWED);
  EXPECT_EQ(one->mode.mode, DISPMODE_WINDOWED);
}

// Width and height are decided separately for a display of 640 x 480. For 320 x 600 only the width
// is too small, so it becomes 640, or 1280 with use_monitor, and 600 stays. For 0 x 100 the width
// is the monitor's 1280 and the height rises to 480.
TEST_F(DisplayModes, TheScreenSizeAFullScreenDisplayAsksFor)
{
  struct Case {
    int w, h, use_monitor;
    int want_w, want_h;
  } cases[] = {
      {0, 0, 0, 1280, 1024},    // nothing asked: the monitor's size
      {800, 600, 0, 800, 600},  // room for the display
      {320, 600, 0, 640, 600},  // too narrow: the display's width
      {320, 600, 1, 1280, 600}, // too narrow: the monitor's width
      {0, 100, 0, 1280, 480},
  };
  DisplayRecord* d = display(1);
  for (const Case& c : cases) {
    int w = c.w, h = c.h;
    ASSERT_EQ(fullscreen_size_choose(d, c.use_monitor, &w, &h), ERR_NONE);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{c.want_w, c.want_h})) << c.w << "x" << c.h;
  }
  // Only monitors 0 and 1 exist, so the lookup fails and its error is returned in place of a size.
  d->monitor = 5;
  int w = 0, h = 0;
  EXPECT_EQ(fullscreen_size_choose(d, 0, &w, &h), ERR_GETMONITORINFO);
}

// Full-screen scaling is turned into a borderless window with a scale size. With the scale engine,
// 1280 lands in scale_width; with DSTYLE_NOSCALEENGINE it lands in restore_width and the scale
// size stays 0. Layer scaling keeps the scale size but leaves autoscale off. Any other mode passes
// through unchanged.
TEST_F(DisplayModes, TheScaledFullScreenRule)
{
  struct Case {
    const char* name;
    int mode;
    uint32_t style;
    int layerscale;
    // what follows
    int autoscale, scale_w, restore_w, mode_after;
  } cases[] = {
      {"unscaled", DISPMODE_FULLSCREENSCALE, 0, 0, 1, 1280, 0, DISPMODE_WINDOWED},
      {"no scale engine", DISPMODE_FULLSCREENSCALE, DSTYLE_NOSCALEENGINE, 0, 0, 0, 1280, DISPMODE_WINDOWED},
      {"layer-scaled", DISPMODE_FULLSCREENSCALE, 0, 1, 0, 1280, 0, DISPMODE_WINDOWED},
      {"another mode", DISPMODE_FULLSCREEN, 0, 0, 0, 0, 0, DISPMODE_FULLSCREEN},
  };
  for (const Case& c : cases) {
    DisplayRecord* d = display_record_new();
    d->mode.mode = c.mode;
    d->style = c.style;
    d->layerscale = c.layerscale;
    ASSERT_EQ(display_fullscreenscale_apply(d), ERR_NONE) << c.name;
    EXPECT_EQ(d->autoscale, c.autoscale) << c.name;
    EXPECT_EQ(d->scale_width, c.scale_w) << c.name;
    EXPECT_EQ(d->restore_width, c.restore_w) << c.name;
    EXPECT_EQ(d->mode.mode, c.mode_after) << c.name;
    const bool applied = c.mode == DISPMODE_FULLSCREENSCALE;
    EXPECT_EQ(d->fullscreen_scaled, applied ? 1 : 0) << c.name;
    // One of the two style bits is enough to satisfy this check.
    EXPECT_EQ((d->style & (DSTYLE_BORDERLESS | DSTYLE_FIXED)) != 0, applied) << c.name;
    EXPECT_EQ(d->mode.backfill.hide_title_bar, applied ? 1 : 0) << c.name;
    mem_free(d);
  }
}

// A video thread queues a frame while SetDisplayAttributes changes the
// display: the frame waits in the display's queue and is drawn after.
TEST_F(DisplayModes, AFrameQueuedDuringSetDisplayAttributesIsDrawn)
{
  // The hook runs on the script's thread, inside buffers_alloc, and joins the video thread at
  // once. Queueing a frame must therefore not wait for SetDisplayAttributes to finish, or the join
  // would never return.
  g_during_buffers = [](DisplayRecord* d) {
    std::thread video([d] {
      BitmapHandle* frame = bitmap_new(16, 16, 0, nullptr);
      bitmap_fill_rect(frame, 0, 0, 16, 16, 0xFF0000);
      // The pointer made from 1 only identifies the video. The frame is handed over to the queue,
      // so the thread does not free it.
      EXPECT_EQ(display_queue_frame(d, reinterpret_cast<void*>(1), frame, 0, 0, 16, 16, nullptr), ERR_NONE);
    });
    video.join();
  };
  ASSERT_EQ(run("SetDisplayAttributes({width = 320, height = 200, title = 'resized'})"), 0);
  g_during_buffers = nullptr;
  DisplayRecord* d = display(1);
  EXPECT_STREQ(d->title, "resized");
  EXPECT_EQ(d->ev.width, 320);
  // The frame is still waiting once the script has ended, so the explicit flush is what draws it
  // and empties the queue.
  ASSERT_NE(d->frame_queue, nullptr);
  EXPECT_EQ(display_flush_frame_queue(vm_, d), ERR_NONE);
  EXPECT_EQ(d->frame_queue, nullptr);
}

// 70000 x 70000 is 4.9 billion pixels, more than 32 bits can count. The title in the first script
// shows that the size is checked before any attribute is applied: it keeps its old value although
// it came in the same call.
TEST_F(DisplayModes, SizesPastTheBitmapCeilingChangeNothing)
{
  DisplayRecord* d = display(1);
  for (const char* change : {"SetDisplayAttributes({width = 70000, height = 70000, title = 'no'})",
                             "ChangeDisplaySize(70000, 70000)"}) {
    EXPECT_EQ(run(change), ERR_BITMAP) << change;
    EXPECT_STREQ(d->title, "Pantomime") << change;
    EXPECT_EQ((std::vector<int>{d->ev.width, d->ev.height, d->output.bgpic->width}),
              (std::vector<int>{640, 480, 640}))
        << change;
  }
}

TEST_F(DisplayModes, ADesktopDisplayWhoseScreenCannotBeReadIsBlack)
{
  const std::string debug = private_temp_path("pm_modes_debug");
  // The debug text goes to a private file so that the message can be read back.
  set_debug_output(("::file" + debug).c_str());
  g_screen.grab_fails = true;
  ASSERT_EQ(run("CreateDisplay(2, {desktop = 1}) OpenDisplay(2)"), 0);
  // The output is closed before the file is opened for reading, so the message is already in it.
  debug_output_close();
  DisplayRecord* d = display(2);
  EXPECT_EQ(d->ev.width, 1280);
  // The size still comes from the monitor, so (640, 512) is the middle of the picture. The mask
  // drops the alpha byte.
  EXPECT_EQ(bitmap_read_pixel(d->output.bgpic->cur_bitmap, 640, 512, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(bitmap_read_pixel(d->base_buffer, 0, 0, 0) & 0xFFFFFF, 0u);
  std::ifstream in(debug);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(debug.c_str());
  EXPECT_NE(text.find("ERROR! CANNOT READ THE DESKTOP OF MONITOR 1"), std::string::npos) << text;
  // With a screen to read, the desktop's pixels.
  g_screen.grab_fails = false;
  // Opening the display again reads the screen again. The record outlives the close, which is why
  // d can still be used below.
  ASSERT_EQ(run("CloseDisplay(2) OpenDisplay(2)"), 0);
  EXPECT_EQ(bitmap_read_pixel(d->base_buffer, 640, 512, 0) & 0xFFFFFF, 0x336699u);
}

}  // namespace
