#include "core/catalog/catalog.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "core/catalog/catalog_text.h"
#include "core/catalog/language_tables.h"
#include "core/files/file_handle.h"
#include "core/files/file_types.h"
#include "base/mem.h"
#include "base/text_encoding.h"

struct MessageCatalog {
  std::vector<uint8_t> data;  // the file, 8 spare zero bytes behind it
  bool iff = false;
  size_t strs_body = 0;  // IFF: first entry of the STRS chunk
  size_t strs_end = 0;   // IFF: end of the STRS chunk, cut to the file
  std::vector<std::string> strings;  // text form
  struct Cached {
    int index;
    std::string text;
  };
  std::deque<Cached> cache;  // a deque keeps handed-out texts in place
};

namespace {

uint32_t be32(const uint8_t* p)
{
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// IFF: needs "CTLGFVER" at 8 and a "STRS" chunk at an even offset from 16 on.
bool parse_iff(MessageCatalog& c, size_t size)
{
  const uint8_t* d = c.data.data();
  if (std::memcmp(d + 8, "CTLGFVER", 8) != 0) return false;
  for (size_t off = 16; off + 8 <= size; off += 2) {
    if (std::memcmp(d + off, "STRS", 4) != 0) continue;
    uint64_t len = be32(d + off + 4);
    c.strs_body = off + 8;
    c.strs_end = len > size - c.strs_body ? size : c.strs_body + static_cast<size_t>(len);
    c.iff = true;
    return true;
  }
  return false;
}

const char* find_iff(const MessageCatalog& c, int index, size_t* length)
{
  const uint8_t* d = c.data.data();
  size_t pos = c.strs_body;
  // Every entry length is checked against the chunk and the file.
  while (pos + 8 <= c.strs_end) {
    uint32_t id = be32(d + pos);
    uint64_t len = be32(d + pos + 4);
    pos += 8;
    if (id == 0xFFFFFFFFu) break;
    if (len > c.strs_end - pos) break;
    if (id == static_cast<uint32_t>(index)) {
      const char* text = reinterpret_cast<const char*>(d + pos);
      size_t n = 0;
      while (n < len && text[n]) n++;
      *length = n;
      return text;
    }
    uint64_t padded = (len + 3) & ~uint64_t{3};
    if (padded > c.strs_end - pos) break;
    pos += static_cast<size_t>(padded);
  }
  return nullptr;
}

// Read through the file layer, file adapters first.
bool read_file(const std::string& path, std::vector<uint8_t>& out)
{
  FileHandle* f = vfs_open(path.c_str(), VFS_READ | VFS_ADAPTERS, nullptr);
  if (!f) return false;
  uint8_t buf[16384];
  size_t n;
  while ((n = vfs_read(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  vfs_close(f);
  return true;
}

}  // namespace

MessageCatalog* catalog_from_memory(const void* data, size_t size)
{
  auto* c = new (std::nothrow) MessageCatalog;
  if (!c) return nullptr;
  try {
    const auto* p = static_cast<const uint8_t*>(data);
    c->data.assign(p, p + size);
    c->data.resize(size + 8, 0);
    bool ok;
    if (size > 100 && std::memcmp(c->data.data(), "FORM", 4) == 0)
      ok = parse_iff(*c, size);
    else
      ok = catalog_parse_text(reinterpret_cast<const char*>(c->data.data()), size, c->strings) > 0;
    if (!ok) {
      delete c;
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    delete c;
    return nullptr;
  }
  return c;
}

MessageCatalog* catalog_open(const char* name)
{
  int lang = user_language_id();
  if (lang == LANGUAGE_ENGLISH_ID || lang == LANGUAGE_UNKNOWN_ID || !name) return nullptr;
  const char* english = language_english_name(lang);
  const char* native = language_native_name(lang);
  if (!native) native = english;
  std::string prog = catalog_program_dir();
  const std::string tries[] = {
      std::string("Catalogs/") + english + "/" + name,
      std::string("Catalogs/") + native + "/" + name,
      prog + "/Catalogs/" + english + "/" + name,
      prog + "/Catalogs/" + native + "/" + name,
  };
  for (const std::string& path : tries) {
    std::vector<uint8_t> data;
    if (!read_file(path, data)) continue;
    return catalog_from_memory(data.data(), data.size());
  }
  return nullptr;
}

MessageCatalog* cat_open(const char* name, int) { return catalog_open(name); }

namespace {

// Keeps text for index in the cache; returns the kept copy.
const char* cache(MessageCatalog* c, int index, std::string text)
{
  c->cache.push_back({index, std::move(text)});
  return c->cache.back().text.c_str();
}

// The converted form of text (text_convert_encoding) kept in the cache; the
// text as stored when the conversion finds no memory.
const char* cache_converted(MessageCatalog* c, int index, const std::string& text, int from, int to)
{
  char* converted = text_convert_encoding(text.c_str(), from, to);
  if (!converted) return cache(c, index, text);
  std::string kept(converted);
  mem_free(converted);
  return cache(c, index, std::move(kept));
}

}  // namespace

const char* catalog_get_string(MessageCatalog* c, int index, const char* def)
{
  if (!c) return def;
  for (const auto& e : c->cache)
    if (e.index == index) return e.text.c_str();
  const bool utf8 = text_mode() == TEXTMODE_UTF8;
  try {
    if (c->iff) {
      size_t n = 0;
      const char* text = find_iff(*c, index, &n);
      if (!text) return def;
      // IFF catalogs hold ISO-8859-1; an entry ends at its length, which the
      // stored bytes need not mark with a terminator.
      std::string entry(text, n);
      if (!utf8) return cache(c, index, std::move(entry));
      return cache_converted(c, index, entry, TEXTMODE_LATIN1, TEXTMODE_UTF8);
    }
    if (index < 0 || static_cast<size_t>(index) >= c->strings.size()) return def;
    const std::string& s = c->strings[index];
    if (utf8) return s.c_str();
    return cache_converted(c, index, s, TEXTMODE_UTF8, TEXTMODE_LATIN1);
  } catch (const std::bad_alloc&) {
    return def;
  }
}

const char* cat_get_string(MessageCatalog* c, int index, const char* def)
{
  return catalog_get_string(c, index, def);
}

void catalog_close(MessageCatalog* c) { delete c; }
void cat_close(MessageCatalog* c) { catalog_close(c); }

int catalog_string_count(const MessageCatalog* c)
{
  if (!c) return 0;
  return c->iff ? -1 : static_cast<int>(c->strings.size());
}
