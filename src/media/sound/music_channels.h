// Musics on audio channels: a stream plays from a looping buffer of two
// halves that a thread refills (the platform's streaming thread, or on an
// audio adapter the "Audio adapter server" with halves of one second); a
// module is rendered into the buffer as it plays (halves of 50 ms on the
// platform, straight into the adapter's pull).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct AudioChannel;
struct SoundStream;
struct ModuleState;
struct MusicRecord;

// Reserves a channel (state 6; channel -1 for any) and starts the music's
// stream (state 4) or module (state 3) on it with times, passes done and
// volume. On failure the channel is free again.
ErrorCode music_channel_start(VmState* s, MusicRecord* music, ObjectRef object, int32_t times, int32_t passes,
                              int32_t volume, int32_t channel);
// Stops the channel that plays the stream, if any: *passes the channel's
// pass count; keeping the position, the stream stays where it played to
// (*position), else it goes back to frame 0.
void stream_channel_stop(SoundStream* stream, int keep, int32_t* passes, int64_t* position);
// Stops the channel that plays the module; without keep the module starts
// again from its beginning.
void module_channel_stop(ModuleState* module, int keep);
// The volume of the channel that plays the stream or module (channel -1:
// the first that plays it).
void channel_set_music_volume(const SoundStream* stream, const ModuleState* module, int32_t volume, int32_t channel);
// The channel (not finished) that plays the module, NULL when none does.
AudioChannel* module_channel(const ModuleState* module);
// Brings the play states up to what the channels did: a stream whose end
// has played reads stopped from then on (on the platform its channel is
// released at once; an adapter's channel plays out its second first).
void music_channels_refresh();
// Releases a channel that still holds the stream after its end (an
// adapter's last second), before the stream plays again.
void stream_channel_release_ended(SoundStream* stream);
// The stream's position in milliseconds as its output plays it.
int64_t music_stream_position_ms(SoundStream* stream);

// ---- The audio-adapter path (music_adapter.cpp) -------------------------------------
struct AdapterStreamFeed;
// Starts a stream on a reserved adapter channel: its halves, the server
// thread, AllocAudioChannel. ERR_MEM, ERR_THREAD, ERR_ALLOCCHANNEL.
ErrorCode adapter_stream_start(AudioChannel* channel, SoundStream* stream);
// Stops it: FreeAudioChannel, the server, the position kept or not.
void adapter_stream_stop(AudioChannel* channel, SoundStream* stream, int keep, int32_t* passes, int64_t* position);
// Releases a channel whose end has played, the stream left where it is.
void adapter_stream_release(AudioChannel* channel, SoundStream* stream);
// The pull of a module (state 3) or stream (state 4) channel.
int32_t adapter_music_pull(AudioChannel* channel, void* buffer, int32_t frames);
// A stream channel that ended a second ago is released.
void adapter_music_reap(AudioChannel* channel);
// The position of a stream on this path.
int64_t adapter_stream_position_ms(const SoundStream* stream);
