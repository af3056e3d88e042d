// A demuxer over the caller's file callbacks (a custom I/O context), shared
// by the sound decoder and the video driver. Files are never opened by name:
// a demuxer that names another file (a playlist, a reference movie) is
// refused, so the data reach no other file or address.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/native_sound.h"

struct FfmpegInput {
  NativeSoundIo io{};
  AVIOContext* avio = nullptr;
  AVFormatContext* format = nullptr;
};

// Steps of the set-up, reported as ERR_DIRECTSHOW's number.
enum FfmpegStep : int {
  FFMPEG_STEP_IO_BUFFER = 1,
  FFMPEG_STEP_IO_CONTEXT = 2,
  FFMPEG_STEP_FORMAT_CONTEXT = 3,
  FFMPEG_STEP_CODEC_CONTEXT = 4,
  FFMPEG_STEP_CODEC_PARAMETERS = 5,
  FFMPEG_STEP_CODEC_OPEN = 6,
  FFMPEG_STEP_CONVERTER = 7,
  FFMPEG_STEP_PACKET = 8,
};
// What ffmpeg_input_open gives besides a step.
enum : int { FFMPEG_INPUT_OK = 0, FFMPEG_INPUT_UNKNOWN = -1 };

// FFmpeg's own messages stay off (once per process).
void ffmpeg_quiet_logs();
// Opens the data at the io's current position and reads the stream
// information. 0; a FfmpegStep when memory ran out; FFMPEG_INPUT_UNKNOWN
// when no demuxer knows the data. options (may be NULL) go to the demuxer.
// A failed open leaves the input closed.
int ffmpeg_input_open(FfmpegInput* input, const NativeSoundIo* io, AVDictionary** options);
void ffmpeg_input_close(FfmpegInput* input);
