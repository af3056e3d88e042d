/*
 * Reports the memory available for use in bytes, from /proc/meminfo where possible.
 */
#include "platform/system_info.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

uint64_t available_physical_memory()
{
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
      found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
    std::fclose(f);
    if (found) return static_cast<uint64_t>(kb) * 1024;
  }
  // Fallback when that line is missing: free pages times page size, or 0 if sysconf fails for
  // either.
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}
