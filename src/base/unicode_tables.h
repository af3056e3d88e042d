// Unicode range tables (generated into unicode_tables.cpp by
// tools/unicode/gen_unicode_tables.py). A code point c belongs to an entry when
// first <= c <= last and (c - first) is a multiple of step; entries are sorted
// by last and never overlap.
#pragma once

#include <cstddef>
#include <cstdint>

struct UnicodeRange {
  uint32_t first, last, step;
};

struct UnicodeCaseRange {
  uint32_t first, last, step;
  int32_t delta;  // a member c maps to c + delta
};

namespace unicode_tables {
#define PM_UNICODE_TABLE(type, name) \
  extern const type name[];          \
  extern const size_t name##_count;
PM_UNICODE_TABLE(UnicodeRange, letters)
PM_UNICODE_TABLE(UnicodeRange, lower)
PM_UNICODE_TABLE(UnicodeRange, upper)
PM_UNICODE_TABLE(UnicodeRange, control)
PM_UNICODE_TABLE(UnicodeRange, digits)
PM_UNICODE_TABLE(UnicodeRange, xdigits)
PM_UNICODE_TABLE(UnicodeRange, punct)
PM_UNICODE_TABLE(UnicodeRange, space)
PM_UNICODE_TABLE(UnicodeRange, visible)
PM_UNICODE_TABLE(UnicodeRange, marks)
PM_UNICODE_TABLE(UnicodeRange, digit_like)
PM_UNICODE_TABLE(UnicodeCaseRange, to_lower)
PM_UNICODE_TABLE(UnicodeCaseRange, to_upper)
PM_UNICODE_TABLE(UnicodeCaseRange, fold)
#undef PM_UNICODE_TABLE
}  // namespace unicode_tables
