// A small big-endian byte builder for hand-made applets.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Appending methods return the object itself, so a whole section can be written as one chain.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint32_t x)
  {
    v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  // Needs no masking because u8 keeps the low byte: 0x1234 appends 0x12, then 0x34.
  Bytes& u16(uint32_t x) { return u8(x >> 8).u8(x); }
  Bytes& u32(uint32_t x) { return u16(x >> 16).u16(x); }
  Bytes& f64(double d)
  {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return u32(static_cast<uint32_t>(b >> 32)).u32(static_cast<uint32_t>(b));
  }
  Bytes& raw(const std::string& s)
  {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& zstr(const std::string& s) { return raw(s).u8(0); }
  // The length prefix has 16 bits, so a text must stay below 65536 bytes to match it.
  Bytes& lstr(const std::string& s) { return u16(static_cast<uint32_t>(s.size())).raw(s); }
  Bytes& bytes(const Bytes& b)
  {
    v.insert(v.end(), b.v.begin(), b.v.end());
    return *this;
  }
  size_t size() const { return v.size(); }
};

// The explicit length 4 keeps the closing zero byte, which a plain literal would lose.
inline Bytes applet_magic() { return Bytes().raw(std::string("PMA\0", 4)); }
// A code section holding a few bytes of "chunk".
inline Bytes code_section(const std::string& chunk = "CHUNK")
{
  return Bytes().u8(1).u32(static_cast<uint32_t>(chunk.size())).raw(chunk);
}
