// The puzzle (82): square tiles of the new picture in a random order of the
// script's generator. The diagonal (83): square tiles in a staircase from
// the top-left corner, each row one step behind the one above.
#include <algorithm>

#include "base/mem.h"
#include "base/rand48.h"
#include "fx/band_draw.h"
#include "fx/band_effects.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"

namespace {

struct PuzzleData {
  int32_t position, count, columns, rows;
  int32_t* order;
};

// The taken indices as bits, with a second level marking the words that are
// full: the next free index at or below j (-1: none) or at or above j (one
// exists) is found a word, then a summary word, at a time, the same answers
// as stepping over taken entries one by one. The bits stay in the first
// cache levels where the chains of indices they replaced did not.
struct FreeIndex {
  uint64_t* taken;  // bit j: index j taken
  uint64_t* full;   // bit w: word w of taken all set
  static uint64_t up_to(int b) { return b == 63 ? ~uint64_t{0} : (uint64_t{1} << (b + 1)) - 1; }
  static int32_t highest(int64_t w, uint64_t bits) { return static_cast<int32_t>(w * 64 + 63 - __builtin_clzll(bits)); }
  static int32_t lowest(int64_t w, uint64_t bits) { return static_cast<int32_t>(w * 64 + __builtin_ctzll(bits)); }
  int32_t free_below(int32_t j) const
  {
    int64_t w = j >> 6;
    if (uint64_t bits = ~taken[w] & up_to(j & 63)) return highest(w, bits);
    if (--w < 0) return -1;
    int64_t sw = w >> 6;
    uint64_t sbits = ~full[sw] & up_to(static_cast<int>(w & 63));
    while (!sbits) {
      if (--sw < 0) return -1;
      sbits = ~full[sw];
    }
    w = highest(sw, sbits);
    return highest(w, ~taken[w]);
  }
  int32_t free_above(int32_t j) const
  {
    int64_t w = j >> 6;
    if (uint64_t bits = ~taken[w] & (~uint64_t{0} << (j & 63))) return lowest(w, bits);
    w++;
    int64_t sw = w >> 6;
    uint64_t sbits = ~full[sw] & (~uint64_t{0} << (w & 63));
    while (!sbits) sbits = ~full[++sw];
    w = lowest(sw, sbits);
    return lowest(w, ~taken[w]);
  }
  void take(int32_t j)
  {
    const int32_t w = j >> 6;
    taken[w] |= uint64_t{1} << (j & 63);
    if (taken[w] == ~uint64_t{0}) full[w >> 6] |= uint64_t{1} << (w & 63);
  }
};

ErrorCode puzzle_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(PuzzleData))) return code;
  PuzzleData* d = fx_private<PuzzleData>(t);
  const int s = std::max(transition_speed(t->speed, t->width, 20, 10, 30), 5);
  t->speed = s;
  const int64_t columns = t->width / s + 1, rows = t->height / s + 1, count = columns * rows;
  if (count > INT32_MAX / 4) return ERR_MEM;
  d->columns = static_cast<int32_t>(columns);
  d->rows = static_cast<int32_t>(rows);
  d->count = static_cast<int32_t>(count);
  const size_t n = static_cast<size_t>(count);
  d->order = static_cast<int32_t*>(mem_alloc(n * sizeof(int32_t), 0));
  // Both levels a word longer than the indices need: an upward scan may
  // read the word after the last index's, which stays clear.
  const size_t words = n / 64 + 2, summary = words / 64 + 2;
  uint64_t* bits = static_cast<uint64_t*>(mem_alloc((words + summary) * sizeof(uint64_t), 1));
  FreeIndex free{bits, bits + words};
  ErrorCode code = d->order && bits ? ERR_NONE : ERR_MEM;
  if (!code) {
    for (int32_t i = 0; i < d->count; i++) {
      const int32_t start = static_cast<int32_t>(rand48_next() * d->count);
      int32_t j = free.free_below(start);
      if (j < 0) j = free.free_above(start + 1);
      free.take(j);
      d->order[i] = j;
    }
  }
  mem_free(bits);
  t->frame_count = transition_step_count(d->count - 1, 1, 0);
  return code;
}

struct DiagonalData {
  int32_t front, rows;
};

}  // namespace

ErrorCode fx_puzzle_step(TransitionState* t, int* done)
{
  if (!done) return puzzle_setup(t);
  PuzzleData* d = fx_private<PuzzleData>(t);
  fx_step_begin(t);
  if (t->frame == 0) d->position = 0;
  if (d->count <= d->position + 1) *done = 1;
  BandDraw draw{t};
  if (d->position < d->count) {
    const int64_t k = d->order[d->position], s = t->speed;
    draw.rect(k % d->columns * s, k / d->columns * s, s, s);
  }
  d->position++;
  fx_step_end(t);
  return draw.code;
}

void fx_puzzle_free(TransitionState* t, int)
{
  if (PuzzleData* d = fx_private<PuzzleData>(t)) {
    mem_free(d->order);
    d->order = nullptr;
  }
}

ErrorCode fx_diagonal_step(TransitionState* t, int* done)
{
  const int64_t span = int64_t{t->width} + t->height;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(DiagonalData))) return code;
    int s = transition_speed(t->speed, t->width, 60, 20, 130);
    if (s > t->width / 4) s = 1;
    t->speed = s;
    fx_private<DiagonalData>(t)->front = s;
    t->frame_count = transition_step_count(static_cast<int>(span - s), s, 0);
    return ERR_NONE;
  }
  DiagonalData* d = fx_private<DiagonalData>(t);
  const int64_t s = t->speed;
  fx_step_begin(t);
  if (t->frame == 0) d->front = static_cast<int32_t>(s);
  if (d->front >= span) {
    d->front = static_cast<int32_t>(span);
    *done = 1;
  }
  d->rows = static_cast<int32_t>(std::min<int64_t>(int64_t{t->frame} + 1, t->height / s + 1));
  BandDraw draw{t};
  for (int64_t i = 0; i < d->rows; i++) draw.rect(d->front - (i + 1) * s, i * s, s, s);
  d->front = static_cast<int32_t>(std::min<int64_t>(d->front + s, span));
  fx_step_end(t);
  return draw.code;
}
