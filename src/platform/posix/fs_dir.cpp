// The directory scanner: a directory's entries (sorted by name, so that a
// scan is the same on every run), or a plain file opened for its information.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/error_text.h"
#include "platform/console.h"
#include "platform/posix/fs_internal.h"

// Reads all names of a directory at open, sorts them by byte value and then hands them out one at
// a time, taking each entry's information only when the scan reaches it. native_dir_open builds
// the object, native_dir_next walks it, native_dir_begin rewinds it and native_dir_close frees it.
// The fields next and finished hold the scan's place; for a plain file finished stays true and
// only the object's own information can be had.
struct NativeDir {
  std::string path;          // absolute system path
  std::string display_path;  // the same in the current TextMode
  bool is_directory = false;
  bool finished = true;
  FileInfo own{};            // the object's own information
  std::vector<std::string> entries;
  size_t next = 0;
  // The name last handed out by native_dir_next. The next step overwrites it, so a caller that
  // keeps a name must copy it.
  char name[257] = {0};
};

NativeDir* native_dir_open(const char* path, int lock_mode) {
  if (lock_mode != 1) {
    debug_print("PMOS_LOCK_WRITE unsupported.\n");
    return nullptr;
  }
  std::string sys = path && *path ? fs_posix::to_system(path, false, true) : std::string(".");
  // Made absolute because native_dir_next builds full names from this path: a later change of the
  // current directory must not redirect the scan.
  sys = fs_posix::absolute_of(sys);
  struct stat st;
  struct timespec birth;
  bool has_birth = false;
  if (!fs_posix::stat_path(sys, &st, &birth, &has_birth)) return nullptr;
  auto* d = new (std::nothrow) NativeDir;
  if (!d) return nullptr;
  d->path = sys;
  d->display_path = fs_posix::from_system(sys, false);
  d->is_directory = S_ISDIR(st.st_mode);
  fs_posix::fill_info_from_stat(st, has_birth ? &birth : nullptr, sys.c_str(), &d->own);
  if (d->is_directory) {
    DIR* dir = opendir(sys.c_str());
    if (!dir) {
      delete d;
      return nullptr;
    }
    while (struct dirent* e = readdir(dir)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      d->entries.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(d->entries.begin(), d->entries.end());
    d->finished = d->entries.empty();
  }
  return d;
}

ErrorCode native_dir_begin(NativeDir* d, int* value) {
  if (!d) return ERR_NOTADIR;
  if (!d->is_directory) {
    set_error_arg_string(d->display_path.c_str());
    return ERR_NOTADIR;
  }
  d->next = 0;
  // The list read at open is used again, so a second scan does not show files created since.
  d->finished = d->entries.empty();
  if (value) *value = 1;
  return 0;
}

int native_dir_next(NativeDir* d, const char** name, int* is_directory, FileInfo* info) {
  if (!d || !d->is_directory || d->finished) return 0;
  while (d->next < d->entries.size()) {
    const std::string& entry = d->entries[d->next++];
    // Only the root ends in a slash: "/" and "etc" give "/etc", "/home" and "etc" give
    // "/home/etc".
    const std::string full = d->path + (d->path.back() == '/' ? "" : "/") + entry;
    struct stat st;
    struct timespec birth;
    bool has_birth = false;
    // An entry removed since the scan began is passed over.
    if (!fs_posix::stat_path(full, &st, &birth, &has_birth)) continue;
    fs_posix::copy_out(fs_posix::from_system(entry, false), d->name, sizeof d->name);
    if (name) *name = d->name;
    if (is_directory) *is_directory = S_ISDIR(st.st_mode) ? 1 : 0;
    if (info) {
      fs_posix::fill_info_from_stat(st, has_birth ? &birth : nullptr, entry.c_str(), info);
      info->path = d->name;
    }
    // Set together with the last entry: of three, the third call returns 1 and sets it. Had the
    // third file vanished, finished would stay false after the second, and the next call would
    // return 0.
    d->finished = d->next >= d->entries.size();
    return 1;
  }
  d->finished = true;
  return 0;
}

void native_dir_examine(NativeDir* d, FileInfo* info) {
  if (!d || !info) return;
  *info = d->own;
  info->path = d->display_path.c_str();
}

int native_dir_name(NativeDir* d, std::string* out) {
  if (!d) return 0;
  *out = d->display_path;
  return 1;
}

int native_dir_name(NativeDir* d, char* buffer, size_t size) {
  return d && fs_posix::copy_out(d->display_path, buffer, size) ? 1 : 0;
}

void native_dir_close(NativeDir* d) { delete d; }
