// Samples: sounds held whole in memory (SampleData), the SAMPLE script
// objects that own them (SampleRecord), and the conversions the sample
// commands, the music code and the plug-in table share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "media/sound/sample_format.h"

struct VmState;
struct SoftBuffer;

// The largest sample: its bytes must fit the i32 length of every record.
constexpr int64_t kSampleMaxBytes = INT32_MAX;

struct SampleData {
  uint8_t* data;          // owned (mem_alloc)
  int32_t bits;           // 8 or 16
  int32_t bytes_per_frame;
  int32_t channels;
  uint32_t flags;         // STREAMFLAG_BIG_ENDIAN, STREAMFLAG_SIGNED
  int32_t frames;
  SoftBuffer* buffer;     // the platform's copy; NULL with an audio adapter
  SampleFormat format;
  int32_t frequency;
};

struct SampleRecord {
  ObjectHeader header;    // OBJ_SAMPLE
  SampleData* data;
  int32_t volume;         // 0..64
  int32_t pitch;          // Hz
  SampleFormat format;
  int32_t length;         // bytes
  int32_t panning;        // 0..255
  const void* loader;     // the plug-in that read it, SOUND_LOADER_NATIVE, or NULL (inbuilt)
};

// ---- SampleData ---------------------------------------------------------------------
// Decodes the whole stream: ERR_STREAMASSAMPLE for one without a length (a
// module, a plug-in stream of unknown length), ERR_8OR16BITONLY, ERR_MEM
// (also over kSampleMaxBytes), the stream's and the platform buffer's errors.
ErrorCode sample_data_from_stream(const char* file, const char* loaders, const char* adapter, SampleData** out,
                                  const void** loader);
// Takes buffer (frames of format, 8-bit data unsigned or signed as format
// says, 16-bit signed little-endian) and builds the platform buffer
// unless an adapter plays. The buffer is freed on failure too.
ErrorCode sample_data_from_memory(uint8_t* buffer, int32_t frames, int32_t frequency, SampleFormat format,
                                  SampleData** out);
// A deep copy with its own platform buffer at frequency.
ErrorCode sample_data_copy(const SampleData* sample, int32_t frequency, SampleData** out);
// Gives the sample new frames (buffer taken over). When the platform buffer
// cannot be rebuilt the sample keeps its old data and buffer: ERR_LOADSOUND.
ErrorCode sample_data_replace(SampleData* sample, uint8_t* buffer, int32_t frames, int32_t frequency);
// Stops it nowhere: the caller has stopped its channels. NULL allowed.
void sample_data_free(SampleData* sample);

// The PCM as the mixer and WAVE files keep it (unsigned 8-bit, little-endian
// 16-bit): the data themselves, or a converted copy in *copy (mem_alloc, the
// caller frees it). NULL when the copy cannot be made.
const uint8_t* sample_plain_pcm(const SampleData* sample, uint8_t** copy);

// The 16-bit value of sample i (frame x channels + channel) of the data.
int32_t sample_value16(const SampleData* sample, int64_t index);
// The signed value a script sees: 8-bit data -128..127, 16-bit -32768..32767.
int32_t sample_value_signed(const SampleData* sample, int64_t index);

// Options of sample_frames_convert ("loop", "offset", "start", "end").
struct FrameConvertOptions {
  int32_t loop = 1;
  int64_t offset = 0;
  int64_t start = 0;
  int64_t end = 0;  // 0: the source's end
};
// count frames of the source's range start..end into dest, reading from
// start + offset and wrapping by modulo (loop) or writing silence once the
// range is used up. dest takes bits 8 or 16, is_signed for 8 bits, and 1 or
// 2 channels. ERR_SMPRANGE for a negative offset, start or end, an end past
// the source's frames or a start not below the end.
ErrorCode sample_frames_convert(const SampleData* source, const FrameConvertOptions& options, void* dest,
                                int32_t dest_bits, int dest_signed, int32_t dest_channels, int64_t count);

// ---- SAMPLE objects --------------------------------------------------------------------
ObjectHeader** sample_list();
// 0, ERR_FINDARRAY for an automatic handle, ERR_FINDSAMPLE with the id stored.
ErrorCode sample_find(ObjectRef ref, SampleRecord** out);
// The sample's format, data, length in bytes and pitch; 0 with the error
// argument set when it does not exist.
int sample_query_by_id(ObjectRef ref, SampleFormat* format, SampleData** data, int32_t* length, int32_t* pitch);
int sample_is_playing(const SampleData* sample);
// Appends a record over data (volume 64, panning 128) under ref, or under
// an automatic handle when ref is NULL's; NULL when out of memory (data is
// then freed).
SampleRecord* sample_record_add(ObjectRef ref, bool automatic, SampleData* data, int32_t pitch, SampleFormat format,
                                const void* loader);
// Unlinks the record, stops it on every channel, frees its data, object
// data and the record.
void sample_free(VmState* s, SampleRecord* record);
void sample_free_all(VmState* s);
