// The AVI writer: OpenDML (AVI 2.0) files of Motion-JPEG video and a silent
// 16-bit stereo PCM track, which readers of the first format version still
// play through the first RIFF part and its legacy idx1 index. Index chunks
// and the header list have fixed sizes, so they are reserved in place and
// rewritten with a seek; the legacy index collects in a temporary file, so
// nothing grows in memory with the length of the video.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct BitmapHandle;
struct FileHandle;
struct JpegEncoded;

constexpr int AVI_SUPER_INDEX_ENTRIES = 1022;     // index groups per stream
constexpr int AVI_STANDARD_INDEX_ENTRIES = 2044;  // frames per index group
constexpr int AVI_NAME_MAX = 1023;                // bytes of the INAM text

struct AviSuperIndexEntry {
  uint64_t offset;  // of the standard index chunk
  uint32_t size;
  // Samples (audio) or frames (video) the group covers; while the group is
  // open, the frames written before it.
  uint32_t duration;
};

struct AviStandardIndexEntry {
  uint32_t offset;  // of the chunk data, from the start of its RIFF part
  uint32_t size;
};

// Stream 0 is the audio, stream 1 the video.
struct AviWriter {
  FileHandle* file;
  FileHandle* index_file;  // the legacy index while the first part is written
  char index_name[1024];
  int32_t frames, part_frames;
  int32_t width, height, quality, fps;
  int32_t smooth;  // scaling of frames of another size
  uint64_t total_video_bytes, part_video_bytes;  // padded chunk sizes
  uint32_t largest_chunk;
  uint32_t microseconds_per_frame;
  JpegEncoded* jpeg;  // the last frame encoded
  const uint8_t* jpeg_data;
  size_t jpeg_size;
  int32_t channels, bits, block_align, sample_rate, samples_per_frame;
  uint64_t total_samples, part_samples;
  uint8_t* audio_buffer;  // samples_per_frame x block_align bytes of silence
  char name[AVI_NAME_MAX + 1];  // INAM
  int32_t super_index_count;
  AviSuperIndexEntry super_indexes[2][AVI_SUPER_INDEX_ENTRIES];
  AviStandardIndexEntry standard_indexes[2][AVI_STANDARD_INDEX_ENTRIES];
  int32_t entries_used;  // in the current group, the same for both streams
  uint64_t group_base;  // the start of the part the current group belongs to
  int32_t part_index_pairs;
  // A part grows past its limit by one frame before the next part begins.
  int64_t part_limit, later_part_limit;
  uint64_t part_start, movi_start;  // offsets of the part's "RIFF" and movi "LIST"
  uint64_t end;  // of the file: every chunk is appended there
  int32_t legacy_index;  // the first part is being written
  ErrorCode error;  // the first failed write or seek (ERR_WRITE)
};

// Starts the file: ERR_WRONGUSAGE for an fps outside 1 to 1,000,000, one
// whose audio rate would fall to 0, or a size below 1 x 1 (before anything
// is made); ERR_MEM; ERR_WRITEFILE with the name of the file that cannot be
// made; ERR_WRITE. name is the INAM text, cut to AVI_NAME_MAX bytes.
ErrorCode avi_create(const char* file, int fps, int width, int height, int quality, int smooth, const char* name,
                     AviWriter** out);
// One audio chunk of silence and one video frame of the bitmap (scaled to
// the writer's size when it has another): ERR_LOCKBMAP, the scaler's and
// the encoder's errors (the file unchanged), ERR_SAVEANIM once the index
// groups are used up, ERR_WRITE (then every later frame).
ErrorCode avi_write_frame(AviWriter* writer, const BitmapHandle* bitmap, int width, int height);
// Writes the sizes of the current RIFF part and resets its counters.
void avi_part_close(AviWriter* writer);
// Completes the indexes and headers, closes the files and frees the
// writer, whatever went wrong before: its first write error, else 0.
ErrorCode avi_finish(AviWriter* writer);
