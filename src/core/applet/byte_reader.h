// A bounded cursor over a random-access byte source: every read is checked
// against the bytes left, and the first failure sticks, so parsers can read a
// whole record and test once. Numbers are big-endian unless the name says
// "le"; a sub-range cursor (a chunk) cannot leave its range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/error_codes.h"

// Random access to the bytes of an applet: a buffer in memory or an open file.
struct ByteSource {
  void* ctx = nullptr;
  // Reads up to n bytes at pos into buf; returns the bytes read.
  size_t (*read_at)(void* ctx, uint64_t pos, void* buf, size_t n) = nullptr;
  // A source of unknown size gives UINT64_MAX: reads end where read_at does.
  uint64_t size = 0;
};

// A ByteSource over a buffer that outlives it.
struct MemorySource {
  const uint8_t* data;
  size_t length;
  static size_t read(void* ctx, uint64_t pos, void* buf, size_t n)
  {
    auto* m = static_cast<MemorySource*>(ctx);
    if (pos >= m->length) return 0;
    size_t left = m->length - static_cast<size_t>(pos);
    if (n > left) n = left;
    std::memcpy(buf, m->data + pos, n);
    return n;
  }
  ByteSource source() { return ByteSource{this, &MemorySource::read, length}; }
};

class ByteReader {
public:
  ByteReader(const ByteSource& src, uint64_t start) : src_(src), pos_(start), end_(src.size) {}

  // A cursor over the next n bytes (fewer when this one ends sooner); this
  // one does not move.
  ByteReader sub(uint64_t n) const
  {
    ByteReader r(src_, pos_);
    r.end_ = pos_ + (n < left() ? n : left());
    if (!ok()) r.fail(error_);
    return r;
  }

  ErrorCode error() const { return error_; }
  bool ok() const { return error_ == ERR_NONE; }
  uint64_t pos() const { return pos_; }
  uint64_t left() const { return pos_ < end_ ? end_ - pos_ : 0; }
  uint64_t end() const { return end_; }
  const ByteSource& source() const { return src_; }
  void seek(uint64_t pos) { pos_ = pos; }
  // Records a failure unless one is recorded already.
  void fail(ErrorCode code)
  {
    if (error_ == ERR_NONE) error_ = code;
  }

  bool read(void* buf, size_t n)
  {
    if (!ok()) return false;
    if (n > left()) {
      fail(ERR_UNEXPECTEDEOF);
      return false;
    }
    if (n && src_.read_at(src_.ctx, pos_, buf, n) != n) {
      fail(ERR_UNEXPECTEDEOF);
      return false;
    }
    pos_ += n;
    return true;
  }
  bool skip(uint64_t n)
  {
    if (!ok()) return false;
    if (n > left()) {
      fail(ERR_UNEXPECTEDEOF);
      return false;
    }
    pos_ += n;
    return true;
  }
  // Fails with ERR_UNEXPECTEDEOF unless count entries of at least min_size
  // bytes each can still follow: no count is trusted beyond the file.
  bool room_for(uint64_t count, uint64_t min_size)
  {
    if (!ok()) return false;
    if (min_size && count > left() / min_size) {
      fail(ERR_UNEXPECTEDEOF);
      return false;
    }
    return true;
  }
  uint8_t u8()
  {
    uint8_t b = 0;
    read(&b, 1);
    return b;
  }
  uint16_t u16()
  {
    uint8_t b[2] = {0, 0};
    read(b, 2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32()
  {
    uint8_t b[4] = {0, 0, 0, 0};
    read(b, 4);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | b[3];
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint16_t u16le()
  {
    uint8_t b[2] = {0, 0};
    read(b, 2);
    return static_cast<uint16_t>(b[1] << 8 | b[0]);
  }
  uint32_t u32le()
  {
    uint8_t b[4] = {0, 0, 0, 0};
    read(b, 4);
    return static_cast<uint32_t>(b[3]) << 24 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[1]) << 8 | b[0];
  }
  double f64()
  {
    uint64_t bits = static_cast<uint64_t>(u32()) << 32;
    bits |= u32();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A zero-terminated string of at most max bytes (terminator excluded);
  // longer ones fail with ERR_INTERNAL, a missing terminator with EOF.
  std::string zstr(size_t max)
  {
    std::string s;
    while (ok()) {
      uint8_t c = 0;
      if (!read(&c, 1)) break;
      if (c == 0) return s;
      if (s.size() >= max) {
        fail(ERR_INTERNAL);
        break;
      }
      s.push_back(static_cast<char>(c));
    }
    return std::string();
  }
  // A u16 length and that many bytes, at most max.
  std::string lstr(size_t max)
  {
    uint16_t n = u16();
    if (!ok()) return std::string();
    if (n > max) {
      fail(ERR_INTERNAL);
      return std::string();
    }
    std::string s(n, '\0');
    if (!read(s.data(), n)) return std::string();
    return s;
  }

private:
  ByteSource src_;
  uint64_t pos_;
  uint64_t end_;
  ErrorCode error_ = ERR_NONE;
};
