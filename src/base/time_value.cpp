/*
 * Adds, subtracts and orders second and microsecond pairs; the inputs must hold microseconds below
 * 1000000, because a single borrow or carry is made.
 */
#include "base/time_value.h"

void timeval_sub(TimeValue* a, const TimeValue* b) {
  // 5 s 200000 minus 3 s 700000 borrows to 4 s 1200000, leaving 1 s 500000.
  if (a->microseconds < b->microseconds) {
    a->seconds -= 1;
    a->microseconds += 1000000;
  }
  a->seconds -= b->seconds;
  a->microseconds -= b->microseconds;
}

void timeval_add(TimeValue* a, const TimeValue* b) {
  a->seconds += b->seconds;
  a->microseconds += b->microseconds;
  if (a->microseconds > 999999) {
    a->seconds += 1;
    a->microseconds -= 1000000;
  }
}

int timeval_cmp(const TimeValue* a, const TimeValue* b) {
  if (a->seconds != b->seconds) return a->seconds < b->seconds ? -1 : 1;
  if (a->microseconds != b->microseconds) return a->microseconds < b->microseconds ? -1 : 1;
  return 0;
}
