/*
 * Finds whole square roots from a table of 256 scaled roots, built during static initialisation,
 * so isqrt must not run before that. Larger arguments are shifted down to index it, and from 65536
 * up Newton steps refine the estimate.
 */
#include <cmath>
#include <cstdint>

#include "pixel/transition/transition_kernels.h"

namespace {

struct SqrtTable {
  uint16_t t[256];  // floor(16 sqrt(i))
  SqrtTable() {
    for (int i = 0; i < 256; i++) {
      int v = static_cast<int>(std::sqrt(static_cast<double>(i)) * 16);
      while ((v + 1) * (v + 1) <= 256 * i) v++;  // exact floor whatever sqrt rounds to
      while (v * v > 256 * i) v--;
      t[i] = static_cast<uint16_t>(v);
    }
  }
};
const SqrtTable kTable;

}  // namespace

int isqrt(int x) {
  const uint16_t* T = kTable.t;
  if (x < 0) return -1;
  if (x < 256) return T[x] >> 4;
  int64_t g;
  if (x < 65536) {
    // For 1000, T[250] is 252, and 252 >> 3 plus 1 gives 32. Its square 1024 passes 1000, so the
    // return line corrects it to 31.
    if (x < 1024)
      g = (T[x >> 2] >> 3) + 1;
    else if (x < 4096)
      g = (T[x >> 4] >> 2) + 1;
    else if (x < 16384)
      g = (T[x >> 6] >> 1) + 1;
    else
      g = T[x >> 8] + 1;
  } else if (x < (1 << 24)) {
    if (x < (1 << 18))
      g = T[x >> 10] * 2;
    else if (x < (1 << 20))
      g = T[x >> 12] * 4;
    else if (x < (1 << 22))
      g = T[x >> 14] * 8;
    else
      g = T[x >> 16] * 16;
    g = (g + x / g + 1) >> 1;
  } else {
    if (x < (1 << 26))
      g = int64_t{T[x >> 18]} << 5;
    else if (x < (1 << 28))
      g = int64_t{T[x >> 20]} << 6;
    else if (x < (1 << 30))
      g = int64_t{T[x >> 22]} << 7;
    else
      g = int64_t{T[x >> 24]} << 8;
    g = (g + x / g + 1) >> 1;
    g = (g + x / g + 1) >> 1;
  }
  return static_cast<int>(g * g > x ? g - 1 : g);
}
