// What the decoder benchmarks share: an open file as the platform's decoders
// read it, and the CPU time a rusage holds.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>

#include "platform/native_sound.h"

namespace bench {

inline double cpu_seconds(const rusage& u)
{
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline NativeSoundIo file_io(FILE* file)
{
  auto read = [](void* user, uint8_t* b, int n) {
    return static_cast<int>(std::fread(b, 1, static_cast<size_t>(n), static_cast<FILE*>(user)));
  };
  auto seek = [](void* user, int64_t o, int w) -> int64_t {
    FILE* f = static_cast<FILE*>(user);
    if (fseeko(f, o, w == 0 ? SEEK_SET : w == 1 ? SEEK_CUR : SEEK_END) != 0) return -1;
    return ftello(f);
  };
  auto size = [](void* user) -> int64_t {
    FILE* f = static_cast<FILE*>(user);
    off_t at = ftello(f);
    fseeko(f, 0, SEEK_END);
    off_t end = ftello(f);
    fseeko(f, at, SEEK_SET);
    return end;
  };
  return NativeSoundIo{file, read, seek, size};
}

}  // namespace bench
