// The video library's side of displays, with a recording engine behind the
// driver switch: the shown geometry on layer-scaled and autoscaled
// displays, the mask of the directly drawn videos' rectangles at the
// bitmap's edges, and a display's window going and coming back
// (suspension), with the redraws a refresh asks for meanwhile.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/mem.h"
#include "display/display_create.h"
#include "display/display_record.h"
#include "layers/brush_store.h"
#include "media/video/video_driver.h"
#include "media/video/video_engine.h"
#include "media/video/video_ops.h"
#include "media/video/video_record.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_planes.h"

// The engine's record, which only its address stands for here.
struct VideoEngine {};

namespace {

// What the engine was asked, one word a call.
std::vector<std::string>* g_calls = nullptr;
void note(const std::string& call) { g_calls->push_back(call); }

VideoEngine g_engine;

ErrorCode open(const char*, const char*, const char*, VideoDriver*, VideoEngine** out, VideoOpenInfo* info)
{
  *out = &g_engine;
  *info = VideoOpenInfo{160, 120, 2000, 1, nullptr};
  return ERR_NONE;
}

VideoEngineOps recording_engine()
{
  VideoEngineOps ops{};
  ops.open = open;
  ops.free = [](VideoEngine*) {};
  ops.stop = [](VideoEngine*, DisplayRecord*, int) { note("stop"); };
  ops.set_suspended = [](VideoEngine*, int on) { note(on ? "suspend" : "unsuspend"); };
  ops.redraw = [](VideoEngine*) { note("redraw"); };
  ops.set_geometry = [](VideoEngine*, DisplayRecord*, int32_t x, int32_t y, int32_t w, int32_t h, int32_t) -> ErrorCode {
    note("geometry " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
         std::to_string(h));
    return ERR_NONE;
  };
  return ops;
}

class VideoDisplay : public ::testing::Test {
 protected:
  void SetUp() override
  {
    g_calls = &calls_;
    const VideoEngineOps ops = recording_engine();
    video_engine_install(&ops);
    ASSERT_EQ(video_list_lock_create(), ERR_NONE);
    display_ = display_record_new();
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override
  {
    // Stopped first: freeing an active video refreshes its display.
    for (VideoRecord* v = video_first(); v; v = video_next(v)) v->state.store(VIDEO_STOPPED);
    video_free_all(nullptr);
    video_engine_install(nullptr);
    mem_free(display_);
    g_calls = nullptr;
  }
  // A video at (x, y) of w x h drawn straight onto the display in state.
  VideoRecord* video(int32_t x, int32_t y, int32_t w, int32_t h, int32_t state = VIDEO_PLAYING)
  {
    ObjectRef ref = automatic_ref();
    VideoRecord* v = nullptr;
    EXPECT_EQ(video_open_record(nullptr, &ref, "v.mp4", "", "", 0, &v), ERR_NONE);
    v->x = v->shown_x = x, v->y = v->shown_y = y;
    v->width = v->shown_width = w, v->height = v->shown_height = h;
    v->state.store(state);
    v->display = display_;
    return v;
  }
  // The mask's bits of the w x h rectangle at (x, y) that are set.
  static int set_bits(const BitmapHandle* mask, int x0, int y0, int w, int h)
  {
    BitmapHandle* alpha = alpha_plane_new(mask->width, mask->height, 1, nullptr, 0);
    mask_to_alpha(mask, 0, 0, alpha, 0, 0, mask->width, mask->height, 255);
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) n += alpha_read_pixel(alpha, x, y) != 0;
    plane_free(alpha);
    return n;
  }

