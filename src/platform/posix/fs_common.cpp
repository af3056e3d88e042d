// Text, path, stat and time helpers of the POSIX file services.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

#include "base/text_encoding.h"
#include "platform/calendar.h"
#include "platform/posix/fs_internal.h"

namespace fs_posix {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

constexpr int64_t kDays1601To1970 = 134774;
constexpr int64_t kTicksPerSecond = 10000000;

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int64_t y, int m0) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m0 == 1 && leap(y) ? 29 : kDays[m0];
}

}  // namespace

bool latin1_mode() { return text_mode() == TEXTMODE_LATIN1; }

std::string to_system(const char* name, bool force_utf8, bool separators) {
  std::string out;
  if (!name) return out;
  if (!force_utf8 && latin1_mode()) {
    std::vector<char> utf8(2 * std::strlen(name) + 1);
    latin1_to_utf8(name, utf8.data());
    out = utf8.data();
  } else {
    out = name;
  }
  if (separators)
    for (char& c : out)
      if (c == '\\') c = '/';
  return out;
}

std::string from_system(const std::string& name, bool force_utf8) {
  if (force_utf8 || !latin1_mode()) return name;
  // Characters outside the Latin-1 range become '?'.
  std::vector<char> latin1(name.size() + 1);
  utf8_to_latin1(name.c_str(), latin1.data(), name.size(), nullptr);
  return latin1.data();
}

bool copy_out(const std::string& text, char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  if (text.size() >= size) {
    std::memcpy(buffer, text.data(), size - 1);
    buffer[size - 1] = 0;
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

std::string absolute_of(const std::string& path) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    std::vector<char> cwd(PATH_MAX + 1);
    if (getcwd(cwd.data(), cwd.size())) full = cwd.data();
    full += '/';
  }
  full += path;
  // Lexical normalisation, as a full-path query does: no symbolic links
  // are followed, "." and empty parts vanish, ".." drops one part.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  if (out.empty()) out = "/";
  if (full.size() > 1 && full.back() == '/' && out != "/") out += '/';
  return out;
}

FileTime filetime_from_timespec(const struct timespec& ts) {
  struct tm local;
  time_t secs = ts.tv_sec;
  if (!localtime_r(&secs, &local)) return FileTime{0};
  const int64_t days = days_from_civil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday);
  const int64_t seconds = (days + kDays1601To1970) * 86400 + local.tm_hour * 3600 +
                          local.tm_min * 60 + local.tm_sec;
  return FileTime{seconds * kTicksPerSecond + ts.tv_nsec / 100};
}

bool timespec_from_filetime(FileTime ft, struct timespec* ts) {
  DateFields f;
  FileTime one[3] = {ft, ft, ft};
  if (!filetime_to_date_fields(one, &f, 0)) return false;
  int64_t secs = -1;
  calendar_local_to_seconds(f, -1, &secs);
  if (secs == -1 && !(f.year == 1969 || f.year == 1970)) return false;
  ts->tv_sec = static_cast<time_t>(secs);
  ts->tv_nsec = static_cast<long>((ft.ticks % kTicksPerSecond) * 100);
  return true;
}

void fill_info_from_stat(const struct stat& st, const struct timespec* birth, const char* name,
                         FileInfo* info) {
  info->is_directory = S_ISDIR(st.st_mode) ? 1 : 0;
  info->size = info->is_directory ? 0 : static_cast<int64_t>(st.st_size);
  uint32_t flags = 0;
  if (!(st.st_mode & S_IWUSR)) flags |= FILEATTR_READONLY;
  // A dot file is what the system treats as hidden.
  if (name) {
    const char* base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    if (base[0] == '.' && std::strcmp(base, ".") != 0 && std::strcmp(base, "..") != 0)
      flags |= FILEATTR_HIDDEN;
  }
  info->flags = flags;
  info->comment[0] = 0;
  info->times[FILETIME_CREATION] = filetime_from_timespec(birth ? *birth : st.st_ctim);
  info->times[FILETIME_ACCESS] = filetime_from_timespec(st.st_atim);
  info->times[FILETIME_WRITE] = filetime_from_timespec(st.st_mtim);
}

namespace {
bool statx_birth(int dirfd, const char* path, int flags, struct timespec* birth) {
  struct statx sx;
  if (statx(dirfd, path, flags, STATX_BTIME, &sx) != 0) return false;
  if (!(sx.stx_mask & STATX_BTIME)) return false;
  birth->tv_sec = sx.stx_btime.tv_sec;
  birth->tv_nsec = sx.stx_btime.tv_nsec;
  return true;
}
}  // namespace

bool stat_path(const std::string& path, struct stat* st, struct timespec* birth, bool* has_birth) {
  if (stat(path.c_str(), st) != 0 && lstat(path.c_str(), st) != 0) return false;
  *has_birth = statx_birth(AT_FDCWD, path.c_str(), 0, birth);
  return true;
}

bool stat_fd(int fd, struct stat* st, struct timespec* birth, bool* has_birth) {
  if (fstat(fd, st) != 0) return false;
  *has_birth = statx_birth(fd, "", AT_EMPTY_PATH, birth);
  return true;
}

}  // namespace fs_posix

// ---- Public time conversions ------------------------------------------------------

int filetime_to_date_fields(const FileTime times[3], DateFields* fields, int slot) {
  if (!times || !fields || slot < 0 || slot > 2) return 0;
  const int64_t ticks = times[slot].ticks;
  if (ticks < 0) return 0;
  const int64_t seconds = ticks / fs_posix::kTicksPerSecond;
  const int64_t days = seconds / 86400 - fs_posix::kDays1601To1970;
  const int64_t rest = seconds % 86400;
  int64_t y;
  int m, d;
  fs_posix::civil_from_days(days, &y, &m, &d);
  if (y > 30827) return 0;
  fields->year = static_cast<int32_t>(y);
  fields->month = m - 1;
  fields->day = d;
  fields->hour = static_cast<int32_t>(rest / 3600);
  fields->minute = static_cast<int32_t>(rest / 60 % 60);
  fields->second = static_cast<int32_t>(rest % 60);
  return 1;
}

int date_fields_to_filetime(const DateFields* f, FileTime times[3], int slot) {
  if (!f || !times || slot < 0 || slot > 2) return 0;
  if (f->year < 1601 || f->year > 30827 || f->month < 0 || f->month > 11) return 0;
  if (f->day < 1 || f->day > fs_posix::days_in_month(f->year, f->month)) return 0;
  if (f->hour < 0 || f->hour > 23 || f->minute < 0 || f->minute > 59 || f->second < 0 ||
      f->second > 59)
    return 0;
  const int64_t days = fs_posix::days_from_civil(f->year, f->month + 1, f->day);
  const int64_t seconds =
      (days + fs_posix::kDays1601To1970) * 86400 + f->hour * 3600 + f->minute * 60 + f->second;
  times[slot].ticks = seconds * fs_posix::kTicksPerSecond;
  return 1;
}

void local_time_now(DateFields* fields) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  now.tv_nsec = 0;
  FileTime t[3] = {fs_posix::filetime_from_timespec(now), {0}, {0}};
  if (!filetime_to_date_fields(t, fields, 0)) *fields = DateFields{0, 0, 0, 1, 0, 1970};
}
