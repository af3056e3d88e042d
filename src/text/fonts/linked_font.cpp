/*
 * Reads the flags in front of a linked font and makes a new linked name whose window starts behind
 * them. The font itself is not loaded.
 */
#include "text/fonts/linked_font.h"

#include "base/error_text.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "core/files/linked_names.h"
#include "text/fonts/font_files.h"

ErrorCode linked_font_header(const char* name, char* buffer, size_t size, LinkedFontHeader* out)
{
  *out = LinkedFontHeader{};
  LinkedFileNameParts parts;
  if (!parse_linked_file_name(name, &parts, nullptr) || parts.virtual_form) return ERR_MEM;
  FileHandle* h = font_file_open(name);
  if (!h) {
    set_error_arg_string(name);
    return ERR_READFILE;
  }
  ByteReader in(vfs_byte_source(h), 0);
  const uint32_t flags = in.u32();
  uint64_t header = 4;
  if (in.ok() && (flags & 2) && (flags & 4)) {
    const uint32_t n = in.u32();
    // Summed in 64 bits so that a huge n cannot wrap past the size test. With n = 12 the header is
    // 16 bytes, and a chunk of 100 bytes at offset 500 becomes one of 84 at 516.
    header = 8 + static_cast<uint64_t>(n);
    if (in.ok() && header > parts.size) in.fail(ERR_READ);
  }
  vfs_close(h);
  if (!in.ok()) return ERR_READ;
  out->native_only = (flags & 2) != 0;
  out->bitmap_only = !out->native_only;
  if (!make_linked_file_name(parts.inner, buffer, size, static_cast<int64_t>(parts.offset + header),
                             parts.size - header, 0, parts.container))
    return ERR_MEM;
  return ERR_NONE;
}
