/*
 * Supplies the time of day, a Unix time, date and time texts and the zone's offset. The time of
 * day normally follows the monotonic clock from an anchor pairing it with calendar time, taken
 * once at clock_init or at the first reading that needs it. The soft timer bypasses the anchor and
 * gives bare monotonic time. Localized dates go through the user's locale and are converted to
 * UTF-8 before they reach the caller's buffer.
 */
#include "platform/clock.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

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

// The user's LC_TIME (from LC_ALL, LC_TIME or LANG), taken once without
// touching the process-wide locale; "C" when the named locale is missing.
locale_t time_locale()
{
  static locale_t loc = [] {
    locale_t l = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

// strftime in the user's locale, converted from its character set to UTF-8
// (a character that cannot be converted becomes '?').
void put_localized(char* buf, size_t size, const char* format, const tm& t)
{
  if (!buf || size == 0) return;
  char raw[256];
  locale_t loc = time_locale();
  // strftime gives 0 when the text does not fit in raw, and the terminator below then makes it an
  // empty string.
  size_t n = loc ? strftime_l(raw, sizeof raw, format, &t, loc) : std::strftime(raw, sizeof raw, format, &t);
  raw[n] = 0;
  const char* codeset = loc ? nl_langinfo_l(CODESET, loc) : "ANSI_X3.4-1968";
  std::string out;
  // The value -1 means "no converter", both for text that is UTF-8 already and when iconv_open
  // fails; raw is then used as it is.
  iconv_t cd = std::strcmp(codeset, "UTF-8") == 0 ? reinterpret_cast<iconv_t>(-1) : iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    out = raw;
  } else {
    char* in = raw;
    size_t in_left = n;
    while (in_left > 0) {
      char piece[64];
      char* o = piece;
      size_t o_left = sizeof piece;
      size_t r = iconv(cd, &in, &in_left, &o, &o_left);
      out.append(piece, o - piece);
      // E2BIG only says that piece is full, so the loop goes on with the rest. Any other error
      // skips one input byte, which also makes sure the loop ends on a character cut short.
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        out.push_back('?');
        in++;
        in_left--;
      }
    }
    iconv_close(cd);
  }
  std::snprintf(buf, size, "%s", out.c_str());
}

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
    // The time since the anchor is added to the anchor's calendar time: 2.5 s after the anchor
    // gives its calendar time plus 2500000. Setting the system's calendar clock later does not
    // move this value.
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
  // Kind 4 is kind 1 in UTC. Kinds 0, 2 and 3 fill only date, and an unknown kind writes nothing.
  if (kind == 4) gmtime_r(&now, &t);
  else localtime_r(&now, &t);
  int year = t.tm_year + 1900;
  switch (kind) {
    case 0:
      put_localized(date, date_size, "%x", t);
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
      put_localized(date, date_size, "%A", t);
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
  // tm_gmtoff counts seconds east of UTC and the result minutes west: 3600 gives -60. Daylight
  // time is part of the offset, so it is part of the result.
  return static_cast<int>(-t.tm_gmtoff / 60);
}
