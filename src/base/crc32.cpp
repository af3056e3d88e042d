#include "base/crc32.h"

namespace {

struct Crc32Table {
  uint32_t entry[256];
  constexpr Crc32Table() : entry() {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[n] = c;
    }
  }
};

// Built at compile time, so "building it once at start-up" cannot race.
constexpr Crc32Table kTable;

}  // namespace

void crc32_table_init() {}

uint32_t crc32_update(uint32_t crc, const void* bytes, size_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < length; i++) c = kTable.entry[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t crc32_buffer(const void* bytes, size_t length) { return crc32_update(0, bytes, length); }
