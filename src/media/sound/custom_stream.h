// Custom music streams (kind 6): the frames come from the script's
// "FillMusicBuffer" handler, which FillMusicBuffer queues as buffer nodes;
// the channel's reader (the platform's streaming thread or the adapter's
// server) consumes them. The queue has a lock of its own: the reader marks
// nodes done and never frees them; FillMusicBuffer frees done nodes only
// under the lock. A read takes the lock once for the whole request.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/error_codes.h"
#include "media/sound/sample_format.h"
#include "pantomime/vm_api.h"

struct SoundStream;
struct VmState;

// One queued buffer; its data follow it in the same block.
struct MusicBufferNode {
  MusicBufferNode* next;
  MusicBufferNode* previous;
  uint8_t* data;  // NULL for the end marker
  int32_t bytes;
  int32_t consumed;  // frames
  int32_t frames;
  int32_t done;
};

struct CustomStream {
  std::mutex lock;
  MusicBufferNode* head = nullptr;
  MusicBufferNode* tail = nullptr;
  int32_t frequency = 0;  // also the frames the stream wants queued ahead
  int32_t bits = 0, channels = 0, bytes_per_frame = 0;
  SampleFormat format = SAMPLEFMT_NONE;
  int32_t supplied = 0;   // the running count of frames supplied
  int32_t refill = 0;     // the next start asks for fresh data
};

// A kind-6 stream of pitch and format (SAMPLEFMT_MONO8U, STEREO8U, MONO16 or
// STEREO16): unknown length, never seekable. ERR_MEM.
ErrorCode custom_stream_create(int32_t pitch, SampleFormat format, SoundStream** out);
// Frees what is queued and the custom part (sound_stream_close calls it).
void custom_stream_free(CustomStream* c);
// Drops every queued node.
void custom_stream_drop(CustomStream* c);
// frames wanted: the queue's frames until an end marker (*end set), silence
// where the queue runs dry.
int64_t custom_stream_read(CustomStream* c, void* buffer, int64_t frames, int* end);
// Frames queued and not yet consumed; *ended when an end marker waits.
int64_t custom_stream_queued(CustomStream* c, int* ended);
// Appends a node of frames (the data copied, NULL data for the end marker)
// after freeing the done nodes at the head; the supplied count grows by
// frames. ERR_MEM.
ErrorCode custom_stream_append(CustomStream* c, const uint8_t* data, int32_t frames);

// Calls the script's "FillMusicBuffer" handler for the music: frames wanted
// ("samples") and count. ERR_NOFMBHANDLER when none is installed, else the
// handler's error.
ErrorCode custom_stream_ask(VmState* s, ObjectRef music, int32_t frames, int32_t count);
// Whether a "FillMusicBuffer" handler is installed.
int custom_stream_handler_installed();
