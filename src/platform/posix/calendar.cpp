/*
 * Converts between calendar fields and seconds since 1970 through the C library, in the local zone
 * or UTC. Both directions pass through tm, where only the year is shifted (2024 is held as 124)
 * and the month stays as it is.
 */
#include "platform/calendar.h"

#include <ctime>

namespace {

tm to_tm(const DateFields& f)
{
  tm t{};
  t.tm_year = f.year - 1900;
  t.tm_mon = f.month;
  t.tm_mday = f.day;
  t.tm_hour = f.hour;
  t.tm_min = f.minute;
  t.tm_sec = f.second;
  return t;
}

void from_tm(const tm& t, DateFields* out)
{
  *out = DateFields{t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year + 1900};
}

}  // namespace

void calendar_now(int utc, DateFields* out)
{
  calendar_seconds_to_fields(static_cast<int64_t>(std::time(nullptr)), utc, out);
}

int calendar_local_to_seconds(const DateFields& local, int dst, int64_t* seconds)
{
  tzset();
  tm t = to_tm(local);
  // Above 0 means daylight time, 0 standard time, and a negative dst lets mktime decide.
  t.tm_isdst = dst > 0 ? 1 : dst == 0 ? 0 : -1;
  time_t v = mktime(&t);
  *seconds = static_cast<int64_t>(v);
  return v != static_cast<time_t>(-1);
}

int calendar_utc_to_seconds(const DateFields& utc, int64_t* seconds)
{
  tm t = to_tm(utc);
  time_t v = timegm(&t);
  *seconds = static_cast<int64_t>(v);
  return v != static_cast<time_t>(-1);
}

int calendar_seconds_to_fields(int64_t seconds, int utc, DateFields* out)
{
  time_t v = static_cast<time_t>(seconds);
  tm t{};
  // localtime_r need not read the zone setting itself, so tzset does it first.
  if (!utc) tzset();
  if (!(utc ? gmtime_r(&v, &t) : localtime_r(&v, &t))) return 0;
  from_tm(t, out);
  return 1;
}
