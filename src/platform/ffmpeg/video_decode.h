// The pieces of the native video driver that touch FFmpeg's decoders: where
// packets come from, the picture decoder with its exact seek, the picture
// converter, and the sound decoder that resamples to the mixer's format.
// Times are microseconds of media time: 0 is the container's start.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/ffmpeg/sound_convert.h"

// Damaged packets in a row after which a stream counts as ended.
constexpr int kMaxBadPackets = 64;

// Packets of one stream, in order.
struct PacketSource {
  void* user;
  // The next packet into packet: 1; 0 at the end of the data; -1 when the
  // reader was asked to stop.
  int (*read)(void* user, AVPacket* packet);
};

// The next packet of any stream: 1; 0 at the end of the data, or after
// kMaxBadPackets failed reads in a row.
int demuxer_read_any(AVFormatContext* format, AVPacket* packet);
// The next packet of stream index. Packets of other streams go to other
// (which takes their data) when given, else they are dropped.
int demuxer_read(AVFormatContext* format, int index, AVPacket* packet, void (*other)(void* user, AVPacket* packet),
                 void* user);

// A decoder and the packets it is fed: the decoding loop both the pictures
// and the sound go through.
struct CodecFeed {
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  int bad_packets = 0;
  bool sent_flush = false, drained = false;
};
// The decoder's next frame: 1; 0 at the end of the data (then drained);
// -1 when the source was asked to stop. Damaged packets and frames are
// skipped, kMaxBadPackets in a row end the data.
int codec_feed_receive(CodecFeed* feed, const PacketSource& source, AVFrame* frame);
// After a seek.
void codec_feed_flush(CodecFeed* feed);

// The media time of a timestamp of the stream.
int64_t stream_time_us(const AVStream* stream, int64_t origin_us, int64_t ts);
// Seeks the demuxer to the key frame at or before target (the start when
// there is none, or when that fails too: the caller decodes up to the target).
void demuxer_seek(AVFormatContext* format, int64_t origin_us, int64_t target_us);

// ---- Pictures ------------------------------------------------------------------------
// A decoded picture and its media time; empty when its frame holds nothing.
struct Picture {
  AVFrame* frame = av_frame_alloc();  // NULL when out of memory
  int64_t time_us = 0;
  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() { av_frame_free(&frame); }
  bool held() const { return frame && frame->buf[0]; }
  void clear()
  {
    if (frame) av_frame_unref(frame);
  }
  // Takes the other's picture; the other is left empty.
  void take(Picture& other)
  {
    clear();
    av_frame_move_ref(frame, other.frame);
    time_us = other.time_us;
  }
};

struct PictureDecoder {
  CodecFeed feed;
  const AVStream* stream = nullptr;
  int64_t origin_us = 0;
  int64_t frame_us = 40000;     // one frame's length where the pictures say nothing
  int64_t last_time_us = -1;    // of the last picture decoded
};
// 0; -1 when no decoder knows the stream; else the failing FfmpegStep.
int picture_decoder_open(PictureDecoder* decoder, const AVStream* stream, int64_t origin_us, int threads);
void picture_decoder_close(PictureDecoder* decoder);
// Forgets what was sent (after a seek).
void picture_decoder_flush(PictureDecoder* decoder);
// The next picture: true; false at the end of the data or a stop. Its time
// is its timestamp, else one frame after the last picture's.
bool picture_decoder_next(PictureDecoder* decoder, const PacketSource& source, Picture* picture);
// After demuxer_seek: decodes up to the picture shown at target. shown := the
// last picture at or before target (the first when all lie after it), next
// := the one after it (left empty at the end). false when none came.
bool picture_decoder_seek(PictureDecoder* decoder, const PacketSource& source, int64_t target_us, Picture* shown,
                          Picture* next);

// Pixel formats of the display's codes 0..13; AV_PIX_FMT_NONE for others.
AVPixelFormat display_pixel_format(int code);
// Converts the whole picture into width x height pixels of format at
// bytes_per_row, SWS_BICUBIC when smooth, else SWS_POINT. The context is made
// anew only when a size or format changes. false when that fails.
bool picture_convert(SwsContext** context, const AVFrame* frame, uint8_t* pixels, AVPixelFormat format,
                     int bytes_per_row, int width, int height, int smooth);

// ---- Sound ---------------------------------------------------------------------------
// The mixer's format: 16-bit stereo at 48000 Hz.
constexpr int kSoundRate = 48000;
constexpr int kSoundFrameBytes = 4;

struct SoundDecoder {
  CodecFeed feed;
  const AVStream* stream = nullptr;
  int64_t origin_us = 0;
  AVFrame* frame = nullptr;
  SoundConverter converter;  // to kSoundRate, stereo, 16-bit
  std::vector<uint8_t> pcm;  // converted and not taken yet, from pcm_at
  size_t pcm_at = 0;
  int64_t skip_to = 0;       // output frames before this one are dropped
  int64_t next_frame = 0;    // output frame number of the next converted sample
  bool synced = false;       // false until the first frame after a flush tells where it is
  bool flushed_converter = false;
};
// 0 when the stream's sound can be decoded.
int sound_decoder_open(SoundDecoder* decoder, const AVStream* stream, int64_t origin_us);
void sound_decoder_close(SoundDecoder* decoder);
// Forgets what was sent; the next sound delivered is that at target, with
// silence before the stream's first sample when that comes later.
void sound_decoder_flush(SoundDecoder* decoder, int64_t target_us);
// Fills bytes (whole frames) with the sound that follows: the bytes of
// decoded sound (fewer at the end of the data, the rest is silence), or -1
// when the source was asked to stop.
int sound_decoder_read(SoundDecoder* decoder, const PacketSource& source, uint8_t* out, int bytes);
