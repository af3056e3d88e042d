/*
 * Feeds packets from a PacketSource to FFmpeg decoders and delivers timed pictures or a continuous
 * run of sound. Pictures and sound both go through codec_feed_receive, which keeps the end-of-data
 * state in CodecFeed. Picture times come from timestamps, while sound is placed by timestamp once
 * after a flush and by counting output frames from then on. After the demuxer has been moved, the
 * decoder's flush has to come before the next read, since it clears the old position's state.
 */
#include "platform/ffmpeg/video_decode.h"

#include <algorithm>
#include <cstring>

#include "platform/ffmpeg/ffmpeg_input.h"

namespace {

// Silence put before a sound that starts after the position played from,
// at most (a timestamp far off marks damage, not a pause).
constexpr int64_t kMaxLeadFrames = 10 * kSoundRate;

// A damaged packet is dropped; a run of them ends the stream.
bool count_bad(int* bad_packets) { return ++*bad_packets > kMaxBadPackets; }

// 0; -1 when no decoder knows the stream; else the failing FfmpegStep.
int open_feed(CodecFeed* feed, const AVStream* stream, int threads)
{
  // A failure returns with the feed half made; the callers then run their own close function,
  // which frees whatever exists.
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return -1;
  AVCodecContext* c = feed->codec = avcodec_alloc_context3(codec);
  if (!c) return FFMPEG_STEP_CODEC_CONTEXT;
  if (avcodec_parameters_to_context(c, stream->codecpar) < 0) return FFMPEG_STEP_CODEC_PARAMETERS;
  c->pkt_timebase = stream->time_base;
  c->thread_count = threads > 0 ? threads : 0;
  if (avcodec_open2(c, codec, nullptr) < 0) return -1;
  return (feed->packet = av_packet_alloc()) ? 0 : FFMPEG_STEP_PACKET;
}

void close_feed(CodecFeed* feed)
{
  // Both calls accept null and reset the pointer, so a half-opened feed can be closed, and closed
  // again.
  av_packet_free(&feed->packet);
  avcodec_free_context(&feed->codec);
}

int64_t frame_timestamp(const AVFrame* f)
{
  return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
}

}  // namespace

int demuxer_read_any(AVFormatContext* format, AVPacket* packet)
{
  // The count starts anew with each call: 64 failures are passed over and the 65th ends the data.
  for (int bad = 0;;) {
    int r = av_read_frame(format, packet);
    if (r >= 0) return 1;
    // A packet cut off by the end of a damaged file fails alone: those after it may still be whole.
    if (r == AVERROR_EOF || count_bad(&bad)) return 0;
  }
}

int demuxer_read(AVFormatContext* format, int index, AVPacket* packet, void (*other)(void* user, AVPacket* packet),
                 void* user)
{
  while (demuxer_read_any(format, packet)) {
    if (packet->stream_index == index) return 1;
    if (other) other(user, packet);
    // Releases the packet when other did not take its data; on a packet already emptied this does
    // nothing.
    av_packet_unref(packet);
  }
  return 0;
}

int64_t stream_time_us(const AVStream* stream, int64_t origin_us, int64_t ts)
{
  // With a time base of 1/90000, ts 180000 is 2000000 us; an origin of 500000 makes it 1500000.
  // AV_NOPTS_VALUE is no time, so callers test for it first.
  return av_rescale_q(ts, stream->time_base, AV_TIME_BASE_Q) - origin_us;
}

void demuxer_seek(AVFormatContext* format, int64_t origin_us, int64_t target_us)
{
  const int64_t ts = origin_us + std::max<int64_t>(target_us, 0);
  // Stream -1 makes the timestamps microseconds of the container's clock, hence the added origin.
  // The upper limit equals the target so that the seek does not land after it.
  if (target_us > 0 && avformat_seek_file(format, -1, INT64_MIN, ts, ts, 0) >= 0) return;
  if (avformat_seek_file(format, -1, INT64_MIN, origin_us, origin_us, 0) >= 0) return;
  // Last resort for files that cannot be sought by time: back to byte 0.
  av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE);
}

