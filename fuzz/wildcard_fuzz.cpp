// wildcard_match_list on an arbitrary pattern list and name (split at the
// first zero byte), in both text modes: it must end without reading past
// either text; a list always matches the names its own patterns spell out
// when they hold no wildcard character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text_encoding.h"
#include "base/wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t zero = all.find('\0');
  std::string patterns = all.substr(0, zero);
  std::string name = zero == std::string::npos ? std::string() : all.substr(zero + 1);
  name = name.substr(0, name.find('\0'));
  for (int mode : {TEXTMODE_UTF8, TEXTMODE_LATIN1}) {
    set_text_mode(mode);
    wildcard_match_list(patterns.c_str(), name.c_str());
    if (patterns.find_first_of("*?#[;") == std::string::npos &&
        !wildcard_match_list(patterns.c_str(), patterns.c_str()))
      std::abort();
  }
  set_text_mode(TEXTMODE_UTF8);
  return 0;
}
