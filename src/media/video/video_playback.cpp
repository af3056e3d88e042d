// Playing, stopping, pausing, resuming, seeking and the volume of a video,
// given as a record or as the layer that shows it, and the shown geometry.
#include <climits>
#include <cmath>

#include "display/coordinates.h"
#include "display/display_adapter_ops.h"
#include "display/display_frame_queue.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/blit_object.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "layers/layer_list.h"
#include "layers/layer_use.h"
#include "layers/sprite_list.h"
#include "media/video/video_driver.h"
#include "media/video/video_ops.h"
#include "media/video/video_record.h"

namespace {

// A coordinate times a scale factor: in doubles, truncated, then clamped
// into 32 bits (whatever the factor, even one that is not finite).
int32_t times(int32_t value, double factor)
{
  const double product = std::trunc(value * factor);
  if (std::isnan(product)) return 0;
  if (product <= INT32_MIN) return INT32_MIN;
  return product >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(product);
}

ErrorCode record_or_layer(VmState* s, VideoRecord** v, void* layer)
{
  if (*v) return ERR_NONE;
  if (!layer) return ERR_WRONGUSAGE;
  return video_of_layer(s, layer, v);
}

// Where PlayVideo may draw with layers off: a window or satellites, and a
// picture without transparency under the video.
ErrorCode check_plain_display(const DisplayRecord* d, int uselayer)
{
  if (!d || (d->ev.window_state == DISPSTATE_CLOSED && !d->hooks)) return ERR_WRONGUSAGE;
  const BgPicRecord* p = d->output.bgpic;
  if (p && (p->cur_mask || p->cur_alpha)) return ERR_VIDEOTRANS;
  return uselayer ? ERR_NOLAYERS : ERR_NONE;
}

// A black picture of the source size becomes the VIDEO layer the engine
// draws its frames into.
ErrorCode add_video_layer(VmState* s, VideoRecord* v, int32_t x, int32_t y, int option_arg, pmLayer** layer)
{
  BitmapHandle* black = bitmap_new(v->source_width, v->source_height, 0, nullptr);
  if (!black) return ERR_BITMAP;
  bitmap_fill_rect(black, 0, 0, v->source_width, v->source_height, 0);
  BlitRequest r;
  r.kind = OBJ_VIDEO;
  r.ref = v->header.ref;
  r.x = x;
  r.y = y;
  r.option_arg = option_arg;
  r.flags = BLIT_ACCEPT_FREED;
  r.layer_out = layer;
  r.source_bitmap = black;
  return blit_object(s, r);
}

// A display adapter's sprite-list entry of the video leaves its picture.
void forget_sprite_entry(VideoRecord* v)
{
  if (!v->sprite_entry) return;
  bgpic_forget_video(v);
  v->sprite_entry = nullptr;
  viddrv_set_sprite_entry(v->driver, nullptr);
}

}  // namespace

// ---- Shown geometry -----------------------------------------------------------------------

bool video_scaled_by_display(const DisplayRecord* d)
{
  return d && d->layerscale && d->scale_width && d->scale_height;
}

void video_update_position(VideoRecord* v, const DisplayRecord* d)
{
  const double fx = d ? d->ev.scale_x : 1.0, fy = d ? d->ev.scale_y : 1.0;
  v->window_x = times(v->x, fx);
  v->window_y = times(v->y, fy);
  const bool scaled = video_scaled_by_display(d);
  v->shown_x = scaled ? v->window_x : v->x;
  v->shown_y = scaled ? v->window_y : v->y;
}

void video_update_size(VideoRecord* v, const DisplayRecord* d)
{
  const double fx = d ? d->ev.scale_x : 1.0, fy = d ? d->ev.scale_y : 1.0;
  v->window_width = times(v->width, fx);
  v->window_height = times(v->height, fy);
  const bool scaled = video_scaled_by_display(d);
  v->shown_width = scaled ? v->window_width : v->width;
  v->shown_height = scaled ? v->window_height : v->height;
}

// ---- Stopping -----------------------------------------------------------------------------

void video_stop_record(VmState* s, VideoRecord* v, int refresh, int forget_layer)
{
  DisplayRecord* d = v->display;
  viddrv_stop(v->driver, d, forget_layer);
  v->state.store(VIDEO_STOPPED);
  // The display adapter's sprite entry and the frame it drew go.
  forget_sprite_entry(v);
  bitmap_free(v->adapter_frame);
  v->adapter_frame = nullptr;
  if (refresh && d) display_refresh(s, d, DREFRESH_HOOK);
  v->display = nullptr;
}

ErrorCode video_stop(VmState* s, VideoRecord* v, int refresh, int forget_layer, void* layer)
{
  if (ErrorCode code = record_or_layer(s, &v, layer)) return code;
  if (video_state_active(v->state.load())) {
    video_stop_record(s, v, refresh, forget_layer);
    return ERR_NONE;
  }
  if (forget_layer) {
    // A frame a seek of the stopped video queued for its layer must not
    // reach the layer after it went.
    for (DisplayRecord* d = display_first(); d; d = display_next(d)) display_frame_queue_remove(d, v->driver->state);
    viddrv_set_layer(v->driver, nullptr);
  }
  return ERR_VIDSTOPPED;
}

ErrorCode video_stop_by_ref(VmState* s, ObjectRef ref)
{
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_find(s, ref, &v, LOOKUP_ORPHANS)) return code;
  return video_stop(s, v, 1, 0, nullptr);
}

// ---- Pausing, resuming, seeking, volume -------------------------------------------------------

