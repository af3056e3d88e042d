// Arbitrary URLs through the escapes, the split into parts and the redirect
// resolution, with the properties the requests rely on.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "stdlib/net/url_text.h"

namespace {

bool needs_escape(unsigned char c) { return c <= 32 || c > 122 || std::strchr("\"<>\\^[]`+$,", c); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string url(reinterpret_cast<const char*>(data), size);
  // An escaped URL holds nothing that could end a request line.
  std::string escaped = url_escape(url);
  for (unsigned char c : escaped)
    if (needs_escape(c)) __builtin_trap();
  // Every escape it holds stands for a byte that must stay escaped, so the
  // safe decoding leaves it as it is.
  std::string unescaped;
  if (!url_unescape_safe(escaped, &unescaped) || unescaped != escaped) __builtin_trap();
  if (url_unescape_safe(url, &unescaped) && unescaped.size() > url.size()) __builtin_trap();
  for (const std::string* text : {&url, &unescaped}) {
    UrlParts parts;
    if (url_split(*text, &parts) != ERR_NONE) continue;
    if (parts.path.empty() || parts.path[0] != '/') __builtin_trap();
    if (parts.port < 0 || parts.port > 65535) __builtin_trap();
    if (url_has_control_byte(parts.host) || url_has_control_byte(parts.path)) __builtin_trap();
    if (parts.user.size() > 255 || parts.password.size() > 255) __builtin_trap();
    url_authority_without_credentials(parts.authority);
    size_t half = text->size() / 2;
    url_resolve(text->substr(0, half), text->substr(half));
    url_resolve(*text, text->substr(half));
  }
  return 0;
}
