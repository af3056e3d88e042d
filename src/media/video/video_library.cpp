// The "video" library's command table, its GetAttribute row, its open
// function and the seams it fills: the display client's video entries, the
// channels' video branch, the native player's state hook, and the layer
// system's purge and detach of VIDEO layers.
#include "media/video/video_library.h"

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/files/loader_list.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/display_client.h"
#include "display/display_frame_queue.h"
#include "layers/brush_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_record.h"
#include "layers/layer_seams.h"
#include "layers/sprite_record.h"
#include "media/sound/channel_seams.h"
#include "media/video/engine/engine_threads.h"
#include "media/video/engine/video_engine.h"
#include "media/video/native_player.h"
#include "media/video/video_commands.h"
#include "media/video/video_driver.h"
#include "media/video/video_engine.h"
#include "media/video/video_ops.h"
#include "media/video/video_record.h"

namespace {

// A video's answer to GetAttribute: its VIDEO row, and the LAYER row's
// video codes for the video a layer shows.
int video_attribute(VmState* s, VideoRecord* v, int attr)
{
  const int32_t state = v->state.load();
  switch (attr) {
    case ATTR_WIDTH: return attribute_number(s, v->source_width);
    case ATTR_HEIGHT: return attribute_number(s, v->source_height);
    case ATTR_NUMFRAMES: return attribute_number(s, static_cast<double>(viddrv_frame_count(v->driver)));
    case ATTR_DURATION: return attribute_number(s, v->duration);
    case ATTR_POSITION: return attribute_number(s, viddrv_position_ms(v->driver));
    case ATTR_FORMAT: vm_push_string(s, viddrv_format_name(v->driver)); return 1;
    case ATTR_SCALEMODE: return attribute_number(s, v->smooth);
    case ATTR_SCALEWIDTH: return attribute_number(s, v->width);
    case ATTR_SCALEHEIGHT: return attribute_number(s, v->height);
    case ATTR_CANSEEK: return attribute_number(s, v->seekable);
    case ATTR_DRIVER: return attribute_number(s, viddrv_is_native(v->driver) ? VIDDRV_OS : VIDDRV_PANTOMIME);
    case ATTR_PLAYING: return attribute_number(s, state == VIDEO_PLAYING);
    case ATTR_PAUSED: return attribute_number(s, state == VIDEO_PAUSED);
    case ATTR_LOADER: vm_push_string(s, loader_name(v->decoder)); return 1;
    default: return ERR_UNKNOWNATTR;
  }
}

// GetAttribute(#VIDEO, id, attr): detached records answer too.
int video_row(VmState* s, int attr)
{
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_find(s, arg_ref(s, 2), &v, LOOKUP_ORPHANS)) return code;
  return video_attribute(s, v, attr);
}

// ---- Seams ----------------------------------------------------------------------------------

int attached(DisplayRecord* d) { return video_uses_bitmap(d, 0, 0) ? 1 : 0; }
int covers_point(DisplayRecord* d, int x, int y) { return video_covers_point(d, x, y) ? 1 : 0; }
BitmapHandle* mask_for_display(const BitmapHandle* bitmap, DisplayRecord* d)
{
  return videos_mask_for_display(bitmap, d);
}
void rescale(VmState* s, DisplayRecord* d) { videos_rescale_for_display(s, d, 0); }

ErrorCode channel_volume(VmState* s, ObjectRef ref, int32_t volume)
{
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_find(s, ref, &v, LOOKUP_ORPHANS)) return code;
  return video_set_volume(s, v, nullptr, volume, -1);
}

// A VIDEO layer that goes stops the video it shows, which forgets it.
void detach_layer(VmState* s, pmLayer* layer) { video_stop(s, nullptr, 0, 1, layer); }

// A layer shows a video at its source size, which is the size of the
// frames its player delivers for layers.
ErrorCode object_size(VmState* s, ObjectRef ref, int lookup, int* width, int* height, int* frame_width,
                      int* frame_height)
{
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_find(s, ref, &v, lookup)) return code;
  *width = *frame_width = v->source_width;
  *height = *frame_height = v->source_height;
  return ERR_NONE;
}

// The player draws into the new record of its layer, and so do the frames
// it queued for the old one.
void layer_replaced(VmState* s, const pmLayer* old_layer, pmLayer* new_layer)
{
  VideoRecord* v = nullptr;
  if (video_find(s, new_layer->object, &v, LOOKUP_ORPHANS)) return;
  viddrv_set_layer(v->driver, new_layer);
  display_frame_queue_retarget(display_of_video_layer(new_layer), old_layer, new_layer);
}

