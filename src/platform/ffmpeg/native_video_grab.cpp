// Frame grabs of the native video driver: a demuxer and decoder of their own
// on a second reading of the file, made at the first grab, walked to the
// wanted picture and converted to 0x00RRGGBB words.
#include <new>
#include <vector>

#include "base/error_text.h"
#include "platform/ffmpeg/native_video_state.h"
#include "platform/video_timing.h"

// Fetches single pictures from a video without disturbing its playing, through an input, decoder
// and scaler separate from the player's. native_video_grab_frame creates this record on the first
// grab and hands video_grab_walk three callbacks: rewind, next picture and jump to a time. Each
// picture delivered lands in the picture member, which is then converted into pixels. The record
// and its counter last from grab to grab, so the walk can go on from where the previous one ended.
// There is no locking here, so grabs on one video must not overlap.
struct VideoGrab {
  FfmpegInput input;
  AVFormatContext* format = nullptr;  // the input's
  int video_index = -1;
  int64_t origin_us = 0;
  PictureDecoder decoder;
  Picture picture, following;
  GrabCounter counter{0};
  SwsContext* scaler = nullptr;
  std::vector<uint32_t> pixels;
};

namespace {

int read_grab_packet(void* user, AVPacket* out)
{
  auto* g = static_cast<VideoGrab*>(user);
  return demuxer_read(g->format, g->video_index, out, nullptr, nullptr);
}

int grab_rewind(void* user)
{
  auto* g = static_cast<VideoGrab*>(user);
  // Seek and flush belong together: without the flush the decoder could still deliver pictures
  // from before the jump.
  demuxer_seek(g->format, g->origin_us, 0);
  picture_decoder_flush(&g->decoder);
  return 1;
}

int grab_next(void* user)
{
  auto* g = static_cast<VideoGrab*>(user);
  return picture_decoder_next(&g->decoder, PacketSource{g, read_grab_packet}, &g->picture) ? 1 : 0;
}

int grab_at_time(void* user, int64_t ms)
{
  auto* g = static_cast<VideoGrab*>(user);
  // Milliseconds to the microseconds the decoder counts in: 1500 becomes 1500000.
  const int64_t target_us = ms * 1000;
  demuxer_seek(g->format, g->origin_us, target_us);
  picture_decoder_flush(&g->decoder);
  return picture_decoder_seek(&g->decoder, PacketSource{g, read_grab_packet}, target_us, &g->picture, &g->following);
}

void grab_free(VideoGrab* g)
{
  // Accepts null, and also a record whose opening stopped halfway, which is how grab_open uses it.
  if (!g) return;
  sws_freeContext(g->scaler);
  picture_decoder_close(&g->decoder);
  ffmpeg_input_close(&g->input);
  delete g;
}

// The second reading, opened as the first was.
ErrorCode grab_open(NativeVideo* v, VideoGrab** out)
{
  NativeSoundIo io{};
  // A source that can't be opened twice can play but gives no grabs.
  if (!v->source.open_second) return ERR_READFILE;
  if (ErrorCode code = v->source.open_second(v->source.user, &io)) return code;
  auto* g = new (std::nothrow) VideoGrab;
  if (!g) return ERR_MEM;
  if (!g->picture.frame || !g->following.frame) {
    grab_free(g);
    return ERR_MEM;
  }
  int step = ffmpeg_input_open(&g->input, &io, nullptr);
  if (step == FFMPEG_INPUT_OK) {
    g->format = g->input.format;
    g->video_index = av_find_best_stream(g->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    g->origin_us = g->format->start_time != AV_NOPTS_VALUE ? g->format->start_time : 0;
    step = g->video_index < 0 ? FFMPEG_INPUT_UNKNOWN
                              : picture_decoder_open(&g->decoder, g->format->streams[g->video_index], g->origin_us,
                                                     v->source.decoder_threads);
  }
  // A positive step is reported by its number, any other failure by the file's name, as in the
  // open for playing. The name is the player's, so it outlives grab_free.
  if (step != FFMPEG_INPUT_OK) {
    grab_free(g);
    if (step > 0) {
      set_error_arg_index(step);
      return ERR_DIRECTSHOW;
    }
    set_error_arg_string(v->name.c_str());
    return ERR_LOADVIDEO;
  }
  // Only pictures are wanted here, so the sound is discarded along with the other streams.
  for (unsigned i = 0; i < g->format->nb_streams; i++)
    if (static_cast<int>(i) != g->video_index) g->format->streams[i]->discard = AVDISCARD_ALL;
  *out = g;
  return ERR_NONE;
}

}  // namespace

void native_video_grab_free(NativeVideo* v)
{
  grab_free(v->grab);
  // Cleared so that a later grab opens a new record instead of using the freed one.
  v->grab = nullptr;
}

// The pixels handed out belong to the grab record: they hold until the next grab or until the
// video is freed, and the caller must not free them. modulo counts pixels, not bytes, and equals
// the width because the rows have no padding.
ErrorCode native_video_grab_frame(NativeVideo* v, int64_t value, int mode, const uint32_t** pixels, int32_t* width,
                                  int32_t* height, int32_t* modulo)
{
  if (!v->grab) {
    // A failed open leaves v->grab null, so the next grab tries again from the start.
    if (ErrorCode code = grab_open(v, &v->grab)) return code;
  }
  VideoGrab* g = v->grab;
  const GrabDecoder decoder{g, grab_rewind, grab_next, grab_at_time};
  if (ErrorCode code = video_grab_walk(&g->counter, decoder, value, mode)) return code;
  const AVFrame* f = g->picture.frame;
  // Taken from the decoded frame rather than from the open, since the size may change within a
  // stream.
  const int w = f->width, h = f->height;
  // A picture that grew midway is held to the limit the open set.
  if (int64_t{w} * h * 4 > INT32_MAX) return ERR_MEM;
  try {
    g->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  } catch (...) {
    return ERR_MEM;
  }
  // The picture keeps its size; only the format changes, at w * 4 bytes a row: 640 pixels take
  // 2560.
  if (!picture_convert(&g->scaler, f, reinterpret_cast<uint8_t*>(g->pixels.data()), AV_PIX_FMT_BGR0, w * 4, w, h, 1))
    return ERR_MEM;
  // The converter leaves its padding byte set; the words carry no alpha.
  for (uint32_t& p : g->pixels) p &= 0x00FFFFFFu;
  *pixels = g->pixels.data();
  *width = w;
  *height = h;
  *modulo = w;
  return ERR_NONE;
}
