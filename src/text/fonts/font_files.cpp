/*
 * Opens font files and classifies font names by their text alone. For a LinkedFile name the window
 * is checked against the container's real size before the file is opened.
 */
#include "text/fonts/font_files.h"

#include <cstring>

#include "base/text_encoding.h"
#include "core/files/file_handle.h"
#include "core/files/linked_names.h"

int linked_window_inside(const LinkedFileNameParts& parts)
{
  if (parts.virtual_form) return 1;
  FileHandle* container = vfs_open(parts.container, VFS_READ | VFS_ADAPTERS, nullptr);
  if (!container) return 0;
  const int64_t size = vfs_size(container);
  vfs_close(container);
  // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
  // could overflow. In a container of 1000 bytes at offset 900, a size of 100 passes and 101
  // fails.
  return size >= 0 && parts.offset <= static_cast<uint64_t>(size) &&
         parts.size <= static_cast<uint64_t>(size) - parts.offset;
}

FileHandle* font_file_open(const char* name)
{
  if (is_linked_file_name(name)) {
    LinkedFileNameParts parts;
    if (!parse_linked_file_name(name, &parts, nullptr) || !linked_window_inside(parts)) return nullptr;
  }
  return vfs_open(name, VFS_READ | VFS_ADAPTERS, nullptr);
}

bool font_name_has_path(const char* name) { return std::strpbrk(name, "/\\:") != nullptr; }

bool font_name_has_extension(const char* name)
{
  const size_t n = std::strlen(name);
  // The length test keeps the pointer inside short names. A name that is just ".font" also counts.
  return n >= 5 && text_compare_nocase(name + n - 5, ".font") == 0;
}
