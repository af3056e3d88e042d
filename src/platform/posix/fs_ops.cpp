// Single file-system operations and the native form of names.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "platform/posix/fs_internal.h"
#include "platform/temp.h"

namespace {

// Carries out single operations on paths: removing, renaming, creating, changing times and
// permissions, and finding special folders. A script-side name goes through sys_path to the system
// call, and a resulting name comes back through from_system and copy_out into the caller's buffer.
// The int functions mostly give nonzero for success, while those returning ErrorCode, and
// volume_space, give 0 for it. The only state kept here between calls is the counter in
// make_file_beside.
std::string sys_path(const char* path) { return fs_posix::to_system(path, false, true); }

// Empty when getcwd fails, for example because the current directory was deleted.
std::string cwd_system() {
  std::vector<char> buf(PATH_MAX + 1);
  if (!getcwd(buf.data(), buf.size())) return std::string();
  return std::string(buf.data());
}

// The folder holding path (for the same-file-system test of a move).
std::string parent_of(const std::string& abs) {
  // Works on the text alone: "/a/b/" loses its last slash and gives "/a", while "/a" gives "/".
  // The loop stops at one character so that the root survives.
  std::string p = abs;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace

char* change_current_dir(const char* path) {
  // Asked for before chdir, since the old directory cannot be found out afterwards.
  const std::string previous = fs_posix::from_system(cwd_system(), false);
  if (!path || chdir(sys_path(path).c_str()) != 0) return nullptr;
  char* copy = static_cast<char*>(mem_alloc(previous.size() + 1, 0));
  if (copy) std::memcpy(copy, previous.c_str(), previous.size() + 1);
  return copy;
}

int current_dir(char* buffer, size_t size) {
  return fs_posix::copy_out(fs_posix::from_system(cwd_system(), false), buffer, size) ? 1 : 0;
}

int path_is_stream(const char* path) {
  if (!path || !*path) return 0;
  struct stat st;
  if (stat(sys_path(path).c_str(), &st) != 0) return 0;
  // stat follows links, so a link to a device counts as the device. Pipes, sockets and devices
  // give 1.
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

int remove_path(const char* path) {
  if (!path || !*path) return 0;
  const std::string p = sys_path(path);
  struct stat st;
  // lstat looks at the link itself: a link to a directory is unlinked and its target stays. A real
  // directory goes only when it is empty, as rmdir demands.
  if (lstat(p.c_str(), &st) != 0) return 0;
  return (S_ISDIR(st.st_mode) ? rmdir(p.c_str()) : unlink(p.c_str())) == 0;
}

int remove_regular_file(const char* path) {
  if (!path || !*path) return 0;
  const std::string p = sys_path(path);
  struct stat st;
  // A symbolic link is refused here even when it leads to a regular file.
  return lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(p.c_str()) == 0;
}

int absolute_path(const char* path, char* buffer, size_t size) {
  const std::string abs = fs_posix::absolute_of(sys_path(path ? path : ""));
  return fs_posix::copy_out(fs_posix::from_system(abs, false), buffer, size) ? 1 : 0;
}

std::string absolute_path_of(const char* path) {
  return fs_posix::from_system(fs_posix::absolute_of(sys_path(path ? path : "")), false);
}

int absolute_path_in(const char* path, char* buffer, size_t size, int force_utf8) {
  // One choice serves both directions, so the name comes back in the encoding it came in. Unlike
  // absolute_path, this function leaves backslashes as they are.
  const bool utf8 = force_utf8 || !fs_posix::latin1_mode();
  const std::string abs = fs_posix::absolute_of(fs_posix::to_system(path ? path : "", utf8, false));
  return fs_posix::copy_out(fs_posix::from_system(abs, utf8), buffer, size) ? 1 : 0;
}

int volume_name(const char* root, char* buffer, size_t size) {
  if (buffer && size) buffer[0] = 0;
  return 0;
}

int volume_space(const char* path, uint64_t* free_bytes, uint64_t* used_bytes) {
  struct statvfs vs;
  const std::string p = path && *path ? sys_path(path) : std::string(".");
  if (statvfs(p.c_str(), &vs) != 0) return -1;
  // Widened before multiplying, so that large volumes do not overflow a 32-bit type. With 1000
  // blocks of 4096 bytes and 300 available, free is 1228800 and used is 2867200. Blocks reserved
  // for privileged users are not in f_bavail and so count as used.
  const uint64_t total = static_cast<uint64_t>(vs.f_blocks) * vs.f_frsize;
  const uint64_t avail = static_cast<uint64_t>(vs.f_bavail) * vs.f_frsize;
  if (free_bytes) *free_bytes = avail;
  if (used_bytes) *used_bytes = total > avail ? total - avail : 0;
  return 0;
}

ErrorCode make_directory(const char* path) {
  // Creates the last level only; a missing parent or an existing name is an error.
  if (!path || !*path || mkdir(sys_path(path).c_str(), 0777) != 0) {
    set_error_arg_string(path ? path : "");
    return ERR_CREATEDIR;
  }
  return 0;
}

int set_file_times(const char* path, const FileTime times[3]) {
  if (!path || !times) return 0;
  // utimensat wants the access time first and the modification time second. The remaining element
  // of times is not read.
  struct timespec ts[2];
  if (!fs_posix::timespec_from_filetime(times[FILETIME_ACCESS], &ts[0]) ||
      !fs_posix::timespec_from_filetime(times[FILETIME_WRITE], &ts[1]))
    return 0;
  return utimensat(AT_FDCWD, sys_path(path).c_str(), ts, 0) == 0;
}

int set_file_attributes(const char* path, uint32_t flags) {
  if (!path) return 0;
  const std::string p = sys_path(path);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return 0;
  mode_t mode = st.st_mode & 07777;
  // FILEATTR_NORMAL wins when both flags are given. Read-only turns 0644 into 0444; clearing it
  // gives write permission back to the owner alone, so 0664 becomes 0444 and then 0644.
  if ((flags & FILEATTR_READONLY) && !(flags & FILEATTR_NORMAL))
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  return chmod(p.c_str(), mode) == 0;
}

int rename_path(const char* old_path, const char* new_path) {
  if (!old_path || !new_path) return 0;
  return rename(sys_path(old_path).c_str(), sys_path(new_path).c_str()) == 0;
}

// Creates an empty file in the target's own folder and returns its name, which keeps both on one
// file system as the rename in replace_with_file requires. For "docs/a.txt", process 412 and
// counter 0 the name is "docs/.a.txt.412.0". A target that exists but is no regular file, a
// symbolic link included, is refused.
int make_file_beside(const char* target, char* buffer, size_t size) {
  if (!target || !*target || !buffer || size == 0) return 0;
  const std::string t = sys_path(target);
  struct stat st;
  if (lstat(t.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return 0;
  const size_t slash = t.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : t.substr(0, slash + 1);
  // A long name keeps its first 200 bytes: the dot and the counter must not
  // push the temporary past the longest name a folder takes.
  const std::string base = (slash == std::string::npos ? t : t.substr(slash + 1)).substr(0, 200);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; attempt++) {
    char tail[48];
    std::snprintf(tail, sizeof tail, ".%ld.%u", static_cast<long>(getpid()), counter++);
    const std::string name = folder + "." + base + tail;
    // Created with the permissions a new file gets (the umask applies).
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      // O_EXCL makes open fail on a name already taken; the counter has moved on, so the next
      // attempt tries another. Other errors would only repeat.
      if (errno == EEXIST) continue;
      return 0;
    }
    close(fd);
    if (fs_posix::copy_out(fs_posix::from_system(name, false), buffer, size)) return 1;
    // The caller never learns the name, so the file would be left behind.
    unlink(name.c_str());
    return 0;
  }
  return 0;
}

int replace_with_file(const char* written, const char* target) {
  if (!written || !target) return 0;
  const std::string from = sys_path(written), to = sys_path(target);
  struct stat st;
  // The permissions are copied before the rename, so the target never appears with the wrong ones.
  // When there is no target yet, the written file keeps its own.
  if (stat(to.c_str(), &st) == 0 && chmod(from.c_str(), st.st_mode & 07777) != 0) return 0;
  return rename(from.c_str(), to.c_str()) == 0;
}

ErrorCode move_path(const char* old_path, const char* new_path) {
  if (!old_path || !new_path) return ERR_WRONGUSAGE;
  const std::string from = fs_posix::absolute_of(sys_path(old_path));
  const std::string to = fs_posix::absolute_of(sys_path(new_path));
  struct stat a, b;
  if (lstat(from.c_str(), &a) != 0) return ERR_MOVEFILE;
  // The target itself may not exist yet, so its folder tells which file system it would land on.
  if (stat(parent_of(to).c_str(), &b) != 0) return ERR_MOVEFILE;
  // rename cannot cross file systems; this separate code tells that case from a failed move.
  if (a.st_dev != b.st_dev) return ERR_WRONGUSAGE;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : ERR_MOVEFILE;
}

int path_is_root(const char* path) {
  if (!path || !*path) return 0;
  const std::string p = sys_path(path);
  // Judged by the characters alone: "/" and "//" are the root, "/usr/.." is not.
  return p.find_first_not_of('/') == std::string::npos ? 1 : 0;
}

// Names starting with ":::" pass through unchanged. For others convert decides only about the
// encoding; separators are changed either way. A result that does not fit becomes an empty string,
// not a cut one that could name another file.
char* native_path(const char* name, char* buffer, size_t size, int convert) {
  if (!buffer || size == 0) return buffer;
  if (!name) name = "";
  std::string out = std::strncmp(name, ":::", 3) == 0
                        ? std::string(name)
                        : fs_posix::to_system(name, !convert, true);
  if (!fs_posix::copy_out(out, buffer, size)) buffer[0] = 0;
  return buffer;
}

int executable_path(char* buffer, size_t size, int force_utf8) {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) {
    if (buffer && size) buffer[0] = 0;
    return 0;
  }
  // readlink writes no terminator, so the length must come from n.
  const std::string exe(buf.data(), static_cast<size_t>(n));
  return fs_posix::copy_out(fs_posix::from_system(exe, force_utf8), buffer, size) ? 1 : 0;
}

int program_dir(char* buffer, size_t size, int force_utf8) {
  std::vector<char> buf(PATH_MAX + 1);
  if (!executable_path(buf.data(), buf.size(), force_utf8)) {
    if (buffer && size) buffer[0] = 0;
    return 0;
  }
  std::string dir(buf.data());
  const size_t slash = dir.rfind('/');
  // "/opt/app/run" gives "/opt/app", "/run" gives "/", and a name without a slash gives ".".
  dir = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : dir.substr(0, slash);
  return fs_posix::copy_out(dir, buffer, size) ? 1 : 0;
}

int temp_dir(char* buffer, size_t size) {
  // The player's temporary folder: the TEMPDIR option, else the system's.
  char dir[PATH_MAX];
  if (!temp_folder_get(dir, sizeof dir)) return 0;
  return fs_posix::copy_out(fs_posix::from_system(dir, false), buffer, size) ? 1 : 0;
}

int make_temp_file_name(char* buffer, size_t size, const char* suffix) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  const std::string tail = suffix ? fs_posix::to_system(suffix, false, false) : std::string();
  char made[PATH_MAX];
  if (!temp_file_make(made, sizeof made, tail.empty() ? nullptr : tail.c_str())) return 0;
  if (!fs_posix::copy_out(fs_posix::from_system(made, false), buffer, size)) {
    // The file already exists at this point; without its name the caller could not remove it.
    temp_path_remove(made);
    buffer[0] = 0;
    return 0;
  }
  return 1;
}