ErrorCode video_pause(VmState* s, VideoRecord* v, void* layer)
{
  if (ErrorCode code = record_or_layer(s, &v, layer)) return code;
  if (v->state.load() != VIDEO_PLAYING) return ERR_VIDNOTPLAYING;
  if (ErrorCode code = viddrv_pause(v->driver)) return code;
  // An end the driver reached meanwhile stays.
  int32_t playing = VIDEO_PLAYING;
  v->state.compare_exchange_strong(playing, VIDEO_PAUSED);
  // The pictures posted before the pause are on screen when it returns.
  return displays_flush_frame_queues(s);
}

ErrorCode video_resume(VmState* s, VideoRecord* v, void* layer)
{
  if (ErrorCode code = record_or_layer(s, &v, layer)) return code;
  if (v->state.load() != VIDEO_PAUSED) return ERR_VIDNOTPAUSED;
  if (ErrorCode code = viddrv_resume(v->driver)) return code;
  v->state.store(VIDEO_PLAYING);
  return ERR_NONE;
}

ErrorCode video_seek(VmState* s, VideoRecord* v, void* layer, int32_t ms)
{
  if (ErrorCode code = record_or_layer(s, &v, layer)) return code;
  if (!v->seekable) return ERR_SEEKFORMAT;
  // Unsigned: a negative position is out of range, and a video of unknown
  // duration (0) takes every position.
  if (static_cast<uint32_t>(ms) > static_cast<uint32_t>(v->duration - 1)) return ERR_SEEKRANGE;
  return viddrv_seek(v->driver, ms);
}

ErrorCode video_set_volume(VmState* s, VideoRecord* v, void* layer, int32_t volume, int32_t channel)
{
  if (ErrorCode code = record_or_layer(s, &v, layer)) return code;
  v->volume = volume < 0 ? 0 : volume > 64 ? 64 : volume;
  if (video_state_active(v->state.load())) viddrv_set_volume(v->driver, v->volume, channel);
  return ERR_NONE;
}

// ---- Playing -----------------------------------------------------------------------------

ErrorCode video_play(VmState* s, const VideoPlayRequest& r)
{
  VideoRecord* v = r.video;
  if (ErrorCode code = record_or_layer(s, &v, r.layer)) return code;
  OutputState* o = output_current();
  if (ErrorCode code = output_selection_refusal(o)) return code;
  DisplayRecord* d = display_current();
  if (!o->layers_on)
    if (ErrorCode code = check_plain_display(d, r.uselayer)) return code;
  const bool as_layer = r.uselayer || r.layer;
  if (viddrv_is_native(v->driver)) {
    if (as_layer) return ERR_VIDEOLAYERDRV;
    if (display_adapter_active()) return ERR_DISPLAYADAPTERSUPPORT;
  }
  // An ended video plays again from its start (both players would
  // otherwise stand at the end).
  if (v->state.load() == VIDEO_ENDED) video_stop_record(s, v, !v->layer_flag, 0);

  const int32_t state = v->state.load();
  const bool shown = video_shown_by_layer(v);
  if (r.uselayer && !r.layer && (state == VIDEO_PLAYING || state == VIDEO_PAUSED || shown)) {
    VideoRecord* copy = nullptr;
    if (ErrorCode code = video_private_copy(s, v, &copy)) return code;
    v = copy;
  } else if (state == VIDEO_PLAYING) {
    return ERR_VIDPLAYING;
  } else if (state == VIDEO_PAUSED) {
    return ERR_VIDPAUSED;
  } else if (!r.layer && shown) {
    return ERR_DBVIDEOLAYER;
  }

  if (!as_layer) {
    if (r.has_position) {
      v->x = resolve_x_coordinate(r.x, v->width, 0, 0.0);
      v->y = resolve_y_coordinate(r.y, v->height, 0, 0.0);
    }
    video_update_position(v, d);
    video_update_size(v, d);
    if (video_scaled_by_display(d)) v->smooth = d->smooth_scale;
  }
  if (!as_layer && display_adapter_active() && d && d->output.bgpic) {
    // The adapter shows the video's frames through the picture's on-screen
    // sprite list, in front of every sprite.
    SpriteListEntry* entry = nullptr;
    if (ErrorCode code = sprite_list_add(d->output.bgpic, v->shown_x, v->shown_y, v->shown_width, v->shown_height, 0,
                                         nullptr, v, nullptr, v->header.ref, &entry))
      return code;
    v->sprite_entry = entry;
    viddrv_set_sprite_entry(v->driver, entry);
  }
  v->state.store(VIDEO_PLAYING);
  v->layer_flag = as_layer ? 1 : 0;
  v->display = d;
  pmLayer* layer = static_cast<pmLayer*>(r.layer);
  if (r.uselayer && !r.layer) {
    if (ErrorCode code = add_video_layer(s, v, r.x, r.y, r.option_arg, &layer)) {
      v->state.store(VIDEO_STOPPED);
      v->layer_flag = 0;
      v->display = nullptr;
      return code;
    }
  }
  ErrorCode code = as_layer ? viddrv_start(v->driver, s, v->header.ref, d, r.x, r.y, v->source_width,
                                           v->source_height, v->volume, v->smooth, r.channel, layer)
                            : viddrv_start(v->driver, s, v->header.ref, d, v->shown_x, v->shown_y, v->shown_width,
                                           v->shown_height, v->volume, v->smooth, r.channel, nullptr);
  if (code) {
    forget_sprite_entry(v);
    v->state.store(VIDEO_STOPPED);
    v->layer_flag = 0;
    v->display = nullptr;
  }
  return code;
}
