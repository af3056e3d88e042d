// The built-in sound output of the audio channels (used when no audio-adapter
// plug-in is installed): one device, our mixer under it, and three ways of
// playing. Samples play from a duplicate of the sample's own buffer, whose
// pass ends the mixer reports as the channel's notifications; streams and
// tracker modules play from a looping buffer of two halves that a streaming
// thread refills; a video's sound plays the same way from the video
// engine's audio server thread.
//
// A sample's shortened last pass and a stream's end are positions in the
// mixer, not timers: the mixer stops or notifies at the exact frame.
// Notifications reach the main loop as per-channel counts in its inbox;
// the loop hands them to channel_event_signalled.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "platform/audio_channel.h"

struct Mixer;

// ---- Device ---------------------------------------------------------------------
// Opens the device once (later calls give 0): 48000 Hz, 16-bit stereo,
// 1024-frame chunks, on the main thread. Without a usable device, or with
// sound switched off, SDL's dummy driver plays silently at real speed.
// ERR_OPENAUDIO when even that fails.
ErrorCode sound_device_open();
void sound_device_close();
// NOSOUND: the device opens on the dummy driver.
void sound_device_set_silent(int on);
// The mixer of the open device, NULL before.
Mixer* sound_device_mixer();
// The driver the device runs on ("disk", "dummy", ...), "" when closed.
const char* sound_device_driver();

// ---- Sample buffers -------------------------------------------------------------
// A buffer of bytes of PCM (bits 8 or 16, channels 1 or 2, rate in Hz),
// filled from data. ERR_LOADSOUND when it cannot be made.
ErrorCode create_sound_buffer(const void* data, int bits, int channels, uint32_t bytes, int rate, SoftBuffer** out);
void release_sound_buffer(SoftBuffer* buffer);

// ---- Sample channels (the library has set state 1 and the loop fields) ---------
ErrorCode sample_channel_prepare(SoftBuffer* sample, AudioChannel* channel, uint32_t length, int rate, int volume,
                                 int pan);
ErrorCode sample_channel_start(AudioChannel* channel);
void sample_channel_free(AudioChannel* channel);
// frequency -1 leaves it; otherwise it alone is set. pan -1 leaves the pan.
void sample_channel_set_attributes(AudioChannel* channel, int frequency, int volume, int pan);
void sample_channel_position(AudioChannel* channel, int32_t* milliseconds, int32_t* passes);

// ---- Notifications (main thread) ------------------------------------------------
// The inbox's channel handler: count notifications of channel index came.
void channel_event_signalled(int index, uint32_t count);
// One notification of the channel, under the channel-table lock.
void channel_notify(AudioChannel* channel);
void wake_after_audio_change();

// ---- Streamed channels --------------------------------------------------------
ErrorCode stream_channel_start(AudioStream* stream, AudioChannel* channel);
// The library has set state 3.
ErrorCode module_channel_start(AudioChannel* channel);
// Stops the streaming thread and reaps; without pause the stream goes back
// to frame 0, with it to where it stopped (*position). The stream's play
// time from the seek.
int64_t stream_channel_stop(AudioStream* stream, AudioChannel* channel, int pause, int32_t* pass, int64_t* position);
void module_channel_stop(AudioChannel* channel);
void stream_channel_set_volume(AudioChannel* channel, int volume);
// Milliseconds played of the stream.
int64_t stream_channel_position(AudioStream* stream);
// Releases every finished channel (script thread).
void channels_reap_finished();

// ---- Video sound (a video's audio server thread) ------------------------------
// The video engine's sound and the native video driver's: a looping buffer
// of two halves; the server thread refills the half that has just played.
struct VideoSoundOutput;
// Exactly bytes of 16-bit PCM into buffer; 0, or -1 once the server was asked
// to stop (or the decoder failed).
using VideoSoundRead = int (*)(void* engine, void* buffer, int bytes, WorkerThread* server);
struct VideoSoundFormat {
  void* engine;           // handed to read
  int32_t channels;       // 1 or 2, 16-bit
  int32_t rate;
  int32_t block_frames;   // frames of one half
  int32_t volume;         // 0..64
  VideoSoundRead read;    // NULL: the video_read_audio hook
};
VideoSoundOutput* video_sound_create(const VideoSoundFormat* format, WorkerThread* server);
// -1 once the server was asked to stop, or the engine's error; else 0.
int video_sound_step(WorkerThread* server, VideoSoundOutput* output);
int video_sound_fill_half(VideoSoundOutput* output, int first_half);
void video_sound_stop(VideoSoundOutput* output);
// Any thread: the buffer stands still where it is (nothing is refilled) or
// plays on.
void video_sound_pause(VideoSoundOutput* output, int paused);
// Any thread: frames the mixer has played since the buffer first played.
uint64_t video_sound_played(VideoSoundOutput* output);
void video_sound_set_volume(VideoSoundOutput* output, int volume);
void video_sound_free(VideoSoundOutput* output);
