/*
 * Builds a palette by median cut and maps pixels to it. Pixels are counted in a 5-6-5 histogram,
 * one box around the used cells is split until there are enough boxes, and each box yields its
 * mean colour. The same cell array is then cleared and reused as an inverse colour map, filled
 * group by group as pixels ask for it. The second pass writes the indices, either directly or with
 * error diffusion that carries one row of errors downwards. Finally the palette and its count go
 * back to the job.
 */
#include "pixel/effects/quantize_median_cut.h"

#include <algorithm>
#include <cstring>

#include "pixel/kernels/scratch_buffer.h"

namespace {

// Histogram cells: red and blue 5 bits, green 6 bits.
constexpr int kRedCells = 32, kGreenCells = 64, kBlueCells = 32;
constexpr int kRedShift = 3, kGreenShift = 2, kBlueShift = 3;
// The distance weights of red, green and blue.
constexpr int kRedScale = 2, kGreenScale = 3, kBlueScale = 1;
// The inverse map fills groups of 4 x 8 x 4 cells at once.
constexpr int kGroupRedLog = 2, kGroupGreenLog = 3, kGroupBlueLog = 2;
constexpr int kGroupRed = 1 << kGroupRedLog, kGroupGreen = 1 << kGroupGreenLog, kGroupBlue = 1 << kGroupBlueLog;
constexpr int kGroupCells = kGroupRed * kGroupGreen * kGroupBlue;

// A view that owns nothing; at returns a writable reference even through a const Histogram, which
// the inverse map relies on when it stores into the same cells.
struct Histogram {
  uint16_t* cells;
  uint16_t& at(int r, int g, int b) const { return cells[(r * kGreenCells + g) * kBlueCells + b]; }
};

// Bounds are inclusive cell numbers. volume is the squared length of the weighted diagonal, 0 for
// a single cell, and colours counts used cells, not pixels.
struct Box {
  int r0, r1, g0, g1, b0, b1;
  int64_t volume;
  int64_t colours;
};

// Shrinks the box to the cells in use and measures it.
void update_box(const Histogram& h, Box& b) {
  auto any = [&](int r0, int r1, int g0, int g1, int b0, int b1) {
    for (int r = r0; r <= r1; r++)
      for (int g = g0; g <= g1; g++)
        for (int c = b0; c <= b1; c++)
          if (h.at(r, g, c)) return true;
    return false;
  };
  // Each end moves inwards to the first plane holding a used cell. An empty box finds none and
  // keeps its bounds.
  if (b.r1 > b.r0) {
    for (int r = b.r0; r <= b.r1; r++)
      if (any(r, r, b.g0, b.g1, b.b0, b.b1)) {
        b.r0 = r;
        break;
      }
    for (int r = b.r1; r >= b.r0; r--)
      if (any(r, r, b.g0, b.g1, b.b0, b.b1)) {
        b.r1 = r;
        break;
      }
  }
  if (b.g1 > b.g0) {
    for (int g = b.g0; g <= b.g1; g++)
      if (any(b.r0, b.r1, g, g, b.b0, b.b1)) {
        b.g0 = g;
        break;
      }
    for (int g = b.g1; g >= b.g0; g--)
      if (any(b.r0, b.r1, g, g, b.b0, b.b1)) {
        b.g1 = g;
        break;
      }
  }
  if (b.b1 > b.b0) {
    for (int c = b.b0; c <= b.b1; c++)
      if (any(b.r0, b.r1, b.g0, b.g1, c, c)) {
        b.b0 = c;
        break;
      }
    for (int c = b.b1; c >= b.b0; c--)
      if (any(b.r0, b.r1, b.g0, b.g1, c, c)) {
        b.b1 = c;
        break;
      }
  }
  // For the full range the three lengths are 496, 756 and 248, so volume is 879056.
  const int64_t dr = int64_t{(b.r1 - b.r0) << kRedShift} * kRedScale;
  const int64_t dg = int64_t{(b.g1 - b.g0) << kGreenShift} * kGreenScale;
  const int64_t db = int64_t{(b.b1 - b.b0) << kBlueShift} * kBlueScale;
  b.volume = dr * dr + dg * dg + db * db;
  int64_t n = 0;
  for (int r = b.r0; r <= b.r1; r++)
    for (int g = b.g0; g <= b.g1; g++)
      for (int c = b.b0; c <= b.b1; c++) n += h.at(r, g, c) != 0;
  b.colours = n;
}

// Splits boxes until there are wanted of them (or none can be split).
int median_cut(const Histogram& h, Box* boxes, int wanted) {
  int n = 1;
  while (n < wanted) {
    Box* pick = nullptr;
    // Up to half the wanted number, the box with the most used cells is split, after that the one
    // with the largest volume. With 256 wanted, the change comes at 129 boxes. Boxes of volume 0
    // are never picked, so the chosen axis spans at least two cells.
    if (n * 2 <= wanted) {
      int64_t most = 0;
      for (int i = 0; i < n; i++)
        if (boxes[i].colours > most && boxes[i].volume > 0) most = boxes[i].colours, pick = &boxes[i];
    } else {
      int64_t most = 0;
      for (int i = 0; i < n; i++)
        if (boxes[i].volume > most) most = boxes[i].volume, pick = &boxes[i];
    }
    if (!pick) break;
    Box& b2 = boxes[n];
    b2 = *pick;
    const int64_t lr = int64_t{(pick->r1 - pick->r0) << kRedShift} * kRedScale;
    const int64_t lg = int64_t{(pick->g1 - pick->g0) << kGreenShift} * kGreenScale;
    const int64_t lb = int64_t{(pick->b1 - pick->b0) << kBlueShift} * kBlueScale;
    // Ties go to green, then red; blue only when strictly longest.
    int axis = 1;
    int64_t longest = lg;
    if (lr > longest) longest = lr, axis = 0;
    if (lb > longest) axis = 2;
    switch (axis) {
      case 0: {
        // A range 0..31 splits into 0..15 and 16..31. Both halves hold used cells, since
        // update_box left a used plane at each end.
        int mid = (pick->r1 + pick->r0) / 2;
        pick->r1 = mid, b2.r0 = mid + 1;
        break;
      }
      case 1: {
        int mid = (pick->g1 + pick->g0) / 2;
        pick->g1 = mid, b2.g0 = mid + 1;
        break;
      }
      default: {
        int mid = (pick->b1 + pick->b0) / 2;
        pick->b1 = mid, b2.b0 = mid + 1;
        break;
      }
    }
    update_box(h, *pick);
    update_box(h, b2);
    n++;
  }
  return n;
}

// The count-weighted mean of the cell centres of a box (white when empty).
void box_colour(const Histogram& h, const Box& b, uint8_t* rgb) {
  int64_t total = 0, rt = 0, gt = 0, bt = 0;
  for (int r = b.r0; r <= b.r1; r++)
    for (int g = b.g0; g <= b.g1; g++)
      for (int c = b.b0; c <= b.b1; c++)
        if (int64_t count = h.at(r, g, c)) {
          total += count;
          // Half a cell is added to reach its centre: red cell 31 stands for 248 + 4 = 252.
          rt += ((r << kRedShift) + ((1 << kRedShift) >> 1)) * count;
          gt += ((g << kGreenShift) + ((1 << kGreenShift) >> 1)) * count;
          bt += ((c << kBlueShift) + ((1 << kBlueShift) >> 1)) * count;
        }
  if (!total) {
    rgb[0] = rgb[1] = rgb[2] = 255;
    return;
  }
  rgb[0] = static_cast<uint8_t>((rt + total / 2) / total);
  rgb[1] = static_cast<uint8_t>((gt + total / 2) / total);
  rgb[2] = static_cast<uint8_t>((bt + total / 2) / total);
}

struct Palette {
  int n;
  uint8_t rgb[256][3];
};

// Fills the 4 x 8 x 4 group of cells around (r, g, b) (cell units) with
// their nearest palette index + 1.
void fill_inverse_map(const Histogram& h, const Palette& pal, int r, int g, int b) {
  r >>= kGroupRedLog, g >>= kGroupGreenLog, b >>= kGroupBlueLog;
  // The group's lowest cell centre and its extent, in 8-bit units.
  const int min_r = (r << (kRedShift + kGroupRedLog)) + ((1 << kRedShift) >> 1);
  const int min_g = (g << (kGreenShift + kGroupGreenLog)) + ((1 << kGreenShift) >> 1);
  const int min_b = (b << (kBlueShift + kGroupBlueLog)) + ((1 << kBlueShift) >> 1);
  // The extent runs between cell centres, not cell edges: red group 0 reaches from 4 to 28.
  const int max_r = min_r + ((1 << (kRedShift + kGroupRedLog)) - (1 << kRedShift));
  const int max_g = min_g + ((1 << (kGreenShift + kGroupGreenLog)) - (1 << kGreenShift));
  const int max_b = min_b + ((1 << (kBlueShift + kGroupBlueLog)) - (1 << kBlueShift));
  const int mid_r = (min_r + max_r) >> 1, mid_g = (min_g + max_g) >> 1, mid_b = (min_b + max_b) >> 1;

  // Candidates: the entries whose nearest possible distance to the group is
  // not beyond the smallest farthest distance of any entry.
  int64_t min_dist[256];
  int64_t best_max = INT64_MAX;
  // Gives the squared, weighted distance from x to the closest and to the farthest point of lo..hi
  // on one axis; inside the range the closest is 0 and the midpoint decides which end is farther.
  auto axis = [](int x, int lo, int hi, int mid, int scale, int64_t* near, int64_t* far) {
    int64_t t;
    if (x < lo) {
      t = int64_t{x - lo} * scale, *near = t * t;
      t = int64_t{x - hi} * scale, *far = t * t;
    } else if (x > hi) {
      t = int64_t{x - hi} * scale, *near = t * t;
      t = int64_t{x - lo} * scale, *far = t * t;
    } else {
      *near = 0;
      t = int64_t{x <= mid ? x - hi : x - lo} * scale, *far = t * t;
    }
  };
  for (int i = 0; i < pal.n; i++) {
    int64_t n0, f0, n1, f1, n2, f2;
    axis(pal.rgb[i][0], min_r, max_r, mid_r, kRedScale, &n0, &f0);
    axis(pal.rgb[i][1], min_g, max_g, mid_g, kGreenScale, &n1, &f1);
    axis(pal.rgb[i][2], min_b, max_b, mid_b, kBlueScale, &n2, &f2);
    min_dist[i] = n0 + n1 + n2;
    best_max = std::min(best_max, f0 + f1 + f2);
  }
  int candidates[256], nc = 0;
  for (int i = 0; i < pal.n; i++)
    if (min_dist[i] <= best_max) candidates[nc++] = i;

  // The nearest candidate of each cell, by incremental squared distances.
  constexpr int step_r = (1 << kRedShift) * kRedScale, step_g = (1 << kGreenShift) * kGreenScale,
                step_b = (1 << kBlueShift) * kBlueScale;
  int64_t best_dist[kGroupCells];
  uint8_t best[kGroupCells] = {};
  std::fill(best_dist, best_dist + kGroupCells, INT64_MAX);
  for (int c = 0; c < nc; c++) {
    const int i = candidates[c];
    // Going one step s further turns d*d into d*d + 2*d*s + s*s, so the inner loops need additions
    // only. For red with min_r 4 and an entry of 0, d is 8 and s 16: 64 + 512 = 576 = 24 * 24, and
    // the increment itself then grows by 2 * s * s = 512.
    int64_t inc_r = int64_t{min_r - pal.rgb[i][0]} * kRedScale;
    int64_t d0 = inc_r * inc_r;
    int64_t inc_g = int64_t{min_g - pal.rgb[i][1]} * kGreenScale;
    d0 += inc_g * inc_g;
    int64_t inc_b = int64_t{min_b - pal.rgb[i][2]} * kBlueScale;
    d0 += inc_b * inc_b;
    inc_r = inc_r * (2 * step_r) + step_r * step_r;
    inc_g = inc_g * (2 * step_g) + step_g * step_g;
    inc_b = inc_b * (2 * step_b) + step_b * step_b;
    int cell = 0;
    int64_t xr = inc_r;
    for (int ir = 0; ir < kGroupRed; ir++) {
      int64_t d1 = d0, xg = inc_g;
      for (int ig = 0; ig < kGroupGreen; ig++) {
        int64_t d2 = d1, xb = inc_b;
        for (int ib = 0; ib < kGroupBlue; ib++, cell++) {
          // The strict comparison gives a tie to the lower palette index.
          if (d2 < best_dist[cell]) best_dist[cell] = d2, best[cell] = static_cast<uint8_t>(i);
          d2 += xb;
          xb += 2 * step_b * step_b;
        }
        d1 += xg;
        xg += 2 * step_g * step_g;
      }
      d0 += xr;
      xr += 2 * step_r * step_r;
    }
  }
  // Entries are stored plus one, because 0 marks a cell whose group has not been filled.
  r <<= kGroupRedLog, g <<= kGroupGreenLog, b <<= kGroupBlueLog;
  int cell = 0;
  for (int ir = 0; ir < kGroupRed; ir++)
    for (int ig = 0; ig < kGroupGreen; ig++)
      for (int ib = 0; ib < kGroupBlue; ib++) h.at(r + ir, g + ig, b + ib) = static_cast<uint16_t>(best[cell++] + 1);
}

// The error limit of the dithering, indexed -255..255 from its middle.
struct ErrorLimit {
  int table[511];
  // Errors below 16 pass unchanged, from 16 to 47 the excess counts half (20 becomes 18), and from
  // 48 on they stay at 32; negative ones mirror this.
  ErrorLimit() {
    int* t = table + 255;
    int in = 0, out = 0;
    for (; in < 16; in++, out++) t[in] = out, t[-in] = -out;
    for (; in < 48; in++, out += (in & 1) ? 0 : 1) t[in] = out, t[-in] = -out;
    for (; in <= 255; in++) t[in] = out, t[-in] = -out;
  }
  int operator()(int e) const { return table[255 + e]; }
};
const ErrorLimit kErrorLimit;

inline const uint8_t* pixel_of(const QuantizeJob& j, int x, int y) {
  return static_cast<const uint8_t*>(j.pixels) + (static_cast<ptrdiff_t>(j.modulo) * y + x) * j.bytes_per_pixel;
}

inline uint16_t& cell_of(const Histogram& h, int r, int g, int b) {
  return h.at(r >> kRedShift, g >> kGreenShift, b >> kBlueShift);
}

}  // namespace

