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
#include <libswresample/swresample.h>
}

#include "base/error_text.h"
#include "platform/decode_ring.h"
#include "platform/mpeg_hints.h"
#include "platform/native_sound.h"

namespace {

constexpr int kIoBuffer = 32768;
constexpr int kMaxRate = 384000;
// Corrupt packets in a row after which the data counts as ended.
constexpr int kMaxBadPackets = 64;

// Steps of the set-up, reported as ERR_DIRECTSHOW's number.
enum Step : int {
  STEP_IO_BUFFER = 1,
  STEP_IO_CONTEXT = 2,
  STEP_FORMAT_CONTEXT = 3,
  STEP_CODEC_CONTEXT = 4,
  STEP_CODEC_PARAMETERS = 5,
  STEP_CODEC_OPEN = 6,
  STEP_CONVERTER = 7,
  STEP_PACKET = 8,
};

}  // namespace

struct NativeDecoder {
  NativeSoundIo io{};
  AVIOContext* avio = nullptr;
  AVFormatContext* format_ctx = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  int swr_format = -1, swr_rate = 0;  // the input the converter was made for
  AVChannelLayout swr_layout{};
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  AVRational time_base{1, 1};
  int64_t start_pts = 0;
  int64_t preroll_frames = 0;
  NativeSoundFormat format{};
  AVSampleFormat out_format = AV_SAMPLE_FMT_S16;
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

void quiet_logs()
{
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int io_read(void* opaque, uint8_t* buf, int size)
{
  auto* d = static_cast<NativeDecoder*>(opaque);
  int n = d->io.read(d->io.user, buf, size);
  if (n < 0) return AVERROR(EIO);
  return n == 0 ? AVERROR_EOF : n;
}

int64_t io_seek(void* opaque, int64_t offset, int whence)
{
  auto* d = static_cast<NativeDecoder*>(opaque);
  if (whence & AVSEEK_SIZE) return d->io.size ? d->io.size(d->io.user) : -1;
  whence &= ~AVSEEK_FORCE;
  int w = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : whence == SEEK_END ? 2 : -1;
  if (w < 0 || !d->io.seek) return -1;
  return d->io.seek(d->io.user, offset, w);
}

// A demuxer that names another file (a playlist, a reference) gets nothing.
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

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
  swr_free(&d->swr);
  av_channel_layout_uninit(&d->swr_layout);
  avcodec_free_context(&d->codec);
  if (d->format_ctx) avformat_close_input(&d->format_ctx);
  if (d->avio) {
    av_freep(&d->avio->buffer);
    avio_context_free(&d->avio);
  }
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

// The converter for the frame's layout and format; the output keeps the
// rate and layout chosen at the open.
bool make_converter(NativeDecoder* d, const AVChannelLayout* in_layout, AVSampleFormat in_format, int in_rate)
{
  swr_free(&d->swr);
  if (in_rate <= 0 || in_rate > kMaxRate || in_layout->nb_channels <= 0) return false;
  AVChannelLayout in{};
  if (in_layout->order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(in_layout)) {
    av_channel_layout_default(&in, in_layout->nb_channels);
  } else if (av_channel_layout_copy(&in, in_layout) < 0) {
    return false;
  }
  AVChannelLayout out{};
  av_channel_layout_default(&out, d->format.channels);
  int r = swr_alloc_set_opts2(&d->swr, &out, d->out_format, d->format.frequency, &in, in_format, in_rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  av_channel_layout_uninit(&d->swr_layout);
  if (r < 0 || swr_init(d->swr) < 0 || av_channel_layout_copy(&d->swr_layout, in_layout) < 0) {
    swr_free(&d->swr);
    return false;
  }
  d->swr_format = in_format;
  d->swr_rate = in_rate;
  return true;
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
  // Frames may change their format midway (a chained or damaged file): the
  // converter follows what it was made for, not the decoder's latest state.
  if (!d->swr || f->format != d->swr_format || f->sample_rate != d->swr_rate ||
      av_channel_layout_compare(&f->ch_layout, &d->swr_layout) != 0) {
    if (!make_converter(d, &f->ch_layout, static_cast<AVSampleFormat>(f->format), f->sample_rate)) return false;
  }
  int room = swr_get_out_samples(d->swr, f->nb_samples);
  if (room < 0) return false;
  d->converted.resize(static_cast<size_t>(room) * static_cast<size_t>(bpf));
  uint8_t* out = d->converted.data();
  int n = swr_convert(d->swr, &out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
  if (n < 0) return false;
  d->converted.resize(static_cast<size_t>(n) * static_cast<size_t>(bpf));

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
  quiet_logs();
  NativeDecoder* d = new (std::nothrow) NativeDecoder;
  if (!d) return ERR_MEM;
  d->io = *io;
  d->streamed = streamed;

  int64_t file_size = io->size ? io->size(io->user) : -1;
  HintReader reader{&d->io};
  MpegHints hints;
  mpeg_length_hints(hint_read_at, &reader, file_size, &hints);
  if (!io->seek || io->seek(io->user, 0, 0) != 0) return unknown_format(d, name);

  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
  if (!buffer) return setup_failure(d, STEP_IO_BUFFER);
  d->avio = avio_alloc_context(buffer, kIoBuffer, 0, d, io_read, nullptr, io_seek);
  if (!d->avio) {
    av_free(buffer);
    return setup_failure(d, STEP_IO_CONTEXT);
  }
  d->format_ctx = avformat_alloc_context();
  if (!d->format_ctx) return setup_failure(d, STEP_FORMAT_CONTEXT);
  d->format_ctx->pb = d->avio;
  d->format_ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
  d->format_ctx->io_open = refuse_nested_open;
  // MP3's table of contents only approximates a position: seek by the index
  // the demuxer builds from the frames it has read instead, which is exact.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "usetoc", "0", 0);
  int opened = avformat_open_input(&d->format_ctx, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    d->format_ctx = nullptr;  // freed by the failed open
    return unknown_format(d, name);
  }
  if (avformat_find_stream_info(d->format_ctx, nullptr) < 0) return unknown_format(d, name);
  const AVCodec* codec = nullptr;
  d->stream = av_find_best_stream(d->format_ctx, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d->stream < 0 || !codec) return unknown_format(d, name);
  AVStream* st = d->format_ctx->streams[d->stream];
  d->codec = avcodec_alloc_context3(codec);
  if (!d->codec) return setup_failure(d, STEP_CODEC_CONTEXT);
  if (avcodec_parameters_to_context(d->codec, st->codecpar) < 0) return setup_failure(d, STEP_CODEC_PARAMETERS);
  d->codec->pkt_timebase = st->time_base;
  if (avcodec_open2(d->codec, codec, nullptr) < 0) return setup_failure(d, STEP_CODEC_OPEN);
  int rate = d->codec->sample_rate;
  int channels = d->codec->ch_layout.nb_channels;
  // A rate no sound card plays marks a damaged header (and would size the
  // ring at gigabytes).
  if (rate <= 0 || rate > kMaxRate || channels <= 0) return unknown_format(d, name);

  AVSampleFormat in_format = d->codec->sample_fmt;
  d->out_format = in_format == AV_SAMPLE_FMT_U8 || in_format == AV_SAMPLE_FMT_U8P ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
  NativeSoundFormat& f = d->format;
  f.bits = d->out_format == AV_SAMPLE_FMT_U8 ? 8 : 16;
  f.channels = channels == 1 ? 1 : 2;
  f.bytes_per_frame = f.bits / 8 * f.channels;
  f.frequency = rate;
  f.seekable = 1;
  if (!make_converter(d, &d->codec->ch_layout, in_format, rate)) return setup_failure(d, STEP_CONVERTER);
  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  if (!d->packet || !d->frame) return setup_failure(d, STEP_PACKET);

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
