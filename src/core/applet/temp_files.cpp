#include "core/applet/temp_files.h"

#include <list>
#include <mutex>
#include <new>
#include <string>

#include "core/error/error.h"
#include "core/files/dir_handle.h"
#include "core/files/file_types.h"
#include "platform/temp.h"

namespace {
std::mutex g_lock;
std::list<std::string>& files()
{
  static std::list<std::string> list;  // a list keeps handed-out texts in place
  return list;
}

// Registers a copy of path; the kept text, or NULL when out of memory.
const char* keep(const char* path)
{
  std::lock_guard<std::mutex> hold(g_lock);
  try {
    files().push_back(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return files().back().c_str();
}
}  // namespace

// Room for every name the system opens, however deep the temporary folder.
constexpr size_t kPathRoom = 4096;

const char* temp_file_create()
{
  char path[kPathRoom];
  if (!temp_file_make(path, sizeof path, nullptr)) return nullptr;
  const char* kept = keep(path);
  if (!kept) temp_path_remove(path);
  return kept;
}

ErrorCode temp_folder_failure()
{
  char folder[kPathRoom];
  if (!temp_folder_get(folder, sizeof folder)) folder[0] = '\0';
  set_error_arg_string(folder);
  PathInfo info{};
  if (!vfs_examine_path(folder, &info, 0) || info.kind != 1) return ERR_NOTADIR;
  return ERR_WRITEFILE;
}

int temp_file_register(const char* path) { return keep(path) ? 1 : 0; }

void temp_files_delete_all()
{
  std::lock_guard<std::mutex> hold(g_lock);
  for (const std::string& f : files()) temp_path_remove(f.c_str());
  files().clear();
}
