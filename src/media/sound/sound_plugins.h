// The seam through which sound plug-ins open streams. The plug-in host
// installs its walk of the sound loader list: it activates the plug-ins a
// LoaderList names, skips those the loader-choice rule excludes, and hands
// each remaining one, in list order, to the visitor with its entry points
// (stubs answering 0 for a plug-in of the foreign code kind). The sound code
// calls OpenStream and decides whether a stream is taken. Until a host
// installs a walk no plug-in is tried.
#pragma once

#include <cstdint>

struct PluginStreamInfo;
struct StreamSamplesRequest;

struct SoundPluginEntries {
  const void* plugin;  // the plug-in's PluginInfo: the loader of the stream
  void* (*open_stream)(const char* file, PluginStreamInfo* info);
  int (*stream_samples)(void* handle, StreamSamplesRequest* request);
  int (*seek_stream)(void* handle, int32_t frame);
  void (*close_stream)(void* handle);
  const char* (*format_name)(void* handle);
};

// Returns non-zero to end the walk (a stream was taken).
using SoundPluginVisitor = int (*)(const SoundPluginEntries* plugin, void* context);
// Walks the plug-ins that loaders admits; the visitor's non-zero result, or 0.
using SoundPluginWalk = int (*)(const char* loaders, SoundPluginVisitor visit, void* context);
// NULL removes the walk.
void sound_set_plugin_walk(SoundPluginWalk walk);

// The name GetAttribute reports for the loader of a sound: "inbuilt" for
// NULL, "native" for the native decoder, else the plug-in's name, which the
// host's namer gives ("plugin" until a host installs one).
using SoundLoaderNamer = const char* (*)(const void* plugin);
void sound_set_loader_namer(SoundLoaderNamer namer);
const char* sound_loader_name(const void* loader);