  std::vector<std::string> calls_;
  DisplayRecord* display_ = nullptr;
};

TEST_F(VideoDisplay, ShownGeometryScalesOnlyOnLayerScaledDisplays)
{
  VideoRecord* v = video(10, 20, 160, 120);
  display_->ev.scale_x = 2.0, display_->ev.scale_y = 1.5;
  display_->scale_width = 640, display_->scale_height = 360;
  struct Case {
    int autoscale, layerscale;
    int32_t shown_x, shown_y, shown_w, shown_h;
  } cases[] = {
      {0, 1, 20, 30, 320, 180},  // the display scales the videos drawn on it
      {1, 0, 10, 20, 160, 120},  // the window presentation scales them
      {0, 0, 10, 20, 160, 120},
  };
  for (const Case& c : cases) {
    display_->autoscale = c.autoscale, display_->layerscale = c.layerscale;
    video_update_position(v, display_);
    video_update_size(v, display_);
    EXPECT_EQ((std::vector<int32_t>{v->shown_x, v->shown_y, v->shown_width, v->shown_height}),
              (std::vector<int32_t>{c.shown_x, c.shown_y, c.shown_w, c.shown_h}))
        << c.autoscale << c.layerscale;
    // The window rectangle is scaled whatever the mode.
    EXPECT_EQ((std::vector<int32_t>{v->window_x, v->window_y, v->window_width, v->window_height}),
              (std::vector<int32_t>{20, 30, 320, 180}));
  }
  // Products beyond 32 bits are clamped, not wrapped.
  display_->layerscale = 1, display_->autoscale = 0;
  display_->ev.scale_x = 1e300, display_->ev.scale_y = -1e6;
  v->x = v->y = v->width = 1 << 20;
  video_update_position(v, display_);
  video_update_size(v, display_);
  EXPECT_EQ(v->shown_x, INT32_MAX);
  EXPECT_EQ(v->shown_y, INT32_MIN);
  EXPECT_EQ(v->shown_width, INT32_MAX);
}

TEST_F(VideoDisplay, TheMaskHoldsTheVisiblePartsOfDirectlyDrawnVideos)
{
  BitmapHandle* bitmap = bitmap_new(100, 80, 0, nullptr);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(videos_mask_for_display(bitmap, display_), nullptr) << "no videos, no mask";
  video(-10, -5, 30, 20);  // left of and above the bitmap
  video(90, 70, 30, 30);   // past its right and bottom edges
  video(200, 10, 10, 10);  // outside
  video(40, 40, 10, 10, VIDEO_STOPPED);
  video(40, 40, 10, 10)->layer_flag = 1;  // a layer shows it
  BitmapHandle* mask = videos_mask_for_display(bitmap, display_);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(set_bits(mask, 0, 0, 20, 15), 20 * 15);
  EXPECT_EQ(set_bits(mask, 90, 70, 10, 10), 100);
  EXPECT_EQ(set_bits(mask, 0, 0, 100, 80), 20 * 15 + 100);
  plane_free(mask);
  bitmap_free(bitmap);
}

TEST_F(VideoDisplay, AWindowThatGoesSuspendsItsVideosAsTheyWere)
{
  VideoRecord* playing = video(0, 0, 16, 16, VIDEO_PLAYING);
  VideoRecord* paused = video(20, 0, 16, 16, VIDEO_PAUSED);
  VideoRecord* stopped = video(40, 0, 16, 16, VIDEO_STOPPED);
  videos_suspend_for_display(display_);
  EXPECT_EQ(playing->state.load(), VIDEO_SUSPENDED);
  EXPECT_EQ(paused->state.load(), VIDEO_SUSPENDED);
  EXPECT_EQ(stopped->state.load(), VIDEO_STOPPED);
  EXPECT_FALSE(video_uses_bitmap(display_, 0, 0)) << "a suspended video is not attached";
  // A refresh meanwhile redraws nothing.
  videos_redraw_on_display(nullptr, display_);
  videos_resume_for_display(display_);
  EXPECT_EQ(playing->state.load(), VIDEO_PLAYING);
  EXPECT_EQ(paused->state.load(), VIDEO_PAUSED);
  videos_redraw_on_display(nullptr, display_);
  EXPECT_EQ(calls_, (std::vector<std::string>{"suspend", "suspend", "unsuspend", "unsuspend", "redraw"}));
}

}  // namespace
