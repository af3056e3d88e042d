// The registry of font files: the folder scan by file kind, registering
// faces under their full names, and the lookup by name.
#include "text/fonts/font_registry.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/applet/byte_reader.h"
#include "core/files/dir_handle.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "platform/fonts/font_dirs.h"
#include "text/fonts/font_collection.h"
#include "text/fonts/font_paths.h"

namespace {

// Entries stay in the order they were scanned, and font_find_file takes the first that matches.
FontFileEntry* g_first = nullptr;
// The link the next entry is stored in: g_first while the list is empty, else the last entry's
// next.
FontFileEntry** g_tail = &g_first;

// Leaves room for the terminator in the 1024 bytes of FontFileHit::path.
constexpr size_t kPathMax = 1023;
// Bitmap font contents files: with size entries, and without (outline).
constexpr uint16_t kContentsId = 0x0F00, kContentsColourId = 0x0F02, kContentsOutlineId = 0x0F03;
// 256 bytes that are skipped, a 16-bit height and 2 more skipped bytes.
constexpr size_t kContentsEntryBytes = 256 + 2 + 2;

bool ends_with_nocase(const std::string& name, const char* ending)
{
  // The length test comes first, as the subtraction would otherwise point before the name's start.
  const size_t n = std::strlen(ending);
  return name.size() >= n && text_compare_nocase(name.c_str() + name.size() - n, ending) == 0;
}

// Splits the style at blanks; a known word sets the weight or the slant,
// a later word of the same kind overriding an earlier one.
void apply_style_words(const char* style, FontFileEntry* e)
{
  std::string words = style;
  size_t at = 0;
  while (at < words.size()) {
    // "Bold Italic" gives the words at 0 to 3 and 5 to 10. Two blanks in a row give an empty word,
    // which is looked up like the others.
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(at, end - at);
    if (const FontStyleWord* row = font_style_word_find(word.c_str()))
      (row->kind == FONT_STYLE_WEIGHT ? e->weight : e->slant) = row->value;
    at = end + 1;
  }
}

// Registers the face; with listing 0 a plain face also under its bare family.
void add_face(const std::string& path, const char* family, const char* style, int listing, uint32_t collection,
              uint32_t resource, uint32_t resource_length)
{
  // With listing 0, "Foo" in style "Regular" goes in as "Foo Regular" and again as "Foo", so a
  // lookup by full name also finds it under the family alone. The second entry has an empty style
  // and so keeps the default weight and slant.
  font_registry_add(path.c_str(), family, style, 0, collection, resource, resource_length, nullptr, 0);
  if (!listing && font_style_is_regular(style))
    font_registry_add(path.c_str(), family, "", 0, collection, resource, resource_length, nullptr, 0);
}

void scan_sfnt(FileHandle* file, const std::string& path, int listing)
{
  char family[256], style[256];
  // Relies on the newly opened handle standing at byte 0, where the table directory of a single
  // face begins.
  if (sfnt_read_family_style(file, family, style, 0)) add_face(path, family, style, listing, 0, 0, 0);
}

// A collection: "ttcf", the version, a face count and a table-directory
// offset per face. The count and every offset are held to the file.
void scan_collection(FileHandle* file, const std::string& path, int listing)
{
  ByteReader r(vfs_byte_source(file), 0);
  char tag[4];
  if (!r.read(tag, 4) || std::memcmp(tag, "ttcf", 4) != 0) return;
  r.skip(4);
  const uint32_t count = r.u32();
  // The file must still hold 4 bytes for each face before the vector is sized, so a damaged count
  // cannot ask for a huge allocation.
  if (!r.ok() || !r.room_for(count, 4)) return;
  std::vector<uint32_t> offsets(count);
  for (uint32_t& o : offsets) o = r.u32();
  const uint64_t size = r.source().size;
  for (uint32_t offset : offsets) {
    char family[256], style[256];
    // A bad offset costs only its own face; the scan goes on with the next.
    if (offset >= size || vfs_seek(file, offset, VFS_SEEK_BEGINNING) < 0) continue;
    // Table offsets in a collection count from the start of the file, hence base 0 although the
    // handle stands at the face's directory.
    if (sfnt_read_family_style(file, family, style, 0)) add_face(path, family, style, listing, offset, 0, 0);
  }
}

// A resource-fork file: from byte 256 on, items of a length and that many
// bytes; an item that is an sfnt face is registered with its window. An
// item reaching past the end ends the scan.
void scan_resource_file(FileHandle* file, const std::string& path, int listing)
{
  ByteReader r(vfs_byte_source(file), 256);
  const uint64_t size = r.source().size;
  while (r.ok() && r.left() > 0) {
    // An item of length 1000 at byte 256 has its data at 260 and is followed by the next item at
    // 1260.
    const uint32_t length = r.u32();
    const uint64_t at = r.pos();
    if (!r.ok() || length > r.left()) return;
    char family[256], style[256];
    // The entry stores the offset in 32 bits, so an item starting beyond that range is passed
    // over. Here the table offsets count from the item's own start, so that position is the base.
    if (vfs_seek(file, static_cast<int64_t>(at), VFS_SEEK_BEGINNING) >= 0 && at <= UINT32_MAX &&
        sfnt_read_family_style(file, family, style, static_cast<uint32_t>(at)))
      add_face(path, family, style, listing, 0, static_cast<uint32_t>(at), length);
    // Moves on from the item's end wherever reading the names left the file.
    r.seek(at + length);
    if (r.pos() > size) return;
  }
}

// A bitmap font contents file: its family is the file name less ".font",
// its sizes the distinct heights of its entries.
void scan_contents(FileHandle* file, const std::string& path, const std::string& name)
{
  ByteReader r(vfs_byte_source(file), 0);
  const uint16_t id = r.u16();
  if (!r.ok() || (id != kContentsId && id != kContentsColourId && id != kContentsOutlineId)) return;
  std::vector<uint8_t> sizes;
  if (id != kContentsOutlineId) {
    const uint16_t count = r.u16();
    if (!r.room_for(count, kContentsEntryBytes)) return;
    for (uint16_t i = 0; i < count && r.ok(); i++) {
      r.skip(256);
      // Only the low byte is the height, so 0x0108 counts as 8.
      const uint8_t size = static_cast<uint8_t>(r.u16() & 0xFF);
      r.skip(2);
      if (r.ok() && std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
    // A file that ends inside its entries is not registered at all, rather than with part of its
    // sizes.
    if (!r.ok()) return;
  }
  // Takes off the 5 characters of ".font": "topaz.font" gives "topaz". The length test in
  // font_registry_scan_file leaves at least one character.
  const std::string family = name.substr(0, name.size() - 5);
  // An outline contents file goes in with bitmap 0 and no sizes; the sizes pointer may then be
  // null, which is fine with a count of 0.
  font_registry_add(path.c_str(), family.c_str(), "", id != kContentsOutlineId, 0, 0, 0, sizes.data(),
                    static_cast<int>(sizes.size()));
}

void scan_folder(const char* folder, int listing)
{
  DirHandle* dir = vfs_opendir(folder, VFS_DIR_SHARED | VFS_DIR_ADAPTERS, nullptr);
  if (!dir) return;
  if (vfs_dir_check(dir) == 0) {
    const char* name = nullptr;
    int is_directory = 0;
    std::vector<std::string> files;
    // The names are copied first, so the walk through the folder is over before the first file is
    // opened.
    while (vfs_dir_next(dir, &name, &is_directory, nullptr))
      if (!is_directory && name) files.push_back(name);
    for (const std::string& file : files) {
      std::string path = folder;
      // A folder already ending in a separator gets no second one.
      if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
      path += file;
      if (path.size() <= kPathMax) font_registry_scan_file(path.c_str(), file.c_str(), listing);
    }
  }
  vfs_closedir(dir);
}

}  // namespace

void font_registry_scan_file(const char* path, const char* name, int listing)
{
  const std::string file = name;
  // "a.font" and "ab.ttf" are among the shortest names that pass.
  if (file.size() < 6) return;
  enum { NONE, SFNT, COLLECTION, RESOURCE, CONTENTS } kind = NONE;
  if (ends_with_nocase(file, ".ttf") || ends_with_nocase(file, ".otf")) kind = SFNT;
  else if (ends_with_nocase(file, ".ttc")) kind = COLLECTION;
  else if (ends_with_nocase(file, ".dfont")) kind = RESOURCE;
  else if (ends_with_nocase(file, ".font")) kind = CONTENTS;
  if (kind == NONE) return;
  FileHandle* handle = vfs_open(path, VFS_READ | VFS_ADAPTERS, nullptr);
  if (!handle) return;
  // The scans only borrow the handle; it is closed below whether or not they found a face.
  switch (kind) {
    case SFNT: scan_sfnt(handle, path, listing); break;
    case COLLECTION: scan_collection(handle, path, listing); break;
    case RESOURCE: scan_resource_file(handle, path, listing); break;
    default: scan_contents(handle, path, file); break;
  }
  vfs_close(handle);
}

int font_registry_add(const char* path, const char* family, const char* style, int bitmap,
                      uint32_t collection_offset, uint32_t resource_offset, uint32_t resource_length,
                      const uint8_t* sizes, int size_count)
{
  std::string full = family;
  if (style[0]) full += std::string(" ") + style;
  for (const FontFileEntry* e = g_first; e; e = e->next)
    if (text_compare_nocase(e->full_name, full.c_str()) == 0) return 0;
  // The texts and sizes share the record's allocation.
  const size_t path_n = std::strlen(path) + 1, full_n = full.size() + 1, family_n = std::strlen(family) + 1;
  const size_t count = size_count > 0 ? static_cast<size_t>(size_count) : 0;
  // One block holds everything, so font_registry_free needs a single mem_free per entry. next is
  // not set here: the end of the list rests on the memory being zeroed.
  auto* e = static_cast<FontFileEntry*>(mem_alloc(sizeof(FontFileEntry) + path_n + full_n + family_n + count, 1));
  if (!e) return 0;
  // Only bytes follow the record, so the parts need no padding between them.
  char* at = reinterpret_cast<char*>(e + 1);
  auto place = [&at](const void* source, size_t n) {
    char* placed = at;
    // sizes may be null when the count is 0, and memcpy must not be given a null pointer.
    if (n) std::memcpy(placed, source, n);
    at += n;
    return placed;
  };
  e->path = place(path, path_n);
  e->full_name = place(full.c_str(), full_n);
  e->family = place(family, family_n);
  e->sizes = reinterpret_cast<const uint8_t*>(place(sizes, count));
  e->size_count = static_cast<int32_t>(count);
  // The defaults go in before apply_style_words, which changes only what a style word names.
  e->weight = 80;
  e->slant = 0;
  e->bitmap = bitmap;
  e->collection_offset = collection_offset;
  e->resource_offset = resource_offset;
  e->resource_length = resource_length;
  apply_style_words(style, e);
  *g_tail = e;
  g_tail = &e->next;
  return 1;
}

void font_registry_build(int listing)
{
  // A filled registry is kept whichever listing it was built with; for the other kind
  // font_registry_free must come first. A build that found nothing is repeated at the next call.
  if (g_first) return;
  // The order settles duplicates: a face in a font path folder wins over one of the same full name
  // in the system's folders, and those win over "Fonts".
  for (const FontPathNode* p = font_path_first(); p; p = p->next) scan_folder(p->folder, listing);
  // The system's font folders stand where the other platform has its one.
  for (const std::string& folder : system_font_dirs()) scan_folder(folder.c_str(), listing);
  scan_folder("Fonts", listing);
}

void font_registry_free()
{
  while (FontFileEntry* e = g_first) {
    g_first = e->next;
    mem_free(e);
  }
  // Without this the next font_registry_add would write its link into a freed entry.
  g_tail = &g_first;
}

const FontFileEntry* font_registry_first() { return g_first; }

int font_find_file(const char* name, int weight, int slant, int whole_files, FontFileHit* hit)
{
  font_registry_build(0);
  for (const FontFileEntry* e = g_first; e; e = e->next) {
    if (e->bitmap) continue;
    if (whole_files && (e->collection_offset || e->resource_offset)) continue;
    if (weight == -1) {
      if (text_compare_nocase(e->full_name, name) != 0) continue;
    } else if (text_compare_nocase(e->family, name) != 0 || e->weight != weight || e->slant != slant) {
      continue;
    }
    *hit = FontFileHit{};
    // A window of offset and length cannot describe a collection face, whose tables are located
    // from the start of the whole file, so the face is copied out to a file of its own.
    if (e->collection_offset) {
      // A failed copy ends the search; later entries are not tried.
      if (!font_collection_copy(e->path, e->collection_offset, hit->path, sizeof hit->path)) return 0;
      hit->temporary = 1;
      return 1;
    }
    if (std::strlen(e->path) >= sizeof hit->path) return 0;
    std::memcpy(hit->path, e->path, std::strlen(e->path) + 1);
    hit->offset = e->resource_offset;
    hit->length = e->resource_length;
    return 1;
  }
  return 0;
}
