/*
 * Replaces a KEEPASPRAT side in place with a size derived from the other side; two plain sizes
 * pass through unchanged.
 */
#include "pixel/geometry/resolve_keep_aspect.h"

#include <cstdint>
#include <limits>

namespace {

// known x numerator / denominator, rounded half up, in exact integers.
ErrorCode scale_side(int known, int numerator, int denominator, int* out) {
  if (numerator <= 0 || denominator <= 0) return ERR_BADDIMENSIONS;
  const int64_t product = int64_t(known) * numerator;
  int64_t q = product / denominator;
  // Half up without floating point: 5 x 3 / 2 leaves q = 7, remainder 1, and 2 >= 2 makes it 8.
  if (2 * (product % denominator) >= denominator) ++q;
  if (q > std::numeric_limits<int>::max()) return ERR_BADDIMENSIONS;
  *out = q < 1 ? 1 : static_cast<int>(q);
  return ERR_NONE;
}

}  // namespace

ErrorCode resolve_keep_aspect(int source_w, int source_h, int* w, int* h)
{
  if (*w <= 0 || *h <= 0) return ERR_BADDIMENSIONS;
  // Must precede the next tests, or the code 100000 would be scaled as a real size.
  if (*w == KEEPASPRAT && *h == KEEPASPRAT) return ERR_WRONGUSAGE;
  if (*w == KEEPASPRAT) return scale_side(*h, source_w, source_h, w);
  if (*h == KEEPASPRAT) return scale_side(*w, source_h, source_w, h);
  return ERR_NONE;
}
