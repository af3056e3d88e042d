// Arbitrary texts through the dotted-quad reader: what it takes, its writer
// gives back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stdlib/net/inet_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));  // a C text
  uint32_t address = 0;
  if (!inet_parse_dotted(text.c_str(), &address)) return 0;
  for (char c : text)
    if (c != '.' && (c < '0' || c > '9')) __builtin_trap();
  char back[16];
  inet_format_dotted(address, back);
  uint32_t again = 0;
  if (!inet_parse_dotted(back, &again) || again != address) __builtin_trap();
  return 0;
}
