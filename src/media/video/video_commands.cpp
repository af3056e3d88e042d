// The sixteen commands of the "video" library.
#include "media/video/video_commands.h"

#include <string>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/runtime/run_records.h"
#include "core/vm/vm.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/flags.h"
#include "layers/brush_commands.h"
#include "media/anim/anim_load.h"
#include "media/sound/sound_args.h"
#include "media/video/video_driver.h"
#include "media/video/video_ops.h"
#include "media/video/video_record.h"
#include "pixel/geometry/resolve_keep_aspect.h"

namespace {

// The loader list OpenVideo uses without a "loader" option; empty admits
// every loader.
std::string g_default_loaders;

ErrorCode video_arg(VmState* s, int index, VideoRecord** out) { return video_find(s, arg_ref(s, index), out, 0); }

// An explicit nil counts as not given, so a script can skip one argument and still pass a later
// one.
bool given(VmState* s, int index) { return !arg_is_absent(s, index) && vm_type(s, index) != VM_TNIL; }

// The "loader" and "adapter" options, kept whole.
struct FileOptions {
  std::string loader, adapter;
};
void read_file_options(VmState* s, int index, FileOptions* o)
{
  // Without a table the strings keep what the caller put in, which is how the default loader list
  // of cmd_open_video survives.
  if (!given(s, index)) return;
  arg_check_table(s, index);
  anim_opt_string(s, index, "loader", &o->loader);
  anim_opt_string(s, index, "adapter", &o->adapter);
}

// A new geometry of an active video reaches its driver and its display.
ErrorCode apply_geometry(VmState* s, VideoRecord* v)
{
  DisplayRecord* d = v->display;
  ErrorCode code = viddrv_set_geometry(v->driver, d, v->shown_x, v->shown_y, v->shown_width, v->shown_height,
                                       v->smooth);
  // The driver is told first, and the display is refreshed only if the driver took the geometry. A
  // video without a display needs no refresh.
  if (!code && d) code = display_refresh(s, d, DREFRESH_HOOK);
  return code;
}

// Stop, pause and resume: one argument, the video.
template <typename Op>
int on_video(VmState* s, Op op)
{
  arg_check_count(s, 1, 1, 0, 0);
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_arg(s, 1, &v)) return code;
  return op(v);
}

}  // namespace

int cmd_open_video(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const std::string file = arg_check_file_name(s, 2, 0, nullptr);
  FileOptions o{g_default_loaders, ""};
  read_file_options(s, 3, &o);
  // An id chosen by the script may already belong to a video, which is released before the new one
  // is opened. If the opening then fails, the old video is gone all the same. An automatic request
  // has no earlier video to replace.
  if (!is_automatic_request(ref)) {
    VideoRecord* old = nullptr;
    if (video_find(s, ref, &old, 0) == ERR_NONE)
      if (ErrorCode code = video_release(s, old)) return code;
  }
  // video_open_record can change ref, so the id as requested is kept for created, which gets both.
  const ObjectRef requested = ref;
  if (ErrorCode code = video_open_record(s, &ref, file.c_str(), o.loader.c_str(), o.adapter.c_str(), 0, nullptr))
    return code;
  return created(s, requested, ref);
}

int cmd_close_video(VmState* s)
{
  return on_video(s, [&](VideoRecord* v) { return video_release(s, v); });
}

int cmd_play_video(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  VideoPlayRequest r;
  if (ErrorCode code = video_arg(s, 1, &r.video)) return code;
  // One coordinate is enough to count as a position; the other is then 0, so x = 100 alone means
  // (100, 0).
  r.has_position = given(s, 2) || given(s, 3);
  r.x = arg_opt_int(s, 2, 0);
  r.y = arg_opt_int(s, 3, 0);
  if (given(s, 4)) {
    arg_check_table(s, 4);
    r.option_arg = 4;
    int channel = 0;
    opt_get_int(s, 4, "uselayer", &r.uselayer, nullptr);
    opt_get_int(s, 4, "channel", &channel, nullptr);
    // Only a nonzero uselayer needs version 6.0; tables without it work for older scripts too.
    if (r.uselayer && !runtime_require_version(s, 6, 0)) return ERR_OLDAPPLET;
    // Scripts count channels from 1 and the driver from 0. The default 0 becomes -1, which takes
    // any free channel, and channel 1 becomes 0.
    r.channel = channel - 1;
  }
  return video_play(s, r);
}

int cmd_stop_video(VmState* s)
{
  return on_video(s, [&](VideoRecord* v) { return video_stop(s, v, 1, 0, nullptr); });
}

int cmd_pause_video(VmState* s)
{
  return on_video(s, [&](VideoRecord* v) { return video_pause(s, v, nullptr); });
}

int cmd_resume_video(VmState* s)
{
  return on_video(s, [&](VideoRecord* v) { return video_resume(s, v, nullptr); });
}

int cmd_seek_video(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_arg(s, 1, &v)) return code;
  return video_seek(s, v, nullptr, arg_check_int(s, 2));
}

int cmd_is_video(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  const std::string file = arg_check_file_name(s, 1, 0, nullptr);
  // Starts from an empty loader list, not from g_default_loaders, so cmd_force_video_driver has no
  // influence on the answer.
  FileOptions o;
  read_file_options(s, 2, &o);
  vm_push_boolean(s, viddrv_probe(file.c_str(), o.loader.c_str(), o.adapter.c_str()));
  return 1;
}

