// Single frames of a video: grabbed into a brush (GetVideoFrame) or shown as
// a layer (DisplayVideoFrame, InsertLayer's VIDEO row).
#include "core/events/draw_attrs.h"
#include "display/output_state.h"
#include "layers/blit_object.h"
#include "layers/brush_commands.h"
#include "layers/layer_use.h"
#include "media/video/video_driver.h"
#include "media/video/video_ops.h"
#include "media/video/video_record.h"
#include "pixel/bitmap/bitmap_pixels.h"

namespace {

// The grabbed frame as a colour bitmap of its size.
ErrorCode grab_bitmap(VideoRecord* v, int64_t at, int mode, int decode_count, int keep_position, BitmapHandle** out)
{
  *out = nullptr;
  VideoFrameGrab g{};
  // Mode and value go to the driver unchanged, so callers check ranges and convert frame numbers
  // first.
  if (ErrorCode code = viddrv_grab_frame(v->driver, at, mode, decode_count, keep_position, &g)) return code;
  BitmapHandle *mask = nullptr, *alpha = nullptr;
  return bitmap_from_pixels(g.pixels, -1, g.width, g.height, g.modulo, 0, 1, nullptr, out, &mask, &alpha);
}

}  // namespace

// The state, layer and range checks come before anything is freed, so a refused request leaves the
// old brush in place. Only then is the brush number cleared, the frame grabbed and the new record
// added.
ErrorCode video_frame_to_brush(VmState* s, ObjectRef* brush, VideoRecord* v, int32_t value, int mode,
                               int decode_count)
{
  if (v->state.load() != VIDEO_STOPPED) return ERR_FGRABVIDSTATE;
  if (video_shown_by_layer(v)) return ERR_WRONGUSAGE;
  int64_t at = value;
  if (mode == 0) {
    if (value < 1) return ERR_VIDEOFRAME;
    // Scripts count frames from 1, the driver from 0: value 1 grabs frame 0.
    at = value - 1;
  } else if (mode == 1) {
    if (!v->seekable) return ERR_SEEKFORMAT;
    // With a duration of 5000 the last position accepted is 4999.
    if (value < 0 || value > v->duration - 1) return ERR_SEEKRANGE;
  } else {
    return ERR_WRONGUSAGE;
  }
  if (ErrorCode code = free_for_reuse(s, *brush)) return code;
  BitmapHandle* bitmap = nullptr;
  if (ErrorCode code = grab_bitmap(v, at, mode, decode_count, 0, &bitmap)) return code;
  const int w = bitmap->width, h = bitmap->height;
  ErrorCode code = brush_add_record(brush, 0, w, h, w, 0, nullptr, bitmap, -1, nullptr, nullptr, nullptr, nullptr);
  // Without a brush record nothing else holds the bitmap, so it is freed here.
  if (code) bitmap_free(bitmap);
  return code;
}

ErrorCode video_draw_frame(VmState* s, ObjectRef ref, int32_t x, int32_t y, int32_t ms, int insert, int option_arg,
                           int flags, pmLayer** layer_out)
{
  // Cleared first, so every error return leaves the caller with NULL.
  if (layer_out) *layer_out = nullptr;
  if (ErrorCode code = output_selection_refusal(output_current())) return code;
  if (!output_current()->layers_on) return ERR_NOLAYERS;
  VideoRecord* v = nullptr;
  if (ErrorCode code = video_find(s, ref, &v, 0)) return code;
  if (viddrv_is_native(v->driver)) return ERR_VIDEOLAYERDRV;
  // Time 0 skips both checks, so the first picture can be had from a video that cannot seek.
  if (ms != 0) {
    if (!v->seekable) return ERR_SEEKFORMAT;
    if (ms < 0 || ms > v->duration - 1) return ERR_SEEKRANGE;
  }
  if (v->state.load() == VIDEO_ENDED) video_stop_record(s, v, !v->layer_flag, 0);
  // Read again, because stopping an ended video has just changed it.
  const int32_t state = v->state.load();
  // A video in use is left undisturbed: the new layer gets a private copy, and everything below
  // works on that copy.
  if (state == VIDEO_PLAYING || state == VIDEO_PAUSED || video_shown_by_layer(v)) {
    VideoRecord* copy = nullptr;
    if (ErrorCode code = video_private_copy(s, v, &copy)) return code;
    v = copy;
  }
  v->state.store(VIDEO_STOPPED);
  v->layer_flag = 1;
  BitmapHandle* frame = nullptr;
  if (ErrorCode code = grab_bitmap(v, ms, 1, 15, 1, &frame)) return code;
  TransformRecord t;
  ObjectAttributes a;
  if (option_arg) {
    if (ErrorCode code = read_object_attrs(s, option_arg, frame->width, frame->height, 0, 0, 0, &t, &a, ATTR_INIT)) {
      bitmap_free(frame);
      return code;
    }
  } else {
    copy_default_transform(&t);
    copy_default_attrs(&a);
  }
  // -1 keeps the insert position that the options or the defaults gave.
  if (insert != -1) a.insert_position = insert;
  BlitRequest r;
  r.kind = OBJ_VIDEO;
  // Taken from the record, not from the ref parameter, since v may now be the copy.
  r.ref = v->header.ref;
  r.x = x;
  r.y = y;
  r.transform = &t;
  r.attrs = &a;
  r.flags = flags | BLIT_ACCEPT_FREED;
  r.source_bitmap = frame;
  // A local receives the layer because the driver needs it even when the caller passes no
  // layer_out.
  pmLayer* layer = nullptr;
  r.layer_out = &layer;
  if (ErrorCode code = blit_object(s, r)) return code;
  // The stopped video knows its layer: a seek shows the new picture there.
  viddrv_set_layer(v->driver, layer);
  if (layer_out) *layer_out = layer;
  return ERR_NONE;
}
