/*
 * Converts texts between the script's encoding and UTF-8, shortens them and compares them. Both
 * cutting functions step through UTF-8 with sequence_length, which returns at least 1, so their
 * loops end even on malformed bytes. With latin1 set one byte is one character, so cuts need no
 * decoding.
 */
#include "platform/requester/requester_text.h"

#include "base/text_encoding.h"

namespace {

// The length of the UTF-8 sequence at `at`, 1 for a byte that starts none.
size_t sequence_length(const std::string& text, size_t at)
{
  uint32_t code = 0;
  int n = utf8_decode(text.data() + at, text.data() + text.size(), &code);
  return n > 0 ? static_cast<size_t>(n) : 1;
}

}  // namespace

bool text_to_dialog(const std::string& text, bool latin1, std::string* out)
{
  if (!latin1) {
    if (!utf8_validate(text.data(), text.size(), nullptr)) return false;
    *out = text;
    return true;
  }
  out->clear();
  char buf[5];
  // The unsigned type matters: byte 0xE9 must arrive as 233, not as a negative char. It becomes
  // the two bytes C3 A9.
  for (unsigned char c : text) out->append(buf, static_cast<size_t>(utf8_encode(buf, c)));
  return true;
}

bool text_from_dialog(const std::string& text, bool latin1, std::string* out)
{
  if (!latin1) {
    *out = text;
    return true;
  }
  if (!utf8_validate(text.data(), text.size(), nullptr)) return false;
  // Built aside so that *out stays untouched when a later character, such as the euro sign
  // (0x20AC), does not fit.
  std::string result;
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    int n = utf8_decode(text.data() + at, text.data() + text.size(), &code);
    if (n <= 0 || code > 255) return false;
    result += static_cast<char>(code);
    at += static_cast<size_t>(n);
  }
  *out = std::move(result);
  return true;
}

std::string cut_characters(const std::string& text, size_t count, bool latin1)
{
  if (latin1) return text.substr(0, count);
  size_t at = 0;
  for (size_t n = 0; n < count && at < text.size(); n++) at += sequence_length(text, at);
  return text.substr(0, at);
}

std::string cut_bytes(const std::string& text, size_t max_bytes, bool latin1)
{
  if (text.size() <= max_bytes || latin1) return text.substr(0, max_bytes);
  size_t at = 0;
  while (at < text.size()) {
    size_t n = sequence_length(text, at);
    // Stops before the sequence that would cross the limit: an "a" and a two-byte character cut to
    // 2 bytes leave just the "a".
    if (at + n > max_bytes) break;
    at += n;
  }
  return text.substr(0, at);
}

bool ascii_same_nocase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
