#include "pixel/kernels/clip_blit_rect.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// One axis: source start, destination start and length, in 64 bits so that
// no sum of outside coordinates can overflow.
struct Span {
  int64_t s, d, n;

  // The destination may not start before lo.
  void cut_before(int64_t lo) {
    if (d >= lo) return;
    const int64_t shift = lo - d;
    s += shift;
    n -= shift;
    d = lo;
  }
  void limit(int64_t source_size, int64_t target_limit) {
    n = std::min({n, source_size - s, target_limit - d});
  }
};

int to_int(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

}  // namespace

int clip_blit_rect(const ClipBox* clip, int* sx, int* sy, int* dx, int* dy, int* w, int* h,
                   int source_w, int source_h, int target_w, int target_h, int use_clip)
{
  Span x{*sx, *dx, *w}, y{*sy, *dy, *h};
  int64_t limit_x = target_w, limit_y = target_h;
  if (clip && use_clip) {
    x.cut_before(clip->x);
    y.cut_before(clip->y);
    // A box that reaches past the target must not let the blit write outside it.
    limit_x = std::min<int64_t>(limit_x, int64_t(clip->x) + clip->width);
    limit_y = std::min<int64_t>(limit_y, int64_t(clip->y) + clip->height);
  }
  x.cut_before(0);
  y.cut_before(0);
  x.limit(source_w, limit_x);
  y.limit(source_h, limit_y);
  if (x.s < 0 || y.s < 0) x.n = y.n = 0;  // would read before the source
  *sx = to_int(x.s);
  *sy = to_int(y.s);
  *dx = to_int(x.d);
  *dy = to_int(y.d);
  *w = to_int(x.n);
  *h = to_int(y.n);
  return x.n > 0 && y.n > 0;
}
