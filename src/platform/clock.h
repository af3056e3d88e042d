// The clock: a monotonic counter anchored to the calendar time at start-up,
// so that time values are seconds since 1970 yet never jump backwards when
// the system clock is set.
#pragma once

#include <cstddef>

#include "base/time_value.h"

// Takes the anchor (start-up); current_time_sec_usec does it on first use too.
void clock_init();
// SOFTTIMER: the clock counts milliseconds since system start instead.
void clock_set_soft_timer(int on);
void current_time_sec_usec(TimeValue* out);
// The system (calendar) time as seconds since 1970 with fractions.
double unix_time_seconds();

// kind 0: the local date in the short form of the user's LC_TIME; 1: the
// local date "MM-dd-yyyy" into date and the time "HH:mm:ss" into time; 2: the
// local time "HH:mm:ss" into date; 3: the local weekday's full name in the
// user's LC_TIME; 4: as 1 in UTC. Either buffer may be NULL when the kind
// does not write it. Texts are UTF-8 (kinds 1, 2 and 4 ASCII).
void format_date_time(int kind, char* date, size_t date_size, char* time, size_t time_size);
// Minutes such that UTC = local + bias; *daylight (may be NULL) := 1 while
// daylight saving time is in force.
int timezone_bias(int* daylight);
