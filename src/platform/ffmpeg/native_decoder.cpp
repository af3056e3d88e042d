// The native sound decoder over FFmpeg: a demuxer on a custom I/O context
// over the caller's callbacks, the stream's decoder, and a converter to
// packed 16-bit (8-bit data stays 8-bit) at the file's own rate.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "base/error_text.h"
#include "platform/decode_ring.h"
#include "platform/ffmpeg/ffmpeg_input.h"
#include "platform/ffmpeg/sound_convert.h"
#include "platform/mpeg_hints.h"
#include "platform/native_sound.h"

namespace {

// Corrupt packets in a row after which the data counts as ended.
constexpr int kMaxBadPackets = 64;

}  // namespace

struct NativeDecoder {
  NativeSoundIo io{};
  FfmpegInput input;
  AVFormatContext* format_ctx = nullptr;  // the input's
  AVCodecContext* codec = nullptr;
  SoundConverter converter;  // to the output format chosen at the open
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  AVRational time_base{1, 1};
  int64_t start_pts = 0;
  int64_t preroll_frames = 0;
  NativeSoundFormat format{};
  int streamed = 0;

  std::mutex lock;           // the FFmpeg state below, the reading and seeking
  int64_t next_frame = 0;    // frame number of the next sample decoded
  int64_t skip_to = 0;       // frames before this one are dropped (a seek's target)
  bool synced = true;        // false until the first frame after a seek tells its position
  bool drained = false;      // the decoder gave its last frame
  bool sent_flush = false;
  bool touched = false;      // something was decoded since the open
  int bad_packets = 0;
  std::vector<uint8_t> converted;  // one frame's PCM
  int64_t position = 0;      // frames delivered since the last seek, plus its target

  DecodeRing* ring = nullptr;
  std::thread ring_thread;
};

