#include "platform/clock.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

std::once_flag g_anchor_once;
long long g_anchor_mono_us = 0;  // CLOCK_MONOTONIC at the anchor
long long g_anchor_real_us = 0;  // calendar time at the anchor
int g_soft_timer = 0;

long long clock_us(clockid_t id) {
  timespec ts;
  clock_gettime(id, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void take_anchor() {
  g_anchor_mono_us = clock_us(CLOCK_MONOTONIC);
  g_anchor_real_us = clock_us(CLOCK_REALTIME);
}

const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

void put(char* buf, size_t size, const char* fmt, int a, int b, int c) {
  if (buf && size > 0) std::snprintf(buf, size, fmt, a, b, c);
}

}  // namespace

void clock_init() { std::call_once(g_anchor_once, take_anchor); }

void clock_set_soft_timer(int on) { g_soft_timer = on; }

void current_time_sec_usec(TimeValue* out) {
  long long us;
  if (g_soft_timer) {
    us = clock_us(CLOCK_MONOTONIC) / 1000 * 1000;  // millisecond resolution
  } else {
    clock_init();
    us = clock_us(CLOCK_MONOTONIC) - g_anchor_mono_us + g_anchor_real_us;
  }
  out->seconds = static_cast<uint32_t>(us / 1000000);
  out->microseconds = static_cast<uint32_t>(us % 1000000);
}

double unix_time_seconds() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void format_date_time(int kind, char* date, size_t date_size, char* time_text, size_t time_size) {
  time_t now = std::time(nullptr);
  tm t;
  if (kind == 4) gmtime_r(&now, &t);
  else localtime_r(&now, &t);
  int year = t.tm_year + 1900;
  switch (kind) {
    case 0:
      put(date, date_size, "%02d/%02d/%04d", t.tm_mon + 1, t.tm_mday, year);
      break;
    case 1:
    case 4:
      put(date, date_size, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, year);
      put(time_text, time_size, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
      break;
    case 2:
      put(date, date_size, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
      break;
    case 3:
      if (date && date_size > 0) std::snprintf(date, date_size, "%s", kWeekdays[t.tm_wday % 7]);
      break;
    default:
      break;
  }
}

int timezone_bias(int* daylight) {
  time_t now = std::time(nullptr);
  tm t;
  localtime_r(&now, &t);
  if (daylight) *daylight = t.tm_isdst > 0;
  return static_cast<int>(-t.tm_gmtoff / 60);
}
