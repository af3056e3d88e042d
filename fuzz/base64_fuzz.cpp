// base64_decode on arbitrary text; whatever decodes must encode back to the
// same significant characters up to the end of the decoded groups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stdlib/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<uint8_t> out(base64_decoded_max(size) + 1);
  size_t count = 0;
  const char* text = reinterpret_cast<const char*>(data);
  if (base64_decode(text, out.data(), nullptr, size, &count) != ERR_NONE) return 0;
  if (count > base64_decoded_max(size)) std::abort();
  std::vector<uint8_t> again(base64_encoded_size(count));
  size_t chars = 0;
  base64_encode(nullptr, nullptr, again.data(), out.data(), count, &chars, 1);
  std::vector<uint8_t> back(base64_decoded_max(chars) + 1);
  size_t count2 = 0;
  if (base64_decode(reinterpret_cast<const char*>(again.data()), back.data(), nullptr, chars, &count2) != ERR_NONE ||
      count2 != count || std::memcmp(back.data(), out.data(), count) != 0)
    std::abort();
  return 0;
}
