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

// The next free index at or below j (-1: none) and at or above j (count:
// none), as chains of taken indices shortened while they are walked: the
// same answers as stepping over taken entries one by one, in near-linear
// time however full the order gets.
struct FreeIndex {
  int32_t* below;  // below[j + 1]: a candidate at or below j
  int32_t* above;  // above[j]: a candidate at or above j
  int32_t find(int32_t* chain, int32_t j, int offset) const
  {
    int32_t root = j;
    while (chain[root + offset] != root) root = chain[root + offset];
    while (chain[j + offset] != root) {
      const int32_t next = chain[j + offset];
      chain[j + offset] = root;
      j = next;
    }
    return root;
  }
  int32_t free_below(int32_t j) { return find(below, j, 1); }
  int32_t free_above(int32_t j) { return find(above, j, 0); }
  void take(int32_t j)
  {
    below[j + 1] = j - 1;
    above[j] = j + 1;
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
  FreeIndex free{static_cast<int32_t*>(mem_alloc((n + 1) * sizeof(int32_t), 0)),
                 static_cast<int32_t*>(mem_alloc((n + 1) * sizeof(int32_t), 0))};
  ErrorCode code = d->order && free.below && free.above ? ERR_NONE : ERR_MEM;
  if (!code) {
    for (int32_t j = 0; j <= d->count; j++) free.below[j] = j - 1, free.above[j] = j;
    for (int32_t i = 0; i < d->count; i++) {
      const int32_t start = static_cast<int32_t>(rand48_next() * d->count);
      int32_t j = free.free_below(start);
      if (j < 0) j = free.free_above(start + 1);
      free.take(j);
      d->order[i] = j;
    }
  }
  mem_free(free.below);
  mem_free(free.above);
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
