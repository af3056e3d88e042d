// What the video library offers the rest of the player: the operations the
// layer system runs on the video a layer shows (PlayLayer, StopLayer ...),
// the display code's services for the videos of a display, and the shown
// geometry every placement goes through. All on the script thread.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct VideoRecord;
struct DisplayRecord;
struct BitmapHandle;
struct pmLayer;

// ---- Playback ---------------------------------------------------------------------------
// Stops the record, or the video the layer shows (neither: ERR_WRONGUSAGE).
// Not active: with forget_layer the driver forgets its layer; ERR_VIDSTOPPED.
ErrorCode video_stop(VmState* s, VideoRecord* v, int refresh, int forget_layer, void* layer);
// StopVideo's work on a video found by reference, detached ones too (a
// channel that plays the video's sound is stopped); refreshes its display.
ErrorCode video_stop_by_ref(VmState* s, ObjectRef ref);
// The stop of an active video: the driver, state stopped, the display
// adapter's entry and frame, with refresh a refresh of its display (flag 2).
void video_stop_record(VmState* s, VideoRecord* v, int refresh, int forget_layer);
// Given a record or the layer that shows it.
ErrorCode video_pause(VmState* s, VideoRecord* v, void* layer);
ErrorCode video_resume(VmState* s, VideoRecord* v, void* layer);
ErrorCode video_seek(VmState* s, VideoRecord* v, void* layer, int32_t ms);
// Volume 0..64 (stored; an active video's driver gets it with the channel).
ErrorCode video_set_volume(VmState* s, VideoRecord* v, void* layer, int32_t volume, int32_t channel);

// PlayVideo passes its record, its options' index (4), its x and y when it
// got them, "uselayer" and the 0-based "channel" (-1 any); PlayLayer passes
// no record, index 0, uselayer 1, channel -1 and its layer.
struct VideoPlayRequest {
  VideoRecord* video = nullptr;
  int option_arg = 0;
  int has_position = 0;
  int32_t x = 0, y = 0;
  int uselayer = 0;
  int32_t channel = -1;
  void* layer = nullptr;
};
ErrorCode video_play(VmState* s, const VideoPlayRequest& request);

// GetVideoFrame's work on a stopped video that no layer shows: frame value
// (mode 0, from 1) or the picture at value ms (mode 1) into the brush *ref
// (a numbered one is freed first, an automatic request gets its handle).
ErrorCode video_frame_to_brush(VmState* s, ObjectRef* ref, VideoRecord* v, int32_t value, int mode,
                               int decode_count);
// The picture at time ms of the video as a layer at (x, y) with the drawing
// options at option_arg (0: the defaults): DisplayVideoFrame (insert -1,
// index 5, flags 2) and InsertLayer's VIDEO row (which takes the new layer
// through layer_out).
ErrorCode video_draw_frame(VmState* s, ObjectRef ref, int32_t x, int32_t y, int32_t ms, int insert, int option_arg,
                           int flags, pmLayer** layer_out = nullptr);

// ---- For layers and transitions -------------------------------------------------------------
// The record a layer shows (detached ones too): its lookup's errors.
ErrorCode video_of_layer(VmState* s, const void* layer, VideoRecord** out);
bool video_layer_is_playing(VmState* s, const void* layer);
// The display whose current picture holds the layer, NULL when none.
DisplayRecord* display_of_video_layer(const void* layer);

// ---- Shown geometry ---------------------------------------------------------------------
// A display scales the geometry of the videos drawn on it when it scales its
// layers to a scale size. An autoscaled one does not: its window
// presentation scales whatever is drawn.
bool video_scaled_by_display(const DisplayRecord* d);
// Shown x, y (or width, height) from the script's values, and the window
// rectangle, always times the display's factors.
void video_update_position(VideoRecord* v, const DisplayRecord* d);
void video_update_size(VideoRecord* v, const DisplayRecord* d);

// ---- Display services ---------------------------------------------------------------------
// An active video started on the display: a layer video unless skip_layer;
// with include_layer also a layer video whose layer lies in the display's
// current picture.
bool video_uses_bitmap(const DisplayRecord* d, int skip_layer, int include_layer);
// An active video drawn directly on the display holds the pixel.
bool video_covers_point(const DisplayRecord* d, int x, int y);
// The window goes and comes back: every active directly drawn video of the
// display is suspended; every suspended one comes back as it was.
void videos_suspend_for_display(DisplayRecord* d);
void videos_resume_for_display(DisplayRecord* d);
// A mask of bitmap's size with the rectangles of the directly drawn videos
// of the display set, NULL when there are none (or without memory).
BitmapHandle* videos_mask_for_display(const BitmapHandle* bitmap, const DisplayRecord* d);
// A refresh drew over the display: paused and ended videos draw again.
void videos_redraw_on_display(VmState* s, DisplayRecord* d);
// The display's scale changed: the geometry of its directly drawn videos.
void videos_rescale_for_display(VmState* s, DisplayRecord* d, int refresh_flags);
// Every active directly drawn video of the display stops, without refresh.
void videos_stop_on_display(VmState* s, DisplayRecord* d);
