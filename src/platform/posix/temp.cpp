/*
 * Creates and removes temporary files and folders, in a chosen folder or the system's. Names go
 * back through caller buffers, and the makers return 1 on success and 0 on any failure, a buffer
 * that is too small included. What is made belongs to the caller, who removes it with
 * temp_path_remove or temp_tree_remove.
 */
#include "platform/temp.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/posix/fs_internal.h"

namespace {

std::mutex g_lock;
std::string g_folder;  // empty: the system's

// Returns a copy, so the result stays valid when another thread sets a new folder. TMPDIR counts
// only if it names an existing directory.
std::string folder()
{
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_folder.empty()) return g_folder;
  const char* env = getenv("TMPDIR");
  struct stat st;
  if (env && *env && stat(env, &st) == 0 && S_ISDIR(st.st_mode)) return env;
  return "/tmp";
}

// The extra 1 is the terminator: "/tmp" needs a size of 5.
bool fits(const std::string& s, size_t size) { return s.size() + 1 <= size; }

}  // namespace

// Null or an empty path goes back to the system's folder. Trailing slashes are dropped, so
// "/data//" becomes "/data" while "/" stays.
void temp_folder_set(const char* path)
{
  std::lock_guard<std::mutex> hold(g_lock);
  g_folder = path ? path : "";
  while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
}

int temp_folder_get(char* buffer, size_t size)
{
  std::string f = folder();
  if (!fits(f, size)) return 0;
  std::memcpy(buffer, f.c_str(), f.size() + 1);
  return 1;
}

int temp_file_make(char* buffer, size_t size, const char* suffix)
{
  std::string sfx = suffix ? suffix : "";
  if (sfx.find('/') != std::string::npos) return 0;  // the file stays in the folder
  std::string tmpl = folder() + "/pantomimeXXXXXX" + sfx;
  // Checked before the file exists, so a small buffer leaves nothing behind on disk.
  if (!fits(tmpl, size)) return 0;
  std::string work = tmpl;
  // The suffix length tells mkstemps where the X characters end; it replaces them in work.
  int fd = mkstemps(work.data(), static_cast<int>(sfx.size()));
  if (fd < 0) return 0;
  // The file is created (owner-only) in the same step that picks its name,
  // so no other process can claim or redirect it.
  close(fd);
  std::memcpy(buffer, work.c_str(), work.size() + 1);
  return 1;
}

// The new file lies in the same directory as path, so it can be renamed over path without crossing
// file systems.
int temp_file_make_beside(const char* path, char* buffer, size_t size)
{
  if (!path || !*path) return 0;
  std::string work = fs_posix::to_system(path, false, true) + ".XXXXXX";
  int fd = mkstemp(work.data());
  if (fd < 0) return 0;
  close(fd);
  std::string shown = fs_posix::from_system(work, false);
  // The converted name can differ in length from the one on disk, so it is measured only now, and
  // the file is removed again if it does not fit.
  if (!fits(shown, size)) {
    unlink(work.c_str());
    return 0;
  }
  std::memcpy(buffer, shown.c_str(), shown.size() + 1);
  return 1;
}

int temp_dir_make(char* buffer, size_t size)
{
  std::string work = folder() + "/pantomimeXXXXXX";
  if (!fits(work, size)) return 0;
  if (!mkdtemp(work.data())) return 0;  // mode 0700, never an existing name
  std::memcpy(buffer, work.c_str(), work.size() + 1);
  return 1;
}

// unlink does not remove directories; those need temp_tree_remove.
int temp_path_remove(const char* path) { return path && unlink(path) == 0; }

void temp_tree_remove(const char* path)
{
  if (!path || !*path) return;
  // With an error code remove_all does not throw for file system errors; they are dropped and
  // whatever could not be removed stays.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);  // does not follow symbolic links
}
