// The decoders of the video engine: the records a video plug-in (or the
// built-in CDXL decoder) fills, the eleven operations every decoder offers,
// and the VideoDecoder that every engine call goes through. A plug-in of the
// foreign code kind is never called: its calls yield 0 or NULL.
#pragma once

#include <cstddef>
#include <cstdint>

// Filled by OpenVideo. The engine zeroes bytes 0-47 and presets the rest.
struct VideoFormat {
  int32_t width, height;
  int32_t duration_ms;    // 0 unknown
  int32_t sample_rate;
  int32_t channels;       // 0 no sound, 1 mono, 2 stereo (16-bit)
  int32_t seek_by_bytes;  // SeekVideo positions are byte offsets
  int32_t byte_rate;      // bytes per second, for seeking by bytes
  int32_t argb_output;    // 32-bit pixels into the engine's buffer, else planar YUV 4:2:0
  uint32_t flags;         // bit 0 seekable
  uint8_t reserved[4];
  double frame_duration;  // seconds, 0 none
  int64_t file_size;      // preset -2: the engine finds it out; -1 unknown
  const char* adapter;    // preset: the file adapter for plug-ins, NULL for the built-in decoder
};
static_assert(sizeof(VideoFormat) == 64);
static_assert(offsetof(VideoFormat, flags) == 32 && offsetof(VideoFormat, frame_duration) == 40);
static_assert(offsetof(VideoFormat, file_size) == 48 && offsetof(VideoFormat, adapter) == 56);
enum : uint32_t { VIDEOFORMAT_SEEKABLE = 1 };

// Filled by NextPacket.
struct VideoPacket {
  void* packet;     // opaque, freed with FreePacket
  int32_t audio;    // non-zero: sound
  int32_t size;     // bytes, counted against the queue limits
  uint8_t reserved[8];
  double time;      // presentation time in seconds, -1 none
};
static_assert(sizeof(VideoPacket) == 32 && offsetof(VideoPacket, time) == 24);

// Zeroed by the engine before each DecodeVideoFrame.
struct VideoFrameInfo {
  uint8_t** planes;      // Y, U, V; with ARGB output planes[0] is the buffer to write
  int32_t* strides;      // row strides in bytes
  int32_t repeat;        // each repeat lasts half a frame duration more
  int32_t byte_position;  // of the picture's packet
  double dts, pts;       // -1 none
};
static_assert(sizeof(VideoFrameInfo) == 40 && offsetof(VideoFrameInfo, dts) == 24);

struct AudioFrameInfo {
  int16_t* buffer;   // interleaved signed 16-bit PCM
  int32_t capacity;  // bytes
  int32_t written;   // out
  int32_t consumed;  // in: 0 on a packet's first call, then what the last call left; out: non-zero when used up
};
static_assert(sizeof(AudioFrameInfo) == 24 && offsetof(AudioFrameInfo, consumed) == 16);

// The eleven entry points, as a plug-in exports them.
struct VideoDecoderOps {
  void* (*open)(const char* file, VideoFormat* format);
  void (*close)(void* handle);
  int (*next_packet)(void* handle, VideoPacket* packet);  // 0 delivered, -1 end, other < 0 none this time
  void (*free_packet)(void* packet);
  int (*decode_video)(void* handle, void* packet, VideoFrameInfo* info);  // 0: a picture
  void (*decode_audio)(void* handle, void* packet, AudioFrameInfo* info);
  int (*seek)(void* handle, uint32_t position, int by_bytes);  // 0 on success
  void (*flush_audio)(void* handle);
  void (*flush_video)(void* handle);
  int32_t (*frame_count)(void* handle);
  const char* (*format_name)(void* handle);
};

enum : int { DECODER_PLUGIN = 1, DECODER_BUILTIN = 2 };

struct VideoDecoder {
  const void* plugin;  // its PluginInfo; NULL built in
  void* handle;
  int kind;            // DECODER_PLUGIN or DECODER_BUILTIN
  int foreign;         // a plug-in of the foreign code kind: never called
  const VideoDecoderOps* ops;
};

// A video plug-in the loader list admits, as the plug-in host hands it over.
struct VideoPluginCandidate {
  const void* plugin;
  const VideoDecoderOps* ops;
  int foreign;
};
// The plug-in host's walk of the video loader list: fills up to max
// candidates in list order for the loader list (disabled plug-ins, plug-ins
// that keep out of lists and those that want to be named already left out)
// and returns their number. Until one is installed there are none.
using VideoPluginWalk = int (*)(const char* loaders, VideoPluginCandidate* out, int max);
void video_decoder_set_plugin_walk(VideoPluginWalk walk);

// The admitted plug-ins in order, then the CDXL decoder when the list admits
// "inbuilt". The first that opens the file fills *out; false when none did.
bool video_decoder_open(const char* file, const char* loaders, VideoFormat* format, VideoDecoder* out);
// The same over a decoder table of the caller's (tests).
bool video_decoder_open_with(const VideoDecoderOps* ops, const char* file, VideoFormat* format, VideoDecoder* out);

void vdec_close(VideoDecoder* d);
int vdec_next_packet(const VideoDecoder* d, VideoPacket* packet);
void vdec_free_packet(const VideoDecoder* d, void* packet);
int vdec_decode_video(const VideoDecoder* d, void* packet, VideoFrameInfo* info);
void vdec_decode_audio(const VideoDecoder* d, void* packet, AudioFrameInfo* info);
int vdec_seek(const VideoDecoder* d, uint32_t position, int by_bytes);
void vdec_flush_audio(const VideoDecoder* d);
void vdec_flush_video(const VideoDecoder* d);
int32_t vdec_frame_count(const VideoDecoder* d);
const char* vdec_format_name(const VideoDecoder* d);
// SeekVideo 0, FlushVideo, FlushAudio.
void vdec_rewind(const VideoDecoder* d);
