// The byte layout of what the AVI writer reserves and rewrites in place:
// the header list and the standard index chunks, built from the writer's
// values as they stand. Both keep their size whatever the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AviWriter;

constexpr size_t AVI_INDEX_CHUNK_BYTES = 16384;  // a standard index chunk with its header

// Little-endian numbers and four-character codes appended to a buffer.
class LeBytes {
 public:
  explicit LeBytes(std::vector<uint8_t>* out) : out_(out) {}
  void u8(uint8_t v) { out_->push_back(v); }
  void u16(uint16_t v) { number(v, 2); }
  void u32(uint32_t v) { number(v, 4); }
  void u64(uint64_t v) { number(v, 8); }
  void tag(const char* code) { out_->insert(out_->end(), code, code + 4); }  // four characters
  void zeros(size_t n) { out_->insert(out_->end(), n, 0); }
  void bytes(const void* data, size_t n)
  {
    const auto* b = static_cast<const uint8_t*>(data);
    out_->insert(out_->end(), b, b + n);
  }

 private:
  void number(uint64_t v, int bytes)
  {
    for (int i = 0; i < bytes; i++) out_->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t>* out_;
};

// The texts of the INFO list besides the name.
extern const char* const AVI_SOFTWARE_TEXT;
extern const char* const AVI_COMMENT_TEXT;

// "LIST" ... "hdrl": avih, the audio and video stream lists with their
// super indexes, the OpenDML list and the INFO list.
void avi_header_list(const AviWriter* w, std::vector<uint8_t>* out);
// The standard index chunk of the current group of a stream (0 audio, 1
// video): AVI_INDEX_CHUNK_BYTES bytes.
void avi_standard_index(const AviWriter* w, int stream, std::vector<uint8_t>* out);
// The chunk id of a stream's data: "00wb" or "01dc".
const char* avi_stream_chunk_id(int stream);
