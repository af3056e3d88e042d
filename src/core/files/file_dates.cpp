// The start-up date of the file layer and the current date.
#include <mutex>

#include "core/files/file_types.h"

namespace {
std::mutex g_lock;
bool g_taken = false;
DateFields g_startup{};
}  // namespace

void vfs_capture_startup_date() {
  std::lock_guard<std::mutex> g(g_lock);
  local_time_now(&g_startup);
  g_taken = true;
}

DateFields vfs_startup_date() {
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_taken) {
    local_time_now(&g_startup);
    g_taken = true;
  }
  return g_startup;
}

void date_now_fields(DateFields* fields) {
  if (fields) local_time_now(fields);
}