int codec_feed_receive(CodecFeed* f, const PacketSource& source, AVFrame* frame)
{
  // Frames are taken out before another packet goes in, so a packet is read only once the decoder
  // has answered EAGAIN.
  while (!f->drained) {
    int r = avcodec_receive_frame(f->codec, frame);
    if (r == 0) return 1;
    // A frame that failed (frame threads report it here) is skipped: the
    // decoder may still hold frames after it.
    if (r != AVERROR_EOF && r != AVERROR(EAGAIN)) {
      if (count_bad(&f->bad_packets)) f->drained = true;
      continue;
    }
    // Once the end was sent no packet can follow, so even EAGAIN has to count as drained or the
    // loop would read on past the end.
    if (r == AVERROR_EOF || f->sent_flush) {
      f->drained = true;
      break;
    }
    int read = source.read(source.user, f->packet);
    // A stop leaves the feed's flags as they were, so a later call carries on from here.
    if (read < 0) return -1;
    if (read == 0) {
      // The null packet tells the decoder that no more input comes; it then gives out the frames
      // it held back, until AVERROR_EOF.
      avcodec_send_packet(f->codec, nullptr);
      f->sent_flush = true;
      continue;
    }
    r = avcodec_send_packet(f->codec, f->packet);
    av_packet_unref(f->packet);
    if (r < 0 && r != AVERROR(EAGAIN)) {
      if (count_bad(&f->bad_packets)) f->drained = true;
    } else {
      f->bad_packets = 0;
    }
  }
  return 0;
}

void codec_feed_flush(CodecFeed* f)
{
  // This also takes the decoder out of draining, so the flags below must be cleared with it for
  // packets to be read again.
  avcodec_flush_buffers(f->codec);
  f->sent_flush = f->drained = false;
  f->bad_packets = 0;
}

// ---- Pictures ------------------------------------------------------------------------

int picture_decoder_open(PictureDecoder* d, const AVStream* stream, int64_t origin_us, int threads)
{
  if (int step = open_feed(&d->feed, stream, threads)) {
    picture_decoder_close(d);
    return step;
  }
  d->stream = stream;
  d->origin_us = origin_us;
  AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  // 30000/1001 frames a second gives 33367 us. Without a usable rate the default length stays; the
  // minimum of 1 keeps estimated times moving forward.
  if (rate.num > 0 && rate.den > 0) d->frame_us = std::max<int64_t>(av_rescale(1000000, rate.den, rate.num), 1);
  return 0;
}

void picture_decoder_close(PictureDecoder* d) { close_feed(&d->feed); }

void picture_decoder_flush(PictureDecoder* d)
{
  codec_feed_flush(&d->feed);
  // Marks that no picture came since the flush: one without a timestamp then gets time 0 instead
  // of continuing from the old position.
  d->last_time_us = -1;
}

bool picture_decoder_next(PictureDecoder* d, const PacketSource& source, Picture* p)
{
  p->clear();
  if (codec_feed_receive(&d->feed, source, p->frame) <= 0) return false;
  int64_t ts = frame_timestamp(p->frame);
  p->time_us = ts != AV_NOPTS_VALUE ? stream_time_us(d->stream, d->origin_us, ts)
                                    : d->last_time_us < 0 ? 0 : d->last_time_us + d->frame_us;
  d->last_time_us = p->time_us;
  return true;
}

bool picture_decoder_seek(PictureDecoder* d, const PacketSource& source, int64_t target_us, Picture* shown,
                          Picture* next)
{
  shown->clear();
  bool have = false;
  // For target 100000 and pictures at 40000, 80000 and 120000, shown ends as 80000 and next as
  // 120000. If the data ends first, shown keeps the last picture and next is empty, because
  // picture_decoder_next clears it before decoding.
  while (picture_decoder_next(d, source, next)) {
    if (have && next->time_us > target_us) return true;
    shown->take(*next);
    have = true;
    if (shown->time_us >= target_us) {
      // shown already reached the target, so one more picture is decoded just to fill next. The
      // result can be ignored: a failure leaves next empty, and shown is still good.
      picture_decoder_next(d, source, next);
      return true;
    }
  }
  return have;
}

