#include "text/fonts/font_collection.h"

#include <vector>

#include "core/applet/byte_reader.h"
#include "core/applet/temp_files.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "platform/fs.h"

namespace {

struct TableRecord {
  uint32_t tag, checksum, offset, length;
};

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
  out[at] = static_cast<uint8_t>(v >> 24);
  out[at + 1] = static_cast<uint8_t>(v >> 16);
  out[at + 2] = static_cast<uint8_t>(v >> 8);
  out[at + 3] = static_cast<uint8_t>(v);
}

// The face as one sfnt file: its offset table and directory, then every
// table in directory order, no padding, the directory's offsets pointing
// at the copies. Every table must lie inside the collection, and the copy
// can never be larger than it.
bool build_face(const ByteSource& source, uint32_t offset, std::vector<uint8_t>* out)
{
  ByteReader r(source, offset + uint64_t{4});
  const uint16_t count = r.u16();
  const size_t directory = 12 + size_t{16} * count;
  if (!r.ok()) return false;
  r.seek(offset);
  std::vector<uint8_t> face(directory);
  if (!r.read(face.data(), directory)) return false;
  std::vector<TableRecord> tables(count);
  uint64_t total = directory;
  MemorySource copied{face.data(), face.size()};
  ByteReader d(copied.source(), 12);
  for (uint16_t i = 0; i < count; i++) {
    tables[i].tag = d.u32();
    tables[i].checksum = d.u32();
    tables[i].offset = d.u32();
    tables[i].length = d.u32();
    if (uint64_t{tables[i].offset} + tables[i].length > source.size) return false;
    total += tables[i].length;
  }
  if (total > source.size) return false;
  face.reserve(total);
  for (uint16_t i = 0; i < count; i++) {
    const size_t at = face.size();
    face.resize(at + tables[i].length);
    r.seek(tables[i].offset);
    if (!r.read(face.data() + at, tables[i].length)) return false;
    put_u32(face, 12 + size_t{16} * i + 8, static_cast<uint32_t>(at));
  }
  *out = std::move(face);
  return true;
}

}  // namespace

int font_collection_copy(const char* path, uint32_t offset, char* buffer, size_t size)
{
  FileHandle* in = vfs_open(path, VFS_READ | VFS_ADAPTERS, nullptr);
  if (!in) return 0;
  std::vector<uint8_t> face;
  const bool built = build_face(vfs_byte_source(in), offset, &face);
  vfs_close(in);
  if (!built || !make_temp_file_name(buffer, size, ".ttf")) return 0;
  // Registered first: a run that ends before the font is freed leaves no copy.
  bool written = temp_file_register(buffer) != 0;
  if (written) {
    FileHandle* out = vfs_open(buffer, VFS_WRITE, nullptr);
    written = out && vfs_write(out, face.data(), face.size()) == face.size();
    if (out && !vfs_close(out)) written = false;
  }
  if (!written) remove_path(buffer);
  return written ? 1 : 0;
}
