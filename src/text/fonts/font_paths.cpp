/*
 * Keeps an ordered list of font folders and finds a font file by trying to open one candidate path
 * after another. Folders are stored under the full name the file layer reports, and the order of
 * adding is the order of searching. A node got from font_path_first is valid only until
 * font_paths_free.
 */
#include "text/fonts/font_paths.h"

#include <cstring>
#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/files/dir_handle.h"
#include "core/files/file_handle.h"
#include "core/files/linked_names.h"
#include "text/fonts/font_files.h"

namespace {

FontPathNode* g_first = nullptr;

bool can_open(const std::string& path)
{
  FileHandle* h = vfs_open(path.c_str(), VFS_READ | VFS_ADAPTERS, nullptr);
  if (!h) return false;
  vfs_close(h);
  return true;
}

bool listed(const char* folder)
{
  for (const FontPathNode* p = g_first; p; p = p->next)
    if (text_compare_nocase(p->folder, folder) == 0) return true;
  return false;
}

}  // namespace

ErrorCode font_path_add(const char* path)
{
  // Tested before the folder is opened, so a name already in its full form needs no lock.
  if (listed(path)) return ERR_NONE;
  char full[1024] = "";
  DirHandle* dir = vfs_opendir(path, VFS_DIR_SHARED | VFS_DIR_ADAPTERS, nullptr);
  const bool locked = dir && vfs_dir_name(dir, full, sizeof full);
  if (dir) vfs_closedir(dir);
  if (!locked) {
    set_error_arg_string(path);
    return ERR_LOCK2;
  }
  // The same folder by another name (relative, say) is listed once too.
  if (listed(full)) return ERR_NONE;
  FontPathNode** tail = &g_first;
  while (*tail) tail = &(*tail)->next;
  auto* node = static_cast<FontPathNode*>(mem_alloc(sizeof(FontPathNode), 1));
  const size_t n = std::strlen(full);
  char* folder = node ? static_cast<char*>(mem_alloc(n + 1, 0)) : nullptr;
  if (!folder) {
    // Nothing has been linked yet, so the list stays as it was.
    mem_free(node);
    return ERR_MEM;
  }
  std::memcpy(folder, full, n + 1);
  node->folder = folder;
  *tail = node;
  return ERR_NONE;
}

const FontPathNode* font_path_first() { return g_first; }

void font_paths_free()
{
  while (g_first) {
    FontPathNode* node = g_first;
    g_first = node->next;
    mem_free(node->folder);
    mem_free(node);
  }
}

int font_file_search(const char* name, char* buffer, size_t size)
{
  if (std::strchr(name, ':')) return 0;
  std::string file = name;
  if (!font_name_has_extension(name)) file += ".font";
  auto hit = [&](const std::string& candidate) {
    // The terminator must fit too: a buffer of 1024 takes a path of at most 1023 characters.
    if (candidate.size() >= size || !can_open(candidate)) return false;
    std::memcpy(buffer, candidate.c_str(), candidate.size() + 1);
    return true;
  };
  for (const FontPathNode* p = g_first; p; p = p->next) {
    char joined[2048];
    text_copy_bounded(joined, sizeof joined, p->folder);
    // A joined path that fills the buffer to its last character may have been cut short, so it is
    // passed over.
    if (path_add_part(joined, file.c_str(), sizeof joined) && std::strlen(joined) < sizeof joined - 1 && hit(joined))
      return 1;
  }
  if (!g_first && hit(file)) return 1;
  return hit("Fonts/" + file) ? 1 : 0;
}
