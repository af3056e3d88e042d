// The "native" sound decoder: any sound file the system's decoders know,
// turned into PCM, read through the caller's own file callbacks (the file
// layer, a linked file's window) without a copy on disk. Either decoded
// whole into memory, or streamed: a decoder thread fills a ring (see
// decode_ring.h) that a playing channel or a reader drains.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct NativeDecoder;

// The file, as the caller reads it. Called on the opening thread and on the
// decoder's own thread, never on two at once.
struct NativeSoundIo {
  void* user;
  // Bytes read into buffer, 0 at the end, < 0 on failure.
  int (*read)(void* user, uint8_t* buffer, int size);
  // whence 0 from the start, 1 from the current position, 2 from the end;
  // the new position, < 0 on failure.
  int64_t (*seek)(void* user, int64_t offset, int whence);
  // The size in bytes, < 0 when unknown.
  int64_t (*size)(void* user);
};

// What the stream record receives: 16-bit signed or 8-bit unsigned
// interleaved PCM at the file's own rate, mono or stereo (more channels are
// mixed down to two).
struct NativeSoundFormat {
  int32_t bits;
  int32_t bytes_per_frame;
  int32_t channels;
  int32_t frequency;
  int64_t length;       // frames
  int64_t total_bytes;  // length x bytes per frame
  int32_t seekable;
  int32_t bit_rate;     // average, kbit/s
};

// Opens the file for whole decoding (streamed 0) or streaming. name is only
// used in messages. ERR_OPENSOUND2 (with the name) when the file has no
// audio stream the decoders know, ERR_DIRECTSHOW (with the failing step)
// when setting up the decoding fails, ERR_MEM. Nested opens are refused: a
// playlist or reference file reaches no other file or address.
ErrorCode native_sound_open(const char* name, const NativeSoundIo* io, int streamed, NativeSoundFormat* format,
                            NativeDecoder** decoder);
// Whole decoding: decodes from the start into destination, at most frames
// frames, fills what the file did not deliver with silence, returns frames.
// Streaming: delivers frames from the ring (starting it on first use),
// fewer at the end of the data, which sets *end (may be NULL) once.
int64_t native_sound_read(NativeDecoder* decoder, void* destination, int64_t frames, int* end);
// Makes frame the next one read (decoded up to it exactly); a running ring
// is emptied and refilled from there.
void native_sound_seek(NativeDecoder* decoder, int64_t frame);
// Frames delivered since the open or the last seek, plus that seek's frame.
int64_t native_sound_position(NativeDecoder* decoder);
// Stops the ring, frees everything.
void native_sound_close(NativeDecoder* decoder);

// The streaming ring: three seconds, refilled from two. ERR_MEM, ERR_THREAD.
// A ring already running is kept.
ErrorCode native_ring_start(NativeDecoder* decoder);
// Stops its thread and frees it; nothing when none runs.
void native_ring_stop(NativeDecoder* decoder);
int native_ring_running(NativeDecoder* decoder);
