#include "stdlib/net/inet_address.h"

#include <cstdio>
#include <cstring>

int inet_parse_dotted(const char* text, uint32_t* address_out)
{
  uint8_t bytes[4];
  const char* p = text;
  for (int part = 0; part < 4; part++) {
    if (part > 0) {
      if (*p != '.') return 0;
      p++;
    }
    if (*p < '0' || *p > '9') return 0;
    unsigned value = 0;
    // Leading zeros are allowed, as a number scan allows them; the value
    // is checked at each digit, so it cannot grow past the range.
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<unsigned>(*p - '0');
      if (value > 255) return 0;
      p++;
    }
    bytes[part] = static_cast<uint8_t>(value);
  }
  if (*p) return 0;
  std::memcpy(address_out, bytes, 4);
  return 1;
}

void inet_format_dotted(uint32_t address, char out[16])
{
  uint8_t b[4];
  std::memcpy(b, &address, 4);
  std::snprintf(out, 16, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}
