// Buffered byte input over a FileHandle for the picture decoders, whose loops
// take one byte at a time. Reads past the end give -1 (bytes) or short counts,
// never an error of their own: each decoder decides what a short read means.
#pragma once

#include <cstddef>
#include <cstdint>

struct FileHandle;

struct ImageInput {
  FileHandle* file;
  int64_t base;      // file position of buf[0]
  size_t pos;        // next byte in buf
  size_t len;        // valid bytes in buf
  uint64_t budget;   // bytes to read ahead before the next refill is cut to 4096 (0: none)
  uint8_t buf[4096];
};

// Starts reading at the file's current position. budget, when not 0, keeps
// the read-ahead inside the next budget bytes (a chunk body), so that a
// decoder that ends inside them leaves little to give back.
void image_input_init(ImageInput* in, FileHandle* file, uint64_t budget = 0);
// Puts the file back at the logical position (unread bytes are given back).
void image_input_release(ImageInput* in);

int image_input_byte(ImageInput* in);  // 0-255, -1 at the end
size_t image_input_read(ImageInput* in, void* out, size_t count);
// Skips count bytes forward; false when the file ends first.
bool image_input_skip(ImageInput* in, uint64_t count);
int64_t image_input_tell(const ImageInput* in);
bool image_input_seek(ImageInput* in, int64_t position);

// Multi-byte numbers; false at the end of the file (*value then 0).
bool image_input_u16be(ImageInput* in, uint32_t* value);
bool image_input_u32be(ImageInput* in, uint32_t* value);

// Byte-order helpers over a buffer.
inline uint32_t load_u16le(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8); }
inline uint32_t load_u16be(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
inline uint32_t load_u32le(const uint8_t* p) {
  return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t load_u32be(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void store_u16le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void store_u16be(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void store_u32le(uint8_t* p, uint32_t v) {
  store_u16le(p, v & 0xFFFF);
  store_u16le(p + 2, v >> 16);
}
inline void store_u32be(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Reads exactly count bytes from the file; false on a short read.
bool image_read_exact(FileHandle* file, void* out, size_t count);
