/*
 * Tests paths for links and mount points, copies links, looks up a volume's label and changes a
 * file's mode. The public functions keep no state and first make their path absolute through
 * system_name. lstat is used where the name itself counts, stat where the thing it leads to does.
 */
#include "platform/fs_tree.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

#include "platform/fs.h"
#include "platform/posix/fs_internal.h"

namespace {

std::string system_name(const char* path)
{
  return fs_posix::absolute_of(fs_posix::to_system(path ? path : "", false, true));
}

std::string parent(const std::string& p)
{
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return p.substr(0, slash);
}

// Decodes the "\x20"-style escapes of udev's link names.
std::string unescape(const std::string& s)
{
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
      // Together with the loop's own step this passes all four characters, so "My\x20Disk" becomes
      // "My Disk".
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

int path_is_symlink(const char* path)
{
  struct stat st;
  return lstat(system_name(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? 1 : 0;
}

int symlink_copy(const char* source, const char* destination)
{
  char target[PATH_MAX];
  ssize_t n = readlink(system_name(source).c_str(), target, sizeof target - 1);
  if (n < 0) return 0;
  target[n] = 0;
  std::string dest = system_name(destination);
  // symlink fails on an existing name, so the old one goes first. The source was read before this,
  // so an unreadable source leaves the destination alone.
  unlink(dest.c_str());
  return symlink(target, dest.c_str()) == 0;
}

int path_is_mount_point(const char* path)
{
  std::string p = system_name(path);
  if (p == "/") return 1;
  struct stat a, b;
  if (lstat(p.c_str(), &a) != 0 || !S_ISDIR(a.st_mode)) return 0;
  if (stat(parent(p).c_str(), &b) != 0) return 0;
  // A directory on another device than its parent is a mount point; one with the same inode as its
  // parent is a root.
  return a.st_dev != b.st_dev || a.st_ino == b.st_ino ? 1 : 0;
}

// Returns -1 only when path cannot be examined; a volume without a label gives 0 and an empty
// text.
int volume_label(const char* path, char* buffer, size_t size)
{
  if (buffer && size) buffer[0] = 0;
  std::string p = system_name(path);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return -1;
  // The labelled block devices; a file system on one of them has its number.
  DIR* dir = opendir("/dev/disk/by-label");
  if (!dir) return 0;
  while (struct dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::string link = std::string("/dev/disk/by-label/") + e->d_name;
    struct stat dev;
    if (stat(link.c_str(), &dev) == 0 && S_ISBLK(dev.st_mode) && dev.st_rdev == st.st_dev) {
      fs_posix::copy_out(fs_posix::from_system(unescape(e->d_name), false), buffer, size);
      break;
    }
  }
  closedir(dir);
  return 0;
}

int make_owner_executable(const char* path)
{
  // Replaces the whole mode, so group and others lose their access.
  return chmod(system_name(path).c_str(), 0700) == 0;
}
