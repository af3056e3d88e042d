/*
 * Bounded copies, allocated copies and path splitting over zero-terminated byte strings. Appending
 * finds the end of what the buffer holds and leaves the rest to the bounded copy, and path
 * comparison builds on that copy too. The path functions scan bytes without decoding characters;
 * the comparison alone depends on the text mode.
 */
#include "base/text_util.h"

#include <cstring>

#include "base/mem.h"
#include "base/text_encoding.h"

int text_copy_bounded(char* buffer, size_t size, const char* text) {
  if (size == 0) return 0;
  size_t len = std::strlen(text);
  size_t n = len < size - 1 ? len : size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return n == len;
}

int text_append_bounded(char* buffer, size_t size, const char* text) {
  if (size == 0) return 0;
  size_t used = strnlen(buffer, size);
  if (used == size) {  // not terminated within size: terminate, nothing fits
    buffer[size - 1] = '\0';
    return text[0] == '\0';
  }
  return text_copy_bounded(buffer + used, size - used, text);
}

char* text_duplicate(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(mem_alloc(n, 0));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

char* text_escape_percent(const char* text) {
  size_t len = 0, percents = 0;
  for (const char* p = text; *p; p++, len++) percents += (*p == '%');
  if (percents == 0) return nullptr;
  // Each percent sign needs one byte more: "50%" has length 3 and one percent, so 5 bytes hold
  // "50%%" and the terminator.
  char* out = static_cast<char*>(mem_alloc(len + percents + 1, 0));
  if (!out) return nullptr;
  char* q = out;
  for (const char* p = text; *p; p++) {
    *q++ = *p;
    if (*p == '%') *q++ = '%';
  }
  *q = '\0';
  return out;
}

const char* path_part_end(const char* path) {
  const char* p = path;
  while (*p == '/') p++;
  const char* start = p;
  const char* slash = nullptr;
  const char* colon = nullptr;
  for (; *p; p++) {
    if (*p == '/' || *p == '\\') slash = p;
    else if (*p == ':') colon = p + 1;
  }
  // colon already points behind its ':', slash at the separator itself. For "a/b:c" the result is
  // "c", for "c:/a/b" it is "/b".
  if (colon && (!slash || colon > slash)) return colon;
  if (slash) return slash;
  return start;
}

const char* path_file_part(const char* path) {
  // Keeps "/" as a name instead of giving the empty text behind it.
  if (path[0] == '\0' || path[1] == '\0') return path;
  const char* slash = nullptr;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') slash = p;
  if (slash) return slash + 1;
  const char* colon = std::strchr(path, ':');
  if (colon) return colon + 1;
  return path;
}

int path_compare(const char* a, const char* b) {
  char pa[1024], pb[1024];
  text_copy_bounded(pa, sizeof pa, a);
  text_copy_bounded(pb, sizeof pb, b);
  // Only the local copies are rewritten; the caller's paths stay as they are.
  for (char* p = pa; *p; p++)
    if (*p == '\\') *p = '/';
  for (char* p = pb; *p; p++)
    if (*p == '\\') *p = '/';
  return text_compare_nocase(pa, pb);
}
