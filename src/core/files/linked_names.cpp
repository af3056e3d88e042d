// Linked-file names, the applet's linked-file lookup and the path helpers.
#include "core/files/linked_names.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/virtual_file.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "platform/fs.h"

namespace {

constexpr char kChunk[] = ":::chunk";
constexpr size_t kChunkLen = sizeof kChunk - 1;
constexpr char kFontPrefix[] = "::font:";
constexpr size_t kFontPrefixLen = sizeof kFontPrefix - 1;
// Longest inner name or container path, without the terminator; a longer one makes the parse fail
// instead of being cut.
constexpr size_t kPartMax = 1023;

std::atomic<LinkedFileWalker> g_walker{nullptr};

// Static results are per thread: no thread ever sees another's buffer. The
// linked name is whole, whatever the container's path: cut, it named none,
// and the lookup gave the plain name, another file.
thread_local std::string t_linked_name;
thread_local char t_file_part[kPartMax + 1];

// Reads decimal digits and leaves p behind the last one. The test comes before the multiplication,
// so a value past UINT64_MAX is refused and can't wrap: 18446744073709551615 still passes, one
// more fails.
bool read_u64(const char*& p, uint64_t* out) {
  if (*p < '0' || *p > '9') return false;
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const uint64_t d = static_cast<uint64_t>(*p - '0');
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  *out = v;
  return true;
}

bool read_i32(const char*& p, int32_t* out) {
  const bool neg = *p == '-';
  if (neg) ++p;
  uint64_t v;
  if (!read_u64(p, &v)) return false;
  // The negative range is one wider, so -2147483648 is accepted; negating in 64 bits keeps that
  // value from overflowing.
  if (neg ? v > 2147483648ULL : v > 2147483647ULL) return false;
  *out = neg ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}

bool copy_part(const char* begin, size_t len, char* out) {
  if (len > kPartMax) return false;
  std::memcpy(out, begin, len);
  out[len] = 0;
  return true;
}

bool ends_with_nocase(const char* text, const char* suffix) {
  const size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && text_compare_nocase(text + n - m, suffix) == 0;
}

std::string slashes_alike(const char* text) {
  std::string s(text ? text : "");
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

struct LookupContext {
  std::string key;  // '\' made '/' for plain lookups
  bool font;
  bool found;
  bool found_font;
};

// Builds one of two forms. An offset of -1 gives the virtual form, where base_or_reference is a
// record's number; otherwise the start is offset plus base: offset 100, base 2000, size 50, inner
// a.png and container app give :::chunk2100:50*a.png?app.
bool linked_file_name(const char* inner, int64_t offset, uint64_t window_size, int64_t base_or_reference,
                      const char* container, std::string* out) {
  char head[96];
  if (offset != -1) {
    int64_t start;
    if (offset < 0 || base_or_reference < 0 ||
        __builtin_add_overflow(offset, base_or_reference, &start))
      return false;
    std::snprintf(head, sizeof head, "%s%" PRIu64 ":%" PRIu64, kChunk,
                  static_cast<uint64_t>(start), window_size);
  } else {
    if (base_or_reference < INT32_MIN || base_or_reference > INT32_MAX) return false;
    std::snprintf(head, sizeof head, "%sS%" PRId32 ":%" PRIu64, kChunk,
                  static_cast<int32_t>(base_or_reference), window_size);
  }
  *out = head;
  *out += '*';
  *out += inner ? inner : "";
  *out += '?';
  *out += container ? container : "";
  return true;
}

// Called by the walker for an entry; 0 asks for the next one and 1 stops the walk. Font entries
// match font lookups only and plain entries plain ones, so the same name can exist as both.
int visit_entry(const LinkedFileEntryView* e, void* context) {
  auto* ctx = static_cast<LookupContext*>(context);
  if (!e || !e->name) return 0;
  const bool is_font = std::strncmp(e->name, kFontPrefix, kFontPrefixLen) == 0;
  if (is_font != ctx->font) return 0;
  const bool match =
      is_font ? text_compare_nocase(e->name + kFontPrefixLen, ctx->key.c_str()) == 0
              : text_compare_nocase(slashes_alike(e->name).c_str(), ctx->key.c_str()) == 0;
  if (!match) return 0;
  const char* container = e->container && *e->container ? e->container : e->applet_path;
  const uint64_t base = e->base_offset;
  // The limits come before the casts: an offset that turned into -1 would select the virtual form.
  if (e->offset > static_cast<uint64_t>(INT64_MAX) || base > static_cast<uint64_t>(INT64_MAX) ||
      !linked_file_name(is_font ? e->name + kFontPrefixLen : e->name, static_cast<int64_t>(e->offset), e->size,
                        static_cast<int64_t>(base), container ? container : "", &t_linked_name)) {
    return 1;  // the first match ends the walk, named or not
  }
  ctx->found = true;
  ctx->found_font = is_font;
  return 1;
}

}  // namespace

int is_linked_file_name(const char* name) {
  return name && std::strncmp(name, kChunk, kChunkLen) == 0 ? 1 : 0;
}

// Leaves an empty string in buffer on failure; a name that does not fit with its terminator is
// refused, not cut.
int make_linked_file_name(const char* inner, char* buffer, size_t size, int64_t offset,
                          uint64_t window_size, int64_t base_or_reference, const char* container) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  std::string name;
  if (!linked_file_name(inner, offset, window_size, base_or_reference, container, &name) || name.size() >= size)
    return 0;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}