int cmd_set_video_size(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_arg(s, 1, &v)) return code;
  // Percentages refer to the source size, not to the current one: 50% of a 640 pixel wide source
  // is 320, however often the command is repeated.
  int w = number_to_i32(arg_number_or_percent(s, 2, v->source_width, 1, nullptr));
  int h = number_to_i32(arg_number_or_percent(s, 3, v->source_height, 1, nullptr));
  const int smooth = arg_opt_int(s, 4, 0) ? 1 : 0;
  // A video shown by a layer takes its geometry from there, so this command and
  // cmd_set_video_position refuse it before changing the record.
  if (v->layer_flag) return ERR_VIDLAYERFUNC;
  if (ErrorCode code = resolve_keep_aspect(v->source_width, v->source_height, &w, &h)) return code;
  // Compared after the aspect ratio is resolved, so a request that ends at the present size and
  // smoothing causes no driver call and no refresh.
  if (w == v->width && h == v->height && smooth == v->smooth) return 0;
  v->width = w;
  v->height = h;
  v->smooth = smooth;
  // An inactive video just remembers the values; there is nothing on a display to change.
  if (!video_state_active(v->state.load())) return 0;
  // Must precede apply_geometry, which sends the shown_ fields that this call brings up to date
  // from width and height.
  video_update_size(v, v->display);
  return apply_geometry(s, v);
}

int cmd_set_video_position(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_arg(s, 1, &v)) return code;
  const int x = arg_check_int(s, 2), y = arg_check_int(s, 3);
  if (v->layer_flag) return ERR_VIDLAYERFUNC;
  // Resolved with the video's own width, as special coordinates depend on it; the record keeps the
  // resulting number.
  v->x = resolve_x_coordinate(x, v->width, 0, 0.0);
  v->y = resolve_y_coordinate(y, v->height, 0, 0.0);
  if (!video_state_active(v->state.load())) return 0;
  video_update_position(v, v->display);
  return apply_geometry(s, v);
}

int cmd_set_video_volume(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_arg(s, 1, &v)) return code;
  // Channel -1 stands for the video's own channel.
  return video_set_volume(s, v, nullptr, read_volume(s, 2), -1);
}

int cmd_get_video_frame(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  // The first argument is the id of the brush to create; the video comes third.
  ObjectRef ref = arg_new_ref(s, 1);
  const int value = arg_check_int(s, 2);
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_arg(s, 3, &v)) return code;
  const int mode = arg_opt_int(s, 4, 0);
  // The count matters to the engine only; viddrv_grab_frame drops it for a native video.
  const int decode_count = arg_opt_int(s, 5, 15);
  const ObjectRef requested = ref;
  if (ErrorCode code = video_frame_to_brush(s, &ref, v, value, mode, decode_count)) return code;
  return created(s, requested, ref);
}

int cmd_is_video_playing(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_arg(s, 1, &v)) return code;
  // While the display's window is away the state is VIDEO_SUSPENDED, so the answer is false even
  // for a video that will play on afterwards.
  vm_push_boolean(s, v->state.load() == VIDEO_PLAYING);
  return 1;
}

int cmd_force_video_driver(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  switch (arg_check_int(s, 1)) {
    // Replaces the default for later cmd_open_video calls; open videos keep their driver, and a
    // "loader" option still wins.
    case VIDDRV_OS: g_default_loaders = "native"; break;
    // Leaves out "native", so viddrv_open does not fall back to the native player when the engine
    // fails.
    case VIDDRV_PANTOMIME: g_default_loaders = "inbuilt|plugin"; break;
    default: break;  // other values change nothing
  }
  return 0;
}

int cmd_dump_video(VmState* s)
{
  arg_check_count(s, 1, 5, 0, 0);
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_arg(s, 1, &v)) return code;
  const int x = arg_opt_int(s, 2, 0), y = arg_opt_int(s, 3, 0);
  const bool named = given(s, 4);
  const std::string base = named ? arg_check_string_chars(s, 4, nullptr, 0, nullptr) : "";
  const int format = arg_opt_int(s, 5, 0);
  static const char* const kExtensions[] = {"bmp", "png", "jpg", "gif", "iff"};
  // The range check also guards the index into kExtensions below: 0 gives "bmp" and 4 gives "iff".
  if (v->state.load() != VIDEO_STOPPED || format < 0 || format > 4) return ERR_WRONGUSAGE;
  // A null base name, unlike an empty one, means that no name was given, and the frames are then
  // only drawn.
  return viddrv_dump(v->driver, s, display_current(), resolve_x_coordinate(x, v->width, 0, 0.0),
                     resolve_y_coordinate(y, v->height, 0, 0.0), named ? base.c_str() : nullptr, format,
                     kExtensions[format]);
}

int cmd_display_video_frame(VmState* s)
{
  arg_check_count(s, 4, 5, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int x = arg_check_int(s, 2), y = arg_check_int(s, 3), ms = arg_check_int(s, 4);
  // Passes the reference unresolved, unlike the other commands, so the lookup is left to
  // video_draw_frame. The option index is 5 when a table was given and 0 otherwise.
  return video_draw_frame(s, ref, x, y, ms, -1, given(s, 5) ? 5 : 0, 2);
}
