#include "pixel/kernels/pixel_flood_fill.h"

#include <cstring>

#include "base/mem.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

struct Seed {
  int x, y;
};

// A grow-only stack of seeds in mem_alloc memory.
class SeedStack {
 public:
  ~SeedStack() { mem_free(items_); }
  bool push(int x, int y) {
    if (count_ == capacity_) {
      size_t grown = capacity_ ? capacity_ * 2 : 256;
      auto* bigger = static_cast<Seed*>(mem_alloc(grown * sizeof(Seed), 0));
      if (!bigger) return false;
      if (count_) std::memcpy(bigger, items_, count_ * sizeof(Seed));
      mem_free(items_);
      items_ = bigger;
      capacity_ = grown;
    }
    items_[count_++] = {x, y};
    return true;
  }
  bool pop(Seed* out) {
    if (!count_) return false;
    *out = items_[--count_];
    return true;
  }

 private:
  Seed* items_ = nullptr;
  size_t count_ = 0, capacity_ = 0;
};

// The fill compares masked pixels with the masked border and fill colours,
// so a fill colour with bits outside the compare mask still reads back as
// the fill colour and no span is filled twice.
template <typename T>
ErrorCode flood(const FloodFill& f, int x, int y, uint32_t cmp) {
  const uint32_t border = f.border & cmp, fill_key = f.fill & cmp;
  const T fill = static_cast<T>(f.fill);
  const int right_end = f.x0 + f.width;  // exclusive
  const int bottom = f.y0 + f.height - 1;
  auto is_border = [&](T p) { return (p & cmp) == border; };
  auto fillable = [&](T p) { return (p & cmp) != border && (p & cmp) != fill_key; };
  if (f.width <= 0 || f.height <= 0 || x < f.x0 || x >= right_end || y < f.y0 || y > bottom) return ERR_NONE;

  SeedStack pending;
  T* base = static_cast<T*>(f.pixels);
  // A seed pushed by a scan only counts while its pixel is still fillable;
  // the start itself is filled even if it holds the fill colour already.
  bool first = true;
  Seed s{x, y};
  do {
    T* row = row_at(base, f.modulo, s.y);
    if (first ? is_border(row[s.x]) : !fillable(row[s.x])) {
      first = false;
      continue;
    }
    first = false;
    int left = s.x;
    while (left >= f.x0 && !is_border(row[left])) row[left--] = fill;
    left++;
    int right = s.x + 1;
    while (right < right_end && !is_border(row[right])) row[right++] = fill;
    right--;
    for (int dy = -1; dy <= 1; dy += 2) {
      int ny = s.y + dy;
      if (ny < f.y0 || ny > bottom) continue;
      const T* next = row_at(base, f.modulo, ny);
      bool flag = true;
      for (int i = left; i <= right; i++) {
        if (fillable(next[i])) {
          if (flag && !pending.push(i, ny)) return ERR_MEM;
          flag = false;
        } else {
          flag = true;
        }
      }
    }
  } while (pending.pop(&s));
  return ERR_NONE;
}

}  // namespace

ErrorCode pix_flood_fill32(const FloodFill& f, int x, int y, uint32_t compare_mask) {
  return flood<uint32_t>(f, x, y, compare_mask);
}

ErrorCode pix_flood_fill16(const FloodFill& f, int x, int y) { return flood<uint16_t>(f, x, y, 0xFFFF); }