// The result includes the dot: dir/a.txt gives .txt. A name ending in a dot has none, and an
// extension too long for buffer leaves it empty.
void file_name_extension(const char* name, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  if (!name) return;
  const size_t n = std::strlen(name);
  if (n < 2 || name[n - 1] == '.') return;
  // Search from the next-to-last character back to the start of the file
  // part: a dot in a folder name is no extension.
  for (size_t i = n - 1; i-- > 0;) {
    if (name[i] == '/' || name[i] == '\\') return;
    if (name[i] == '.') {
      if (n - i < size) std::memcpy(buffer, name + i, n - i + 1);
      return;
    }
  }
}

// Reverses linked_file_name: :::chunk2100:50*a.png?app gives offset 2100, size 50, inner a.png,
// extension .png and container app. After a result of 0 parts may be partly filled, so it must not
// be used.
int parse_linked_file_name(const char* name, LinkedFileNameParts* parts, VirtualFile** record) {
  if (record) *record = nullptr;
  if (!is_linked_file_name(name)) return 0;
  LinkedFileNameParts local;
  LinkedFileNameParts& out = parts ? *parts : local;
  std::memset(&out, 0, sizeof out);
  out.reference = -1;
  const char* p = name + kChunkLen;
  if (*p == 'S') {
    ++p;
    out.virtual_form = 1;
    if (!read_i32(p, &out.reference)) return 0;
  } else if (!read_u64(p, &out.offset) || out.offset > static_cast<uint64_t>(INT64_MAX)) {
    return 0;
  }
  if (*p++ != ':' || !read_u64(p, &out.size) || out.size > static_cast<uint64_t>(INT64_MAX))
    return 0;
  if (*p++ != '*') return 0;
  // The first question mark ends the inner name, so one inside the container path is kept, while
  // one in an inner name would move the border.
  const char* q = std::strchr(p, '?');
  if (!q) return 0;
  if (!copy_part(p, static_cast<size_t>(q - p), out.inner)) return 0;
  if (!out.virtual_form && !copy_part(q + 1, std::strlen(q + 1), out.container)) return 0;
  file_name_extension(out.inner, out.extension, sizeof out.extension);
  if (record && out.virtual_form && out.reference != -1) {
    VirtualFile* r = virtual_file_acquire(out.reference);
    if (!r) return 0;
    out.size = static_cast<uint64_t>(r->size);
    virtual_file_release(r);  // borrowed: valid while it stays defined
    *record = r;
  }
  return 1;
}

void vfs_set_linked_file_walker(LinkedFileWalker walker) { g_walker.store(walker); }

// Gives name itself back when there is no usable match. A match is returned in the thread's own
// buffer, which the next match on that thread overwrites, so a caller that keeps it must copy it.
const char* applet_find_linked_file(VmState* state, const char* name, int font_lookup,
                                    int* found_as_font) {
  if (found_as_font) *found_as_font = 0;
  LinkedFileWalker walker = g_walker.load();
  if (!name || !walker) return name;
  LookupContext ctx{std::string(), false, false, false};
  // A name ending in .ttf or .otf means a font file and is looked up as a plain entry; otherwise a
  // .font ending is dropped, so Sans.font looks for Sans.
  if (font_lookup && !ends_with_nocase(name, ".ttf") && !ends_with_nocase(name, ".otf")) {
    ctx.font = true;
    ctx.key = name;
    if (ends_with_nocase(name, ".font")) ctx.key.resize(ctx.key.size() - 5);
  } else {
    ctx.key = slashes_alike(name);
  }
  walker(state, visit_entry, &ctx);
  if (!ctx.found) return name;
  if (found_as_font) *found_as_font = ctx.found_font ? 1 : 0;
  return t_linked_name.c_str();
}

const char* file_part(const char* path) {
  if (!path) return path;
  if (is_linked_file_name(path)) {
    LinkedFileNameParts parts;
    if (parse_linked_file_name(path, &parts, nullptr)) {
      // parts ends with this block, so the inner name moves to the thread's buffer; the result
      // lasts until the next linked name is passed here on that thread.
      std::memcpy(t_file_part, parts.inner, std::strlen(parts.inner) + 1);
      path = t_file_part;
    }
  }
  return path_file_part(path);
}

// Either the whole join fits with its terminator or buffer stays unchanged: dir plus a needs size
// 6 for dir/a. No separator is added to an empty buffer or after an existing one.
int path_add_part(char* buffer, const char* name, size_t size) {
  if (!buffer || size == 0) return 0;
  const size_t len = strnlen(buffer, size);
  if (len >= size) return 0;
  const bool slash = len > 0 && buffer[len - 1] != '/' && buffer[len - 1] != '\\';
  const size_t n = name ? std::strlen(name) : 0;
  if (len + (slash ? 1 : 0) + n >= size) return 0;
  size_t at = len;
  if (slash) buffer[at++] = '/';
  if (n) std::memcpy(buffer + at, name, n);
  buffer[at + n] = 0;
  return 1;
}

int has_volume_part(const char* path) { return path && std::strchr(path, ':') ? 1 : 0; }

int temp_name_with_extension(char* buffer, size_t size, const char* name) {
  char ext[1024] = {0};
  if (is_linked_file_name(name)) {
    LinkedFileNameParts parts;
    // The inner name's extension is wanted: searching the whole linked name would find the
    // container's, such as .exe.
    if (parse_linked_file_name(name, &parts, nullptr))
      std::memcpy(ext, parts.extension, std::strlen(parts.extension) + 1);
  } else {
    file_name_extension(name, ext, sizeof ext);
  }
  // The extension is part of the name the system creates, so the file that
  // is handed out is the one that was made safely.
  return make_temp_file_name(buffer, size, ext[0] ? ext : nullptr);
}
