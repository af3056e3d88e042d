// The audio-adapter path: a plug-in that installs itself as audio adapter
// plays every channel, pulling frames from the host through one callback.
// The plug-in host fills an AudioAdapterEntries with the plug-in's five entry
// points (stubs answering 0 and NULL for a plug-in of the foreign code kind)
// and calls set_audio_adapter while it activates the plug-ins the applet
// requires. Passes always play whole on this path: a "time" that cuts the
// last pass is the platform output's.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/plugin.h"  // PLUGINCAPS_AUDIOADAPTER

struct AudioChannel;

constexpr uint32_t AUDIOADAPTER_EXCLUSIVE = 1;    // flags bit 0: no other adapter may replace it
constexpr uint32_t AUDIOADAPTER_ATTRIBUTES = 2;   // flags bit 1: only change the installed adapter's values
constexpr int32_t kAdapterBlockFrames = 2048;     // audiovalue1's default

// One item of a plug-in tag list; a list ends with tag 0.
struct AudioTag {
  uint32_t tag;
  uint32_t reserved;
  int64_t value;
};
static_assert(sizeof(AudioTag) == 16, "the plug-in interface fixes this layout");
enum : uint32_t { AUDIOTAG_VOLUME = 1, AUDIOTAG_PANNING = 2, AUDIOTAG_PITCH = 3 };
// The installer's tags.
enum : uint32_t { ADAPTERTAG_BLOCK_FRAMES = 1, ADAPTERTAG_CHANNELS = 2 };

// The pull callback: (two values it does not use, output buffer, frames
// wanted, user data = the AudioChannel) -> frames delivered.
using AudioPull = int32_t (*)(void* unused1, void* unused2, void* buffer, int32_t frames, void* user);

struct AudioAdapterEntries {
  const void* plugin;      // the plug-in's PluginInfo
  uint32_t capabilities;   // its PluginCaps
  void* (*open_audio)(void* zero1, void* zero2);
  void (*close_audio)(void* audio);
  void* (*alloc_channel)(void* audio, int32_t format, int32_t frequency, int32_t volume, AudioPull pull,
                         void* zero1, void* user, void* zero2);
  void (*free_channel)(void* audio, void* channel);
  void (*set_channel_attributes)(void* audio, void* channel, const AudioTag* tags);
};

struct AudioAdapter {
  AudioAdapterEntries entries;
  uint32_t flags;          // AUDIOADAPTER_EXCLUSIVE
  int32_t audiovalue1;     // frames per block of a video's sound
  int32_t audiovalue2;     // the channel count
  void* audio;             // OpenAudio's handle
};

// ERR_OLDAPPLET before applet version 6.0; ERR_WRONGUSAGE without
// PLUGINCAPS_AUDIOADAPTER; ERR_SETADAPTER outside the activation window,
// over an exclusive adapter, or for a channel count of 0 (then no adapter
// is left).
ErrorCode set_audio_adapter(const AudioAdapterEntries* plugin, uint32_t flags, const AudioTag* tags);
// The plug-in host opens the window while it activates the required plug-ins.
void audio_adapter_allow_install(int on);
// The installed adapter, NULL for the platform's output.
AudioAdapter* audio_adapter();
int audio_adapter_installed();
// Forgets the adapter (shutdown, tests).
void audio_adapter_forget();

// ---- The host's side (audio_channels and the sample, music and video code) ----------
// AllocAudioChannel for the channel; 0 or ERR_ALLOCCHANNEL.
ErrorCode adapter_channel_alloc(AudioChannel* channel, int32_t format, int32_t frequency, int32_t volume);
// FreeAudioChannel, then waits until no pull of the channel runs.
void adapter_channel_release(AudioChannel* channel);
// SetChannelAttributes with the values that are not -1 (volume, panning,
// pitch in this order); an empty list is not sent.
void adapter_channel_set(AudioChannel* channel, int32_t volume, int32_t panning, int32_t pitch);
// The pull callback handed to every AllocAudioChannel.
int32_t adapter_pull(void* unused1, void* unused2, void* buffer, int32_t frames, void* user);
// Releases the channels that ended more than a second ago.
void adapter_reap_finished();