int quantize_error_limit(int e) { return e >= -255 && e <= 255 ? kErrorLimit(e) : kErrorLimit(e < 0 ? -255 : 255); }

void quantize_median_cut(QuantizeJob* j) {
  j->result = 0;
  const bool keyed = j->key != -1;
  // One of 256 slots stays free for the key or the reserved entry, so its index still fits a byte.
  const int limit = (keyed || j->reserve) ? 255 : 256;
  const int wanted = std::clamp(*j->count, 1, limit);
  const uint8_t key[3] = {static_cast<uint8_t>(j->key >> 16), static_cast<uint8_t>(j->key >> 8),
                          static_cast<uint8_t>(j->key)};
  auto is_key = [&](const uint8_t* rgb) { return keyed && rgb[0] == key[0] && rgb[1] == key[1] && rgb[2] == key[2]; };

  ScratchBuffer<uint16_t> cells(static_cast<size_t>(kRedCells) * kGreenCells * kBlueCells, true);
  ScratchBuffer<Box> boxes(static_cast<size_t>(wanted));
  ScratchBuffer<int16_t> errors;
  if (!cells || !boxes || (j->dither && !errors.reset(scratch_count({int64_t{j->width} + 2, 3}), true))) return;
  const Histogram h{cells.get()};

  uint8_t rgb[3];
  for (int y = 0; y < j->height; y++)
    for (int x = 0; x < j->width; x++) {
      pix_read_rgb(pixel_of(*j, x, y), j->format, rgb);
      // Key pixels stay out of the histogram, so the key colour takes no part in choosing the
      // palette.
      if (is_key(rgb)) continue;
      uint16_t& c = cell_of(h, rgb[0], rgb[1], rgb[2]);
      // The count stops at 65535; wrapping to 0 would make a heavily used cell look unused.
      if (c != 0xFFFF) c++;
    }

  boxes[0] = Box{0, kRedCells - 1, 0, kGreenCells - 1, 0, kBlueCells - 1, 0, 0};
  update_box(h, boxes[0]);
  Palette pal;
  pal.n = median_cut(h, boxes.get(), wanted);
  // The means read the counts, so this has to happen before the cells are cleared.
  for (int i = 0; i < pal.n; i++) box_colour(h, boxes[i], pal.rgb[i]);

  std::memset(cells.get(), 0, sizeof(uint16_t) * kRedCells * kGreenCells * kBlueCells);  // now the inverse map
  auto index_of = [&](int r, int g, int b) {
    uint16_t& c = cell_of(h, r, g, b);
    if (!c) fill_inverse_map(h, pal, r >> kRedShift, g >> kGreenShift, b >> kBlueShift);
    return c - 1;
  };
  // The key's entry comes right after the box colours. Without a key pal.n can be 256 and wrap to
  // 0, but then is_key is false for every pixel.
  const uint8_t key_entry = static_cast<uint8_t>(pal.n);
  for (int y = 0; y < j->height; y++) {
    uint8_t* out = j->indices + static_cast<size_t>(y) * j->width;
    if (!j->dither) {
      for (int x = 0; x < j->width; x++) {
        pix_read_rgb(pixel_of(*j, x, y), j->format, rgb);
        out[x] = is_key(rgb) ? key_entry : static_cast<uint8_t>(index_of(rgb[0], rgb[1], rgb[2]));
      }
      continue;
    }
    // Floyd-Steinberg, serpentine. The error row holds, per column (with a
    // spare entry at each end), the sixteenths carried down from this row.
    const bool backward = (y & 1) != 0;
    const int dir = backward ? -1 : 1;
    // e trails one entry behind the current pixel, whose own entry is x + 1. Reading e[3 * dir +
    // c] gets the error from the row above, while e[c], already read, takes the one for the row
    // below. With a width of 100, a backward row starts at entry 101 and reads 100 first.
    int16_t* e = errors.get() + (backward ? (j->width + 1) * 3 : 0);
    int cur[3] = {0, 0, 0}, below[3] = {0, 0, 0}, below_prev[3] = {0, 0, 0};
    for (int n = 0, x = backward ? j->width - 1 : 0; n < j->width; n++, x += dir, e += 3 * dir) {
      pix_read_rgb(pixel_of(*j, x, y), j->format, rgb);
      // Adding 8 rounds the sixteenths. The incoming weights 7, 5, 3 and 1 sum to 16 and each
      // error is within -255..255, so the result stays inside the table.
      for (int c = 0; c < 3; c++) cur[c] = kErrorLimit((cur[c] + e[3 * dir + c] + 8) >> 4);
      if (is_key(rgb)) {
        out[x] = key_entry;
        cur[0] = cur[1] = cur[2] = 0;  // a transparent pixel passes no error on
      } else {
        for (int c = 0; c < 3; c++) cur[c] = std::clamp(cur[c] + rgb[c], 0, 255);
        const int i = index_of(cur[0], cur[1], cur[2]);
        out[x] = static_cast<uint8_t>(i);
        for (int c = 0; c < 3; c++) cur[c] -= pal.rgb[i][c];
      }
      // An error of 16 sends 112 sixteenths to the next pixel, 48 below the previous one, 80
      // straight below and 16 below the next, 256 in all. The parts going down are gathered in
      // below and below_prev until their column is complete.
      for (int c = 0; c < 3; c++) {
        const int err = cur[c];
        e[c] = static_cast<int16_t>(below_prev[c] + err * 3);
        below_prev[c] = below[c] + err * 5;
        below[c] = err;
        cur[c] = err * 7;
      }
    }
    // The loop writes each column one step late, so the last pixel's column is stored here.
    for (int c = 0; c < 3; c++) e[c] = static_cast<int16_t>(below_prev[c]);
  }

  int n = pal.n;
  for (int i = 0; i < pal.n; i++)
    j->palette[i] = uint32_t{pal.rgb[i][0]} << 16 | uint32_t{pal.rgb[i][1]} << 8 | pal.rgb[i][2];
  // A key takes priority over the reserve, and its entry n is the index already written as
  // key_entry.
  if (keyed) {
    j->palette[n] = static_cast<uint32_t>(j->key) & 0xFFFFFF;
    j->key_index = n++;
  } else if (j->reserve) {
    j->palette[n++] = 0;
  }
  *j->count = n;
  j->result = 1;
}
