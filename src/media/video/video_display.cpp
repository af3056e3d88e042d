// The videos of a display as the display code sees them: attached videos,
// the pixels they cover, suspension while the window is away, redraws after
// a refresh, a new scale, and the stop of a display's videos; and the video
// a layer shows.
#include <algorithm>

#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "layers/layer_record.h"
#include "layers/layer_use.h"
#include "layers/sprite_record.h"
#include "media/video/video_driver.h"
#include "media/video/video_ops.h"
#include "media/video/video_record.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

// An active video drawn straight into the display (not shown by a layer).
bool drawn_on(const VideoRecord* v, const DisplayRecord* d)
{
  return v->display == d && !v->layer_flag && video_state_active(v->state.load());
}

}  // namespace

ErrorCode video_of_layer(VmState* s, const void* layer, VideoRecord** out)
{
  const auto* l = static_cast<const pmLayer*>(layer);
  if (l->kind != OBJ_VIDEO) return ERR_WRONGUSAGE;
  return video_find(s, l->object, out, LOOKUP_ORPHANS);
}

bool video_layer_is_playing(VmState* s, const void* layer)
{
  VideoRecord* v = nullptr;
  return video_of_layer(s, layer, &v) == ERR_NONE && v->state.load() == VIDEO_PLAYING;
}

DisplayRecord* display_of_video_layer(const void* layer)
{
  const BgPicRecord* p = bgpic_of_layer(layer);
  if (!p) return nullptr;
  for (DisplayRecord* d = display_first(); d; d = display_next(d))
    if (d->output.bgpic == p) return d;
  return nullptr;
}

bool video_uses_bitmap(const DisplayRecord* d, int skip_layer, int include_layer)
{
  for (const VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (!video_state_active(v->state.load())) continue;
    if (v->display == d && !(v->layer_flag && skip_layer)) return true;
    if (include_layer && v->layer_flag) {
      BgPicRecord* picture = nullptr;
      void* layer = nullptr;
      if (find_layer_using(OBJ_VIDEO, v->header.ref, nullptr, &picture, &layer) && picture == d->output.bgpic)
        return true;
    }
  }
  return false;
}

bool video_covers_point(const DisplayRecord* d, int x, int y)
{
  for (const VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (!drawn_on(v, d)) continue;
    if (x >= v->shown_x && int64_t{x} < int64_t{v->shown_x} + v->shown_width && y >= v->shown_y &&
        int64_t{y} < int64_t{v->shown_y} + v->shown_height)
      return true;
  }
  return false;
}

void videos_suspend_for_display(DisplayRecord* d)
{
  for (VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (!drawn_on(v, d)) continue;
    const int32_t state = v->state.load();
    viddrv_suspend(v->driver, state);
    v->saved_state = state;
    v->state.store(VIDEO_SUSPENDED);
  }
}

void videos_resume_for_display(DisplayRecord* d)
{
  for (VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (v->display != d || v->state.load() != VIDEO_SUSPENDED) continue;
    viddrv_resume_display(v->driver, d, v->saved_state, v->shown_x, v->shown_y, v->shown_width, v->shown_height);
    v->state.store(v->saved_state);
  }
}

BitmapHandle* videos_mask_for_display(const BitmapHandle* bitmap, const DisplayRecord* d)
{
  BitmapHandle* mask = nullptr;
  const int64_t mask_w = bitmap->width, mask_h = bitmap->height;
  for (const VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (!drawn_on(v, d)) continue;
    // A rectangle starting left of or above the bitmap loses what lies outside.
    int64_t x = v->shown_x, y = v->shown_y, w = v->shown_width, h = v->shown_height;
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    w = std::min(w, mask_w - x);
    h = std::min(h, mask_h - y);
    if (w <= 0 || h <= 0) continue;
    if (!mask && !(mask = mask_new(bitmap, bitmap->width, bitmap->height, 1, nullptr, 0))) return nullptr;
    mask_fill_rect(mask, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h),
                   MASKVISIBLE);
  }
  return mask;
}

void videos_redraw_on_display(VmState*, DisplayRecord* d)
{
  for (VideoRecord* v = video_first(); v; v = video_next(v)) {
    const int32_t state = v->state.load();
    if (drawn_on(v, d) && (state == VIDEO_PAUSED || state == VIDEO_ENDED)) viddrv_redraw(v->driver);
  }
}

void videos_rescale_for_display(VmState* s, DisplayRecord* d, int refresh_flags)
{
  bool refresh = false;
  for (VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (!drawn_on(v, d)) continue;
    const int32_t x = v->shown_x, y = v->shown_y, w = v->shown_width, h = v->shown_height;
    video_update_position(v, d);
    video_update_size(v, d);
    // An autoscaled display keeps the videos' shown geometry: its window
    // presentation scales them with the rest.
    if (x == v->shown_x && y == v->shown_y && w == v->shown_width && h == v->shown_height) continue;
    viddrv_set_geometry(v->driver, d, v->shown_x, v->shown_y, v->shown_width, v->shown_height, d->smooth_scale);
    // The adapter's last frame has the old size: the picture's sprite list
    // skips it until a frame of the new geometry arrives.
    if (v->sprite_entry && video_scaled_by_display(d)) v->sprite_entry->draw_mark = -1;
    refresh = true;
  }
  if (refresh) display_refresh(s, d, refresh_flags | DREFRESH_HOOK);
}

void videos_stop_on_display(VmState* s, DisplayRecord* d)
{
  for (VideoRecord* v = video_first(); v; v = video_next(v))
    if (drawn_on(v, d)) video_stop_record(s, v, 0, 0);
}