// Under a display adapter the record keeps the newest frame for its
// sprite-list entry, whose box becomes the frame's: a rescale left it with
// the old geometry, skipped until now.
BitmapHandle* adapter_frame(void* playback, BitmapHandle* frame, int x, int y, int width, int height)
{
  VideoListGuard hold;
  for (VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (v->driver && v->driver->state == playback) {
      BitmapHandle* older = v->adapter_frame;
      v->adapter_frame = frame;
      if (SpriteListEntry* e = v->sprite_entry) {
        e->x = x, e->y = y, e->width = width, e->height = height;
        e->draw_mark = 0;
      }
      return older;
    }
  }
  return frame;
}

// ---- The layers library's VIDEO rows ---------------------------------------------------------

// InsertLayer's VIDEO row: the video's first picture as a layer, drawn by
// InsertLayer itself.
ErrorCode insert_video(VmState* s, ObjectRef ref, int x, int y, int insert, int options, pmLayer** out)
{
  return video_draw_frame(s, ref, x, y, 0, insert, 0, options, out);
}

// PlayLayer .. SetLayerVolume. A stopped layer video keeps its layer, where
// a seek then shows the picture at the new position.
ErrorCode layer_video_op(VmState* s, pmLayer* layer, int op, int value)
{
  switch (op) {
    case VIDEO_LAYER_PLAY: {
      VideoPlayRequest r;
      r.uselayer = 1;
      r.layer = layer;
      return video_play(s, r);
    }
    case VIDEO_LAYER_STOP: return video_stop(s, nullptr, 0, 0, layer);
    case VIDEO_LAYER_PAUSE: return video_pause(s, nullptr, layer);
    case VIDEO_LAYER_RESUME: return video_resume(s, nullptr, layer);
    case VIDEO_LAYER_SEEK: return video_seek(s, nullptr, layer, value);
    case VIDEO_LAYER_VOLUME: return video_set_volume(s, nullptr, layer, value, -1);
    default: return ERR_WRONGUSAGE;
  }
}

int layer_video_attribute(VmState* s, const pmLayer* layer, int attr)
{
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_of_layer(s, layer, &v)) return code;
  return video_attribute(s, v, attr);
}

void install_seams()
{
  DisplayClient& c = display_client();
  c.video_attached = attached;
  c.video_covers_point = covers_point;
  c.videos_mask_for_display = mask_for_display;
  c.videos_suspend = videos_suspend_for_display;
  c.videos_resume = videos_resume_for_display;
  c.videos_redraw = videos_redraw_on_display;
  c.videos_rescale = rescale;
  c.videos_stop = videos_stop_on_display;
  c.video_adapter_frame = adapter_frame;
  VideoChannelSeams& channels = video_channel_seams();
  channels.stop = video_stop_by_ref;
  channels.set_volume = channel_volume;
  channels.read_audio = video_engine_read_audio;
  video_engine_install(video_engine_table());
  native_player_set_state_hook(video_set_state_by_driver);
  layer_purge_register(PURGE_VIDEOS, video_purge_released);
  if (const LayerKindOps* ops = layer_kind_ops(OBJ_VIDEO)) {
    LayerKindOps video = *ops;
    video.detach = detach_layer;
    video.object_size = object_size;
    video.replaced = layer_replaced;
    layer_kind_register(OBJ_VIDEO, video);
  }
  LayerSeams& layers = layer_seams();
  layers.video_insert = insert_video;
  layers.video_layer_op = layer_video_op;
  layers.video_layer_attribute = layer_video_attribute;
}

}  // namespace

const CommandTable kVideoCommands[] = {
    {"OpenVideo", cmd_open_video},
    {"CloseVideo", cmd_close_video},
    {"PlayVideo", cmd_play_video},
    {"StopVideo", cmd_stop_video},
    {"PauseVideo", cmd_pause_video},
    {"ResumeVideo", cmd_resume_video},
    {"SeekVideo", cmd_seek_video},
    {"IsVideo", cmd_is_video},
    {"SetVideoSize", cmd_set_video_size},
    {"SetVideoPosition", cmd_set_video_position},
    {"SetVideoVolume", cmd_set_video_volume},
    {"GetVideoFrame", cmd_get_video_frame},
    {"IsVideoPlaying", cmd_is_video_playing},
    {"ForceVideoDriver", cmd_force_video_driver},
    {"DumpVideo", cmd_dump_video},
    {"DisplayVideoFrame", cmd_display_video_frame},
    {nullptr, nullptr},
};

ErrorCode video_library_open(VmState* vm)
{
  if (ErrorCode code = video_list_lock_create()) return code;
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kVideoCommands, 0);
  if (ErrorCode code = register_library(kVideoCommands, "video")) return code;
  if (ErrorCode code = register_object_list(&video_list)) return code;
  attribute_row_add(OBJ_VIDEO, video_row);
  install_seams();
  return ERR_NONE;
}

void video_library_free(VmState* vm)
{
  video_free_all(vm);
  unregister_object_list(&video_list);
}
