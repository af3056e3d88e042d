// The x1024 tables: the integer-valued entries exactly, every other entry
// against the truncation of a long-double computation.
#include <gtest/gtest.h>

#include <cmath>

#include "pixel/kernels/sine_tables.h"

namespace {

struct Exact {
  const char* name;
  const int* table;
  int degrees;
  int value;
};

// At these angles the value times 1024 is a whole number: 0, 512 or 1024 with either sign. A
// computed sine may fall a hair short, and truncation would then turn 512 into 511, so these
// entries are listed by hand.
const Exact exact_entries[] = {
    {"sin 0", int_sin_table, 0, 0},        {"sin 30", int_sin_table, 30, 512},
    {"sin 90", int_sin_table, 90, 1024},   {"sin 150", int_sin_table, 150, 512},
    {"sin 180", int_sin_table, 180, 0},    {"sin 210", int_sin_table, 210, -512},
    {"sin 270", int_sin_table, 270, -1024}, {"sin 330", int_sin_table, 330, -512},
    {"cos 0", int_cos_table, 0, 1024},     {"cos 60", int_cos_table, 60, 512},
    {"cos 90", int_cos_table, 90, 0},      {"cos 120", int_cos_table, 120, -512},
    {"cos 180", int_cos_table, 180, -1024}, {"cos 240", int_cos_table, 240, -512},
    {"cos 270", int_cos_table, 270, 0},    {"cos 300", int_cos_table, 300, 512},
};

// Comparing the table pointer as well keeps the two functions apart: 30 degrees is exact for the
// sine but not for the cosine.
bool is_exact(const int* table, int degrees) {
  for (const Exact& e : exact_entries)
    if (e.table == table && e.degrees == degrees) return true;
  return false;
}

TEST(SineTables, IntegerValuedEntriesAreExact) {
  for (const Exact& e : exact_entries) EXPECT_EQ(e.table[e.degrees], e.value) << e.name;
}

TEST(SineTables, OtherEntriesTruncateTheExactValue) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int i = 0; i < 360; ++i) {
    const long double r = i * pi / 180;
    // std::sin and std::trunc of a long double are the long-double functions.
    if (!is_exact(int_sin_table, i)) {
      // Truncation goes toward zero on both sides: sin 45 gives 724.07 and 724, sin 225 gives
      // -724.07 and -724, where rounding down would give -725.
      EXPECT_EQ(int_sin_table[i], static_cast<int>(std::trunc(std::sin(r) * 1024))) << "sin " << i;
    }
    if (!is_exact(int_cos_table, i)) {
      EXPECT_EQ(int_cos_table[i], static_cast<int>(std::trunc(std::cos(r) * 1024))) << "cos " << i;
    }
  }
}

}  // namespace
