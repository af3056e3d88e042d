// TimeValue: seconds and microseconds since 1970 (or since an earlier mark).
#pragma once

#include <cstdint>

struct TimeValue {
  uint32_t seconds;
  uint32_t microseconds;  // 0..999999
};

// a -= b, borrowing one second when a's microseconds are below b's.
void timeval_sub(TimeValue* a, const TimeValue* b);
// a += b, carrying one second when the microseconds pass 999999.
void timeval_add(TimeValue* a, const TimeValue* b);
// -1, 0 or 1: seconds first, then microseconds, both unsigned.
int timeval_cmp(const TimeValue* a, const TimeValue* b);
