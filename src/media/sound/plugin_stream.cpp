// Kind 5: streams of sound plug-ins, opened through the walk the plug-in
// host installs (sound_plugins.h).
#include <algorithm>
#include <cstring>

#include "media/sound/sound_kinds.h"
#include "media/sound/sound_plugins.h"
#include "media/sound/sound_stream.h"

namespace {

SoundPluginWalk g_walk = nullptr;
SoundLoaderNamer g_namer = nullptr;

struct OpenRequest {
  SoundStream* stream;
  const char* file;
  const char* adapter;
  int32_t subsong;
};

// Bytes per frame as the plug-in interface defines them: a depth other than
// 8 and 16 counts as one byte and gets no format.
int32_t plugin_bytes_per_frame(int32_t bits, int32_t channels)
{
  if (bits == 16 && channels == 2) return 4;
  if ((bits == 8 && channels == 2) || (bits == 16 && channels == 1)) return 2;
  return 1;
}

int try_plugin(const SoundPluginEntries* p, void* context)
{
  auto* r = static_cast<OpenRequest*>(context);
  if (!p->open_stream) return 0;
  PluginStreamInfo info{};
  info.subsong = r->subsong;
  info.subsongs = 1;
  info.adapter = r->adapter ? r->adapter : "";
  void* handle = p->open_stream(r->file, &info);
  if (!handle) return 0;
  // Frames of other channel counts would overrun buffers sized by the
  // bytes-per-frame rule, and a frequency below 1 divides every time rule.
  if ((info.channels != 1 && info.channels != 2) || info.frequency < 1) {
    if (p->close_stream) p->close_stream(handle);
    return 0;
  }
  SoundStream* s = r->stream;
  s->plugin = *p;
  s->plugin_handle = handle;
  s->audio.length = std::max(info.frames, 0);
  s->audio.channels = info.channels;
  s->audio.bits = info.bits;
  s->audio.frequency = info.frequency;
  s->audio.bytes_per_frame = plugin_bytes_per_frame(info.bits, info.channels);
  s->length_bytes = s->audio.length * s->audio.bytes_per_frame;
  s->seekable = info.flags & PLUGINSTREAM_SEEKABLE ? 1 : 0;
  s->subsong_count = static_cast<uint32_t>(std::max(info.subsongs, 1));
  s->flags = info.flags & (STREAMFLAG_BIG_ENDIAN | STREAMFLAG_SIGNED);
  return 1;
}

}  // namespace

void sound_set_plugin_walk(SoundPluginWalk walk) { g_walk = walk; }
void sound_set_loader_namer(SoundLoaderNamer namer) { g_namer = namer; }

const char* sound_loader_name(const void* loader)
{
  if (!loader) return "inbuilt";
  if (loader == SOUND_LOADER_NATIVE) return "native";
  const char* name = g_namer ? g_namer(loader) : nullptr;
  return name ? name : "plugin";
}

int plugin_stream_open(SoundStream* s, const char* file, const char* loaders, const char* adapter, int32_t subsong,
                       const void** loader)
{
  if (!g_walk) return 0;
  OpenRequest r{s, file, adapter, subsong};
  if (!g_walk(loaders, try_plugin, &r)) return 0;
  *loader = s->plugin.plugin;
  return 1;
}

int64_t plugin_stream_read(SoundStream* s, void* buffer, int64_t n, int* end)
{
  // A depth without format cannot be delivered as frames of one.
  if (s->format == SAMPLEFMT_NONE || !s->plugin.stream_samples) {
    *end = 1;
    return 0;
  }
  StreamSamplesRequest request{buffer, static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)), 0, 0};
  s->plugin.stream_samples(s->plugin_handle, &request);
  *end = request.end != 0;
  const int64_t written = std::clamp<int64_t>(request.written, 0, request.frames);
  s->audio.position += written;
  return written;
}

void plugin_stream_seek(SoundStream* s, int64_t frame)
{
  if (!s->seekable && frame != 0) return;
  if (frame < 0 || frame > INT32_MAX) return;
  if (s->plugin.seek_stream) s->plugin.seek_stream(s->plugin_handle, static_cast<int32_t>(frame));
  s->audio.position = frame;
}

void plugin_stream_close(SoundStream* s)
{
  if (s->plugin.close_stream) s->plugin.close_stream(s->plugin_handle);
  s->plugin_handle = nullptr;
}

const char* plugin_stream_format_name(const SoundStream* s)
{
  const char* name = s->plugin.format_name ? s->plugin.format_name(s->plugin_handle) : nullptr;
  return name ? name : "";
}
