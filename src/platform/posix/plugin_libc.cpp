/*
 * Fills the platform's own records for file information and calendar time from the system calls.
 * Both stat functions share fill but judge permissions differently: platform_fstat takes the
 * owner's mode bits, whoever is running, while platform_stat asks access about this process.
 */
#include "platform/plugin_libc.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

void fill(const struct stat& st, bool readable, bool writable, bool executable, PlatformStat* out)
{
  out->directory = S_ISDIR(st.st_mode);
  out->readable = readable;
  out->writable = writable;
  out->executable = executable;
  out->size = static_cast<uint64_t>(st.st_size);
  out->atime = static_cast<uint64_t>(st.st_atime);
  out->mtime = static_cast<uint64_t>(st.st_mtime);
  out->ctime = static_cast<uint64_t>(st.st_ctime);
}

}  // namespace

bool platform_fstat(int descriptor, PlatformStat* out)
{
  struct stat st;
  if (fstat(descriptor, &st) != 0) return false;
  fill(st, st.st_mode & S_IRUSR, st.st_mode & S_IWUSR, st.st_mode & S_IXUSR, out);
  return true;
}

bool platform_stat(const char* utf8_name, PlatformStat* out)
{
  struct stat st;
  if (!utf8_name || stat(utf8_name, &st) != 0) return false;
  // access goes by the real user and group, and denies writing on a read-only file system whatever
  // the mode bits say.
  fill(st, access(utf8_name, R_OK) == 0, access(utf8_name, W_OK) == 0, access(utf8_name, X_OK) == 0, out);
  return true;
}

int platform_fileno(FILE* f) { return f ? fileno(f) : -1; }

bool platform_localtime(int64_t seconds, int utc, std::tm* out)
{
  const time_t t = static_cast<time_t>(seconds);
  return utc ? gmtime_r(&t, out) != nullptr : localtime_r(&t, out) != nullptr;
}
