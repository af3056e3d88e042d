// Reads the family and style of arbitrary bytes as an sfnt face: the first
// byte picks the base offset tables count from (0 or the face's own
// position after a prefix of that many bytes), the rest is the file. The
// names found must fit their buffers and split into style words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/file_handle.h"
#include "fuzz_files.h"
#include "text/fonts/font_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  const size_t prefix = data[0] % 16;
  const std::string path = fuzz::write_input("face.ttf", data + 1, size - 1);
  FileHandle* file = vfs_open(path.c_str(), VFS_READ, nullptr);
  if (!file) return 0;
  const uint32_t base = (data[0] & 0x80) ? static_cast<uint32_t>(prefix) : 0;
  if (vfs_seek(file, static_cast<int64_t>(prefix), VFS_SEEK_BEGINNING) >= 0) {
    char family[256], style[256];
    if (sfnt_read_family_style(file, family, style, base)) {
      if (std::strlen(family) > 255 || std::strlen(style) > 255 || !family[0]) std::abort();
      font_style_word_find(style);
      font_style_is_regular(style);
    }
  }
  vfs_close(file);
  return 0;
}