AVPixelFormat display_pixel_format(int code)
{
  // 16- and 32-bit codes are words in host order; the "swapped" ones are
  // the other byte order.
  static const AVPixelFormat kFormats[] = {
      AV_PIX_FMT_RGB555LE, AV_PIX_FMT_BGR555LE, AV_PIX_FMT_RGB555BE, AV_PIX_FMT_BGR555BE,
      AV_PIX_FMT_RGB565LE, AV_PIX_FMT_BGR565LE, AV_PIX_FMT_RGB565BE, AV_PIX_FMT_BGR565BE,
      AV_PIX_FMT_RGB24,    AV_PIX_FMT_BGR24,
      AV_PIX_FMT_BGRA,     // 0xAARRGGBB
      AV_PIX_FMT_ARGB,     // 0xBBGGRRAA
      AV_PIX_FMT_ABGR,     // 0xRRGGBBAA
      AV_PIX_FMT_RGBA,     // 0xAABBGGRR
  };
  // The 32-bit rows name bytes in memory order: on a little-endian host the word 0xAARRGGBB is
  // stored as B, G, R, A, hence BGRA.
  static_assert(AV_HAVE_BIGENDIAN == 0, "the table is for little-endian hosts");
  return code >= 0 && code < 14 ? kFormats[code] : AV_PIX_FMT_NONE;
}

bool picture_convert(SwsContext** context, const AVFrame* f, uint8_t* pixels, AVPixelFormat format,
                     int bytes_per_row, int width, int height, int smooth)
{
  if (format == AV_PIX_FMT_NONE || width < 1 || height < 1 || f->width < 1 || f->height < 1) return false;
  *context = sws_getCachedContext(*context, f->width, f->height, static_cast<AVPixelFormat>(f->format), width, height,
                                  format, smooth ? SWS_BICUBIC : SWS_POINT, nullptr, nullptr, nullptr);
  if (!*context) return false;
  // Only the first plane is set, as the display formats are packed. The context stays with the
  // caller, who passes it in again for the next picture.
  uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  int strides[4] = {bytes_per_row, 0, 0, 0};
  return sws_scale(*context, f->data, f->linesize, 0, f->height, planes, strides) == height;
}

// ---- Sound ---------------------------------------------------------------------------

int sound_decoder_open(SoundDecoder* d, const AVStream* stream, int64_t origin_us)
{
  d->stream = stream;
  d->origin_us = origin_us;
  d->converter.out_channels = 2;
  d->converter.out_format = AV_SAMPLE_FMT_S16;
  d->converter.out_rate = kSoundRate;
  const AVCodecContext* c = nullptr;
  if (open_feed(&d->feed, stream, 1) == 0 && (d->frame = av_frame_alloc())) {
    c = d->feed.codec;
    if (c->sample_rate > 0 && c->sample_rate <= kMaxSoundRate && c->ch_layout.nb_channels > 0 &&
        sound_converter_make(&d->converter, &c->ch_layout, c->sample_fmt, c->sample_rate))
      return 0;
  }
  sound_decoder_close(d);
  return -1;
}

void sound_decoder_close(SoundDecoder* d)
{
  av_frame_free(&d->frame);
  sound_converter_free(&d->converter);
  close_feed(&d->feed);
}

void sound_decoder_flush(SoundDecoder* d, int64_t target_us)
{
  codec_feed_flush(&d->feed);
  // What the converter holds belongs to the old position.
  const AVCodecContext* c = d->feed.codec;
  // Remaking the converter discards its delayed samples. If this fails it is left empty, and
  // sound_converter_run tries again with the next frame.
  sound_converter_make(&d->converter, &c->ch_layout, c->sample_fmt, c->sample_rate);
  d->pcm.clear();
  d->pcm_at = 0;
  // Counted in output frames: a target of 1500000 us is frame 72000.
  d->skip_to = av_rescale(std::max<int64_t>(target_us, 0), kSoundRate, 1000000);
  d->synced = false;
  d->flushed_converter = false;
}

