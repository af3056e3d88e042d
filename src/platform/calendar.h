// Calendar conversions in the system's time zone (TZ), between date fields
// (month 0-11, full year) and seconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>

#include "platform/fs.h"

// The local or UTC fields of now.
void calendar_now(int utc, DateFields* out);
// Local fields to seconds; dst 1 daylight time, 0 standard time, -1 let the
// zone decide. 0 when the system cannot convert.
int calendar_local_to_seconds(const DateFields& local, int dst, int64_t* seconds);
// UTC fields to seconds. 0 when the system cannot convert.
int calendar_utc_to_seconds(const DateFields& utc, int64_t* seconds);
// Seconds to local (utc 0) or UTC fields; 0 outside the system's range.
int calendar_seconds_to_fields(int64_t seconds, int utc, DateFields* out);
