/*
 * Connects FFmpeg's demuxer to the caller's read, seek and size callbacks. Opening builds the I/O
 * buffer, the I/O context and the format context in that order, then probes the data; closing
 * releases what exists, so it also serves a half-finished open. FFmpeg keeps the FfmpegInput's
 * address for its callbacks, so the record must not move while open.
 */
#include "platform/ffmpeg/ffmpeg_input.h"

#include <mutex>

namespace {

constexpr int kIoBuffer = 32768;

int io_read(void* opaque, uint8_t* buf, int size)
{
  const NativeSoundIo& io = static_cast<FfmpegInput*>(opaque)->io;
  int n = io.read(io.user, buf, size);
  if (n < 0) return AVERROR(EIO);
  // FFmpeg wants an error code at the end of data, not a count of 0.
  return n == 0 ? AVERROR_EOF : n;
}

int64_t io_seek(void* opaque, int64_t offset, int whence)
{
  const NativeSoundIo& io = static_cast<FfmpegInput*>(opaque)->io;
  // This is a question about the length, not a move; -1 means unknown.
  if (whence & AVSEEK_SIZE) return io.size ? io.size(io.user) : -1;
  whence &= ~AVSEEK_FORCE;
  int w = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : whence == SEEK_END ? 2 : -1;
  if (w < 0 || !io.seek) return -1;
  return io.seek(io.user, offset, w);
}

int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

void ffmpeg_quiet_logs()
{
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int ffmpeg_input_open(FfmpegInput* in, const NativeSoundIo* io, AVDictionary** options)
{
  ffmpeg_quiet_logs();
  in->io = *io;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
  if (!buffer) return FFMPEG_STEP_IO_BUFFER;
  in->avio = avio_alloc_context(buffer, kIoBuffer, 0, in, io_read, nullptr, io_seek);
  if (!in->avio) {
    av_free(buffer);
    return FFMPEG_STEP_IO_CONTEXT;
  }
  in->format = avformat_alloc_context();
  if (!in->format) {
    ffmpeg_input_close(in);
    return FFMPEG_STEP_FORMAT_CONTEXT;
  }
  in->format->pb = in->avio;
  // Tells FFmpeg that the I/O context is ours, so closing the format leaves it for
  // ffmpeg_input_close to free.
  in->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  in->format->io_open = refuse_nested_open;
  if (avformat_open_input(&in->format, nullptr, nullptr, options) < 0) {
    in->format = nullptr;  // freed by the failed open
    ffmpeg_input_close(in);
    return FFMPEG_INPUT_UNKNOWN;
  }
  if (avformat_find_stream_info(in->format, nullptr) < 0) {
    ffmpeg_input_close(in);
    return FFMPEG_INPUT_UNKNOWN;
  }
  return FFMPEG_INPUT_OK;
}

void ffmpeg_input_close(FfmpegInput* in)
{
  if (in->format) avformat_close_input(&in->format);
  if (in->avio) {
    // Freed through the context because FFmpeg may have replaced the buffer allocated at the open.
    av_freep(&in->avio->buffer);
    avio_context_free(&in->avio);
  }
}
