// The C runtime services plug-ins get beyond standard C: file status by
// descriptor and by name, stream descriptors, and the calendar split of a
// time in the local zone or UTC.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

struct PlatformStat {
  bool directory, readable, writable, executable;
  uint64_t size;
  uint64_t atime, mtime, ctime;  // seconds since 1970
};

// false when the descriptor or name has no status.
bool platform_fstat(int descriptor, PlatformStat* out);
bool platform_stat(const char* utf8_name, PlatformStat* out);
int platform_fileno(FILE* f);
// The fields of seconds since 1970 in the local zone (utc 0) or UTC.
bool platform_localtime(int64_t seconds, int utc, std::tm* out);