namespace {

struct HintReader {
  NativeSoundIo* io;
};

int hint_read_at(void* user, int64_t offset, uint8_t* buffer, int size)
{
  NativeSoundIo* io = static_cast<HintReader*>(user)->io;
  if (!io->seek || io->seek(io->user, offset, 0) != offset) return 0;
  int got = 0;
  while (got < size) {
    int n = io->read(io->user, buffer + got, size - got);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

void free_decoder(NativeDecoder* d)
{
  if (!d) return;
  av_frame_free(&d->frame);
  av_packet_free(&d->packet);
  sound_converter_free(&d->converter);
  avcodec_free_context(&d->codec);
  ffmpeg_input_close(&d->input);
  delete d;
}

ErrorCode setup_failure(NativeDecoder* d, int step)
{
  free_decoder(d);
  set_error_arg_index(step);
  return ERR_DIRECTSHOW;
}

ErrorCode unknown_format(NativeDecoder* d, const char* name)
{
  free_decoder(d);
  set_error_arg_string(name ? name : "");
  return ERR_OPENSOUND2;
}

int64_t pts_to_frame(const NativeDecoder* d, int64_t pts)
{
  return av_rescale_q_rnd(pts - d->start_pts, d->time_base, AVRational{1, d->format.frequency},
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Converts the frame in d->frame into d->converted, dropping what lies
// before the seek target.
bool convert_frame(NativeDecoder* d)
{
  AVFrame* f = d->frame;
  const int bpf = d->format.bytes_per_frame;
  d->converted.clear();
  int n = sound_converter_run(&d->converter, f, &d->converted);
  if (n < 0) return false;

  if (!d->synced) {
    int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    d->next_frame = pts != AV_NOPTS_VALUE ? pts_to_frame(d, pts) : d->skip_to;
    d->synced = true;
  }
  int64_t first = d->next_frame;
  d->next_frame += n;
  if (first < d->skip_to) {
    int64_t drop = std::min<int64_t>(d->skip_to - first, n);
    d->converted.erase(d->converted.begin(), d->converted.begin() + drop * bpf);
  }
  return true;
}

// Decodes the next frame into d->converted (which may stay empty). False at
// the end of the data, or when decoding failed for good.
bool decode_next(NativeDecoder* d)
{
  d->converted.clear();
  d->touched = true;
  if (d->drained) return false;
  for (;;) {
    int r = avcodec_receive_frame(d->codec, d->frame);
    if (r == 0) {
      bool ok = convert_frame(d);
      av_frame_unref(d->frame);
      if (!ok) d->drained = true;
      return ok;
    }
    if (r != AVERROR(EAGAIN) || d->sent_flush) {
      d->drained = true;
      return false;
    }
    r = av_read_frame(d->format_ctx, d->packet);
    if (r < 0) {
      avcodec_send_packet(d->codec, nullptr);
      d->sent_flush = true;
      continue;
    }
    if (d->packet->stream_index == d->stream) {
      r = avcodec_send_packet(d->codec, d->packet);
      if (r < 0 && r != AVERROR(EAGAIN)) {
        // A damaged packet is skipped; a run of them ends the data.
        if (++d->bad_packets > kMaxBadPackets) {
          av_packet_unref(d->packet);
          d->drained = true;
          return false;
        }
      } else {
        d->bad_packets = 0;
      }
    }
    av_packet_unref(d->packet);
  }
}

void seek_locked(NativeDecoder* d, int64_t frame)
{
  frame = std::max<int64_t>(frame, 0);
  // Lossy decoders need the frames before the target to rebuild it exactly
  // (MP3's bit reservoir, overlapping transforms): seek earlier, decode up.
  int64_t preroll = d->preroll_frames;
  int64_t ts = d->start_pts + av_rescale_q(std::max<int64_t>(frame - preroll, 0), AVRational{1, d->format.frequency},
                                           d->time_base);
  if (frame == 0 || avformat_seek_file(d->format_ctx, d->stream, INT64_MIN, ts, ts, 0) < 0)
    avformat_seek_file(d->format_ctx, d->stream, INT64_MIN, INT64_MIN, INT64_MIN, 0);
  avcodec_flush_buffers(d->codec);
  d->skip_to = frame;
  d->synced = false;
  d->drained = d->sent_flush = false;
  d->bad_packets = 0;
  d->converted.clear();
  d->position = frame;
}

void ring_body(NativeDecoder* d)
{
  DecodeRing* ring = d->ring;
  std::vector<uint8_t> chunk;
  while (decode_ring_wait_turn(ring)) {
    uint64_t generation;
    bool more;
    {
      std::lock_guard<std::mutex> hold(d->lock);
      generation = decode_ring_generation(ring);
      more = decode_next(d);
      chunk.swap(d->converted);
    }
    if (!chunk.empty() && !decode_ring_write(ring, generation, chunk.data(), chunk.size())) break;
    if (!more) decode_ring_mark_end(ring, generation);
  }
}

int64_t read_whole(NativeDecoder* d, uint8_t* out, int64_t frames)
{
  const int bpf = d->format.bytes_per_frame;
  int64_t capacity = frames * bpf, written = 0;
  if (d->touched || d->position) seek_locked(d, 0);
  while (written < capacity && decode_next(d)) {
    int64_t n = std::min<int64_t>(static_cast<int64_t>(d->converted.size()), capacity - written);
    std::memcpy(out + written, d->converted.data(), static_cast<size_t>(n));
    written += n;
  }
  std::memset(out + written, d->format.bits == 8 ? 128 : 0, static_cast<size_t>(capacity - written));
  d->converted.clear();
  d->position = frames;
  return frames;
}

}  // namespace

ErrorCode native_sound_open(const char* name, const NativeSoundIo* io, int streamed, NativeSoundFormat* format,
                            NativeDecoder** out)
{
  *out = nullptr;
  NativeDecoder* d = new (std::nothrow) NativeDecoder;
  if (!d) return ERR_MEM;
  d->io = *io;
  d->streamed = streamed;

  int64_t file_size = io->size ? io->size(io->user) : -1;
  HintReader reader{&d->io};
  MpegHints hints;
  mpeg_length_hints(hint_read_at, &reader, file_size, &hints);
  if (!io->seek || io->seek(io->user, 0, 0) != 0) return unknown_format(d, name);

  // MP3's table of contents only approximates a position: seek by the index
  // the demuxer builds from the frames it has read instead, which is exact.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "usetoc", "0", 0);
  int opened = ffmpeg_input_open(&d->input, io, &options);
  av_dict_free(&options);
  if (opened == FFMPEG_INPUT_UNKNOWN) return unknown_format(d, name);
  if (opened != FFMPEG_INPUT_OK) return setup_failure(d, opened);
  d->format_ctx = d->input.format;
  const AVCodec* codec = nullptr;
  d->stream = av_find_best_stream(d->format_ctx, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d->stream < 0 || !codec) return unknown_format(d, name);
  AVStream* st = d->format_ctx->streams[d->stream];
  d->codec = avcodec_alloc_context3(codec);
  if (!d->codec) return setup_failure(d, FFMPEG_STEP_CODEC_CONTEXT);
  if (avcodec_parameters_to_context(d->codec, st->codecpar) < 0) return setup_failure(d, FFMPEG_STEP_CODEC_PARAMETERS);
  d->codec->pkt_timebase = st->time_base;
  if (avcodec_open2(d->codec, codec, nullptr) < 0) return setup_failure(d, FFMPEG_STEP_CODEC_OPEN);
  int rate = d->codec->sample_rate;
  int channels = d->codec->ch_layout.nb_channels;
  // A rate no sound card plays marks a damaged header (and would size the
  // ring at gigabytes).
  if (rate <= 0 || rate > kMaxSoundRate || channels <= 0) return unknown_format(d, name);

  AVSampleFormat in_format = d->codec->sample_fmt;
  SoundConverter& c = d->converter;
  c.out_format = in_format == AV_SAMPLE_FMT_U8 || in_format == AV_SAMPLE_FMT_U8P ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
  NativeSoundFormat& f = d->format;
  f.bits = c.out_format == AV_SAMPLE_FMT_U8 ? 8 : 16;
  f.channels = channels == 1 ? 1 : 2;
  f.bytes_per_frame = f.bits / 8 * f.channels;
  f.frequency = rate;
  f.seekable = 1;
  c.out_channels = f.channels;
  c.out_rate = rate;
  if (!sound_converter_make(&c, &d->codec->ch_layout, in_format, rate)) return setup_failure(d, FFMPEG_STEP_CONVERTER);
  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  if (!d->packet || !d->frame) return setup_failure(d, FFMPEG_STEP_PACKET);

  d->time_base = st->time_base;
  // Sixteen MP3 frames rebuild its bit reservoir (a simple signal coded at a
  // low rate leans on it for many frames); PCM needs nothing before the target.
  if (av_get_exact_bits_per_sample(codec->id) == 0) d->preroll_frames = 18432 + st->codecpar->seek_preroll;
  d->start_pts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  if (hints.frames > 0) {
    f.length = hints.frames;
    double seconds = static_cast<double>(hints.frames) / rate;
    f.bit_rate = static_cast<int32_t>(std::clamp(static_cast<double>(hints.audio_bytes) / seconds / 128.0, 0.0, 2e9));
  } else {
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
      f.length = av_rescale_q_rnd(st->duration, st->time_base, AVRational{1, rate}, AV_ROUND_DOWN);
    } else if (d->format_ctx->duration > 0) {
      f.length = av_rescale_rnd(d->format_ctx->duration, rate, AV_TIME_BASE, AV_ROUND_DOWN);
    }
    // Only MPEG audio tells its bit rate; the music code works out that of
    // other formats from their frames.
    f.bit_rate = hints.bit_rate;
  }
  f.total_bytes = f.length * f.bytes_per_frame;
  d->synced = true;
  *format = f;
  *out = d;
  return ERR_NONE;
}

int64_t native_sound_read(NativeDecoder* d, void* destination, int64_t frames, int* end)
{
  if (end) *end = 0;
  if (frames <= 0) return 0;
  if (!d->streamed) {
    std::lock_guard<std::mutex> hold(d->lock);
    return read_whole(d, static_cast<uint8_t*>(destination), frames);
  }
  if (!d->ring && native_ring_start(d) != ERR_NONE) return 0;
  const size_t want = static_cast<size_t>(frames) * static_cast<size_t>(d->format.bytes_per_frame);
  auto* out = static_cast<uint8_t*>(destination);
  size_t got = 0;
  while (got < want) {
    int ended = 0;
    got += decode_ring_read(d->ring, out + got, want - got, &ended);
    if (ended) {
      if (end) *end = 1;
      break;
    }
    if (got < want && !decode_ring_wait_data(d->ring, 100) && decode_ring_drained(d->ring)) break;
  }
  int64_t delivered = static_cast<int64_t>(got / static_cast<size_t>(d->format.bytes_per_frame));
  std::lock_guard<std::mutex> hold(d->lock);
  d->position += delivered;
  return delivered;
}

void native_sound_seek(NativeDecoder* d, int64_t frame)
{
  std::lock_guard<std::mutex> hold(d->lock);
  seek_locked(d, frame);
  if (d->ring) decode_ring_reset(d->ring);
}

int64_t native_sound_position(NativeDecoder* d)
{
  std::lock_guard<std::mutex> hold(d->lock);
  return d->position;
}

void native_sound_close(NativeDecoder* d)
{
  if (!d) return;
  native_ring_stop(d);
  free_decoder(d);
}

ErrorCode native_ring_start(NativeDecoder* d)
{
  if (d->ring) return ERR_NONE;
  size_t second = static_cast<size_t>(d->format.frequency) * static_cast<size_t>(d->format.bytes_per_frame);
  d->ring = decode_ring_init(3 * second, 2 * second);
  if (!d->ring) return ERR_MEM;
  try {
    d->ring_thread = std::thread(ring_body, d);
  } catch (...) {
    decode_ring_free(d->ring);
    d->ring = nullptr;
    return ERR_THREAD;
  }
  return ERR_NONE;
}

void native_ring_stop(NativeDecoder* d)
{
  if (!d->ring) return;
  decode_ring_request_stop(d->ring);
  if (d->ring_thread.joinable()) d->ring_thread.join();
  decode_ring_free(d->ring);
  d->ring = nullptr;
}

int native_ring_running(NativeDecoder* d) { return d->ring != nullptr; }
