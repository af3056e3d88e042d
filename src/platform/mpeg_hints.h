// Length hints of MPEG audio files, read from their first bytes: the bit
// rate of the first frame header and the frame count of a Xing or VBRI
// header, so that a variable-rate file gets its true length without being
// decoded to the end.
#pragma once

#include <cstdint>

constexpr int MPEG_HINT_BLOCK = 16384;

struct MpegHints {
  int32_t bit_rate;     // kbit/s of the frame header at the block's start; 0: none
  int64_t frames;       // sample frames counted by a Xing or VBRI header; 0: none
  int64_t audio_bytes;  // file size less the ID3v2 tag (valid with frames)
  int64_t tag_size;     // bytes of a leading ID3v2 tag, 0 without one
};

// Reads up to size bytes at offset; the number read (0 at the end or on
// failure).
using HintReadAt = int (*)(void* user, int64_t offset, uint8_t* buffer, int size);

// Reads the first MPEG_HINT_BLOCK bytes (again after a longer ID3v2 tag)
// and fills hints; file_size < 0 (unknown) gives no frame count.
void mpeg_length_hints(HintReadAt read_at, void* user, int64_t file_size, MpegHints* hints);

// Its steps, on bytes already read.
// Size of an ID3v2 tag at data (header, body and footer), 0 when none.
int64_t id3v2_tag_size(const uint8_t* data, int64_t size);
// The bit rate (kbit/s) and samples per frame of a frame header; 0 for
// both when the four bytes are not a usable header.
struct MpegFrameInfo {
  int32_t bit_rate;
  int32_t samples_per_frame;
};
MpegFrameInfo mpeg_frame_info(const uint8_t* header);