namespace {

// Places the converted samples of one decoded frame (appended at from) on
// the timeline: the first after a flush finds its place from its timestamp.
void place_samples(SoundDecoder* d, size_t from, int64_t frames, int64_t ts)
{
  if (!d->synced) {
    d->synced = true;
    int64_t first = ts != AV_NOPTS_VALUE
                        ? av_rescale(stream_time_us(d->stream, d->origin_us, ts), kSoundRate, 1000000)
                        : d->skip_to;
    // With skip_to 48000 and a first sample at 50000, 2000 frames of silence go in before it, and
    // the block then starts at 48000 exactly.
    if (first > d->skip_to) {
      const int64_t lead = std::min(first - d->skip_to, kMaxLeadFrames);
      d->pcm.insert(d->pcm.begin() + static_cast<std::ptrdiff_t>(from), static_cast<size_t>(lead * kSoundFrameBytes),
                    0);
      frames += lead;
      first = d->skip_to;
    }
    d->next_frame = first;
  }
  // From here position is a running count; later timestamps are not looked at, so their rounding
  // cannot open gaps or overlaps.
  const int64_t first = d->next_frame;
  d->next_frame += frames;
  if (first < d->skip_to) {
    // A block of 1024 frames starting at 47000 with skip_to 48000 loses its first 1000. A block
    // wholly before skip_to is erased, yet next_frame still advances past it.
    const int64_t drop = std::min(d->skip_to - first, frames);
    auto at = d->pcm.begin() + static_cast<std::ptrdiff_t>(from);
    d->pcm.erase(at, at + static_cast<std::ptrdiff_t>(drop * kSoundFrameBytes));
  }
}

// Decodes and converts more sound into pcm. false at the end of the data,
// and with *stopped set when the source was asked to stop.
bool decode_more(SoundDecoder* d, const PacketSource& source, bool* stopped)
{
  for (;;) {
    if (d->feed.drained) {
      if (d->flushed_converter) return false;
      // The converter's tail, as a decoder's last frames.
      d->flushed_converter = true;
      const size_t from = d->pcm.size();
      const int n = sound_converter_run(&d->converter, nullptr, &d->pcm);
      if (n > 0) place_samples(d, from, n, AV_NOPTS_VALUE);
      return n > 0;
    }
    const int r = codec_feed_receive(&d->feed, source, d->frame);
    if (r < 0) {
      *stopped = true;
      return false;
    }
    // 0 comes only with drained set, so the next turn goes on to the converter's tail.
    if (r == 0) continue;
    const size_t from = d->pcm.size();
    const int n = sound_converter_run(&d->converter, d->frame, &d->pcm);
    const int64_t ts = frame_timestamp(d->frame);
    av_frame_unref(d->frame);
    if (n < 0) {
      // Setting both flags ends the sound for good: later calls return false at once, until a
      // flush.
      d->feed.drained = d->flushed_converter = true;
      return false;
    }
    place_samples(d, from, n, ts);
    // True even if nothing was added, as when the whole block was skipped; sound_decoder_read then
    // simply asks again.
    return true;
  }
}

}  // namespace

int sound_decoder_read(SoundDecoder* d, const PacketSource& source, uint8_t* out, int bytes)
{
  int filled = 0;
  bool stopped = false;
  while (filled < bytes) {
    const size_t left = d->pcm.size() - d->pcm_at;
    if (left > 0) {
      const size_t n = std::min(left, static_cast<size_t>(bytes - filled));
      std::memcpy(out + filled, d->pcm.data() + d->pcm_at, n);
      filled += static_cast<int>(n);
      d->pcm_at += n;
      continue;
    }
    // Everything was taken, so the buffer restarts at 0 instead of growing with the length of the
    // sound.
    d->pcm.clear();
    d->pcm_at = 0;
    if (!decode_more(d, source, &stopped)) break;
  }
  if (stopped) return -1;
  std::memset(out + filled, 0, static_cast<size_t>(bytes - filled));
  return filled;
}
