/*
 * Picks a decoder for a file, then passes each later call through that decoder's operation table
 * with the handle its open returned. The plug-in walk is the one piece of global state; everything
 * else sits in the caller's VideoDecoder, which holds the handle until vdec_close. The wrappers
 * test the decoder first, so one without a table or of the foreign kind gets a fixed result
 * instead of a call.
 */
#include "media/video/engine/video_decoder.h"

#include <atomic>

#include "core/files/loader_list.h"
#include "media/video/cdxl.h"

namespace {

std::atomic<VideoPluginWalk> g_walk{nullptr};

// A foreign plug-in's calls yield 0; every call checks.
bool callable(const VideoDecoder* d) { return d->ops && !d->foreign; }

}  // namespace

void video_decoder_set_plugin_walk(VideoPluginWalk walk) { g_walk.store(walk); }

bool video_decoder_open_with(const VideoDecoderOps* ops, const char* file, VideoFormat* format, VideoDecoder* out)
{
  *out = VideoDecoder{nullptr, nullptr, DECODER_BUILTIN, 0, ops};
  // On failure *out keeps its table but has a NULL handle, so vdec_close on it does nothing.
  out->handle = ops->open(file, format);
  return out->handle != nullptr;
}

bool video_decoder_open(const char* file, const char* loaders, VideoFormat* format, VideoDecoder* out)
{
  // An open that fails may already have written to *format, so each attempt starts again from this
  // copy.
  const VideoFormat preset = *format;
  if (VideoPluginWalk walk = g_walk.load()) {
    VideoPluginCandidate found[64];
    const int n = walk(loaders, found, 64);
    // The second bound keeps the loop inside the array should the walk return more than 64.
    for (int i = 0; i < n && i < 64; i++) {
      if (found[i].foreign || !found[i].ops) continue;
      *format = preset;
      *out = VideoDecoder{found[i].plugin, nullptr, DECODER_PLUGIN, 0, found[i].ops};
      if ((out->handle = found[i].ops->open(file, format))) return true;
    }
  }
  if (!loaderlist_match(loaders, "inbuilt", 0)) return false;
  *format = preset;
  return video_decoder_open_with(cdxl_decoder_ops(), file, format, out);
}

void vdec_close(VideoDecoder* d)
{
  if (callable(d) && d->handle) d->ops->close(d->handle);
  // Clearing the handle makes a second close harmless.
  d->handle = nullptr;
}

// -1 is the end of the file, so a decoder that cannot be called reads as one with no packets.
int vdec_next_packet(const VideoDecoder* d, VideoPacket* p) { return callable(d) ? d->ops->next_packet(d->handle, p) : -1; }
void vdec_free_packet(const VideoDecoder* d, void* packet)
{
  // Flush markers carry a NULL packet and pass through here without reaching the decoder.
  if (callable(d) && packet) d->ops->free_packet(packet);
}
int vdec_decode_video(const VideoDecoder* d, void* packet, VideoFrameInfo* info)
{
  return callable(d) ? d->ops->decode_video(d->handle, packet, info) : 0;
}
void vdec_decode_audio(const VideoDecoder* d, void* packet, AudioFrameInfo* info)
{
  if (callable(d)) d->ops->decode_audio(d->handle, packet, info);
}
int vdec_seek(const VideoDecoder* d, uint32_t position, int by_bytes)
{
  return callable(d) ? d->ops->seek(d->handle, position, by_bytes) : 0;
}
void vdec_flush_audio(const VideoDecoder* d)
{
  // The two flush entries may be NULL in a table; the other entries are called without such a
  // test.
  if (callable(d) && d->ops->flush_audio) d->ops->flush_audio(d->handle);
}
void vdec_flush_video(const VideoDecoder* d)
{
  if (callable(d) && d->ops->flush_video) d->ops->flush_video(d->handle);
}
int32_t vdec_frame_count(const VideoDecoder* d) { return callable(d) ? d->ops->frame_count(d->handle) : 0; }
const char* vdec_format_name(const VideoDecoder* d)
{
  const char* name = callable(d) ? d->ops->format_name(d->handle) : nullptr;
  // Callers get an empty string, never NULL.
  return name ? name : "";
}

void vdec_rewind(const VideoDecoder* d)
{
  // The seek's result is not looked at: both flushes follow even when it fails.
  vdec_seek(d, 0, 0);
  vdec_flush_video(d);
  vdec_flush_audio(d);
}
