/*
 * Computes handle hits, drag edges, shapes, clipping, paint destinations and placement bytes from
 * the arguments alone, without shared state. Both shape functions hand shape_runs a per-pixel
 * visibility test. A size drag takes two steps: size_handle_kind yields the kind and grab offsets,
 * which size_drag_edges then applies to a cursor position. Placements pass through one fixed field
 * order that encoding and decoding must share.
 */
#include "platform/window_geometry.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/fit_size.h"

namespace {

// These repeat the values of WINDOW_STYLE_KEEPPROPORTIONS and WINDOW_STYLE_NOLIVERESIZE in
// platform/window.h and must stay equal to them.
constexpr uint32_t kStyleKeepProportions = 0x8000;
constexpr uint32_t kStyleNoLiveResize = 0x20000;

struct Run {
  int x1, x2;     // inclusive columns
  // An index rather than a pointer, because the vector may move its elements as it grows.
  size_t rect;    // the rectangle it extends
};

// Collects the runs of visible pixels row by row; a run spanning the same
// columns as one of the row above extends that one's rectangle.
template <class Visible>
std::vector<ShapeRect> shape_runs(int w, int h, Visible visible)
{
  std::vector<ShapeRect> rects;
  std::vector<Run> above, here;
  for (int y = 0; y < h; y++) {
    here.clear();
    // Runs come in ascending columns in both rows, so k only moves forward and one pass over the
    // row above is enough.
    size_t k = 0;
    for (int x = 0; x < w;) {
      if (!visible(x, y)) {
        x++;
        continue;
      }
      int x1 = x;
      while (x < w && visible(x, y)) x++;
      int x2 = x - 1;
      while (k < above.size() && above[k].x1 < x1) k++;
      // Columns 2 to 5 in rows 0 and 1 give one rectangle of height 2; columns 2 to 6 in row 1
      // would start a new one.
      if (k < above.size() && above[k].x1 == x1 && above[k].x2 == x2) {
        rects[above[k].rect].height++;
        here.push_back({x1, x2, above[k].rect});
      } else {
        rects.push_back({x1, y, x2 - x1 + 1, 1});
        here.push_back({x1, x2, rects.size() - 1});
      }
    }
    // A row without runs leaves above empty, so a gap ends the rectangles over it.
    std::swap(above, here);
  }
  return rects;
}

void put32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get32(const uint8_t* p)
{
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would reach
  // the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool rect_contains(const WindowRect& r, int px, int py)
{
  // The sums are taken in 64 bits so that a rectangle near INT32_MAX does not overflow. A width or
  // height of 0 contains no point.
  return r.x <= px && int64_t{px} < int64_t{r.x} + r.width && r.y <= py && int64_t{py} < int64_t{r.y} + r.height;
}

int size_handle_kind(int w, int h, int px, int py, const WindowRect& r, int* grab_x, int* grab_y)
{
  // right and bottom are inclusive: in a window 100 wide, a handle is in the right band when it
  // ends at column 90 or later and starts at 99 or earlier.
  int64_t x = r.x, y = r.y, right = x + r.width - 1, bottom = y + r.height - 1;
  int64_t W = w, H = h;
  bool top_band = bottom >= 0 && y < 10, bottom_band = bottom >= H - 10 && y <= H - 1;
  bool rows = bottom >= 0 && y <= H - 1;
  bool left_band = right >= 0 && x < 10, right_band = right >= W - 10 && x <= W - 1;
  bool columns = right >= 0 && x <= W - 1;
  int kind = SIZE_NONE;
  // The first match wins. Corners come before edges because a corner handle also passes the edge
  // tests, and a handle covering the whole window counts as top-left.
  if (top_band && left_band) kind = SIZE_TOP_LEFT;
  else if (bottom_band && right >= 0 && x <= 10) kind = SIZE_BOTTOM_LEFT;
  else if (top_band && right_band) kind = SIZE_TOP_RIGHT;
  else if (bottom_band && right_band) kind = SIZE_BOTTOM_RIGHT;
  else if (rows && left_band) kind = SIZE_LEFT;
  else if (rows && right_band) kind = SIZE_RIGHT;
  else if (top_band && columns) kind = SIZE_TOP;
  else if (bottom_band && columns) kind = SIZE_BOTTOM;
  switch (kind) {
    case SIZE_TOP_LEFT: case SIZE_BOTTOM_LEFT: case SIZE_LEFT: *grab_x = px; break;
    case SIZE_TOP_RIGHT: case SIZE_BOTTOM_RIGHT: case SIZE_RIGHT:
      *grab_x = static_cast<int>(x + r.width - px - 1);
      break;
    default: break;
  }
  switch (kind) {
    case SIZE_TOP_LEFT: case SIZE_TOP_RIGHT: case SIZE_TOP: *grab_y = py; break;
    case SIZE_BOTTOM_LEFT: case SIZE_BOTTOM_RIGHT: case SIZE_BOTTOM:
      *grab_y = static_cast<int>(y + r.height - py - 1);
      break;
    default: break;
  }
  return kind;
}

EdgeRect size_drag_edges(int kind, int cx, int cy, int grab_x, int grab_y, const EdgeRect& start)
{
  // The two switches treat the axes separately, so a corner kind moves one edge in each. A right
  // edge grabbed 4 pixels inside follows a cursor at 300 to 304.
  EdgeRect e = start;
  switch (kind) {
    case SIZE_TOP_LEFT: case SIZE_BOTTOM_LEFT: case SIZE_LEFT: e.left = cx - grab_x; break;
    case SIZE_TOP_RIGHT: case SIZE_BOTTOM_RIGHT: case SIZE_RIGHT: e.right = cx + grab_x; break;
    default: break;
  }
  switch (kind) {
    case SIZE_TOP_LEFT: case SIZE_TOP_RIGHT: case SIZE_TOP: e.top = cy - grab_y; break;
    case SIZE_BOTTOM_LEFT: case SIZE_BOTTOM_RIGHT: case SIZE_BOTTOM: e.bottom = cy + grab_y; break;
    default: break;
  }
  return e;
}

std::vector<ShapeRect> shape_from_mask(int w, int h, const uint8_t* mask, int mask_w, int mask_h, size_t row_bytes)
{
  // Limits the width to the pixels a row really holds: 2 bytes per row cut a mask_w of 20 to 16.
  // Capping row_bytes first keeps the product within an int.
  mask_w = static_cast<int>(std::min<int64_t>(mask_w, static_cast<int64_t>(std::min<size_t>(row_bytes, INT32_MAX / 8)) * 8));
  return shape_runs(w, h, [&](int x, int y) {
    if (!mask || x >= mask_w || y >= mask_h) return true;
    // Column 10 is in byte 1 under the bit 0x80 >> 2 = 0x20.
    return (mask[static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x >> 3)] & (0x80 >> (x & 7))) != 0;
  });
}

std::vector<ShapeRect> shape_from_alpha(int w, int h, const uint8_t* alpha, int alpha_w, int alpha_h,
                                        size_t row_bytes)
{
  alpha_w = static_cast<int>(std::min<int64_t>(alpha_w, static_cast<int64_t>(std::min<size_t>(row_bytes, INT32_MAX))));
  return shape_runs(w, h, [&](int x, int y) {
    if (!alpha || x >= alpha_w || y >= alpha_h) return true;
    return alpha[static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x)] != 0;
  });
}

bool clip_copy(int* sx, int* sy, int* dx, int* dy, int* w, int* h, int src_w, int src_h, int dst_w, int dst_h)
{
  int64_t x0 = *sx, y0 = *sy, x1 = *dx, y1 = *dy, cw = *w, ch = *h;
  // The larger overhang moves both starts together, which keeps source and target pixels paired:
  // sx -3 and dx -5 give a cut of 5, so sx becomes 2, dx 0 and the width shrinks by 5.
  int64_t cut = std::max<int64_t>({0, -x0, -x1});
  x0 += cut, x1 += cut, cw -= cut;
  cut = std::max<int64_t>({0, -y0, -y1});
  y0 += cut, y1 += cut, ch -= cut;
  // The starts are no longer negative here, so the room left to the right of each bounds the
  // width.
  cw = std::min({cw, int64_t{src_w} - x0, int64_t{dst_w} - x1});
  ch = std::min({ch, int64_t{src_h} - y0, int64_t{dst_h} - y1});
  // Returns before the write-back, so the caller's values stay as they were when nothing is left.
  if (cw <= 0 || ch <= 0) return false;
  *sx = static_cast<int>(x0), *sy = static_cast<int>(y0), *dx = static_cast<int>(x1), *dy = static_cast<int>(y1);
  *w = static_cast<int>(cw), *h = static_cast<int>(ch);
  return true;
}

PaintPlan paint_plan(uint32_t style, int cw, int ch, int dib_w, int dib_h, int last_w, int last_h, int lb_left,
                     int lb_top)
{
  // Tested first, so this style wins when both bits are set. A nonzero last size means the picture
  // was scaled, and that size is then compared with the client instead of the store's.
  if (style & kStyleNoLiveResize) {
    bool scaled = last_w || last_h;
    bool current = scaled ? (last_w == cw && last_h == ch) : (dib_w == cw && dib_h == ch);
    return {lb_left, lb_top, last_w, last_h, !current};
  }
  if (style & kStyleKeepProportions) {
    int fw = 0, fh = 0;
    fit_size_keep_aspect(cw, ch, dib_w, dib_h, &fw, &fh);
    // A fit of 100 x 100 in a client of 200 x 100 lands at x 50, leaving 50 columns on either
    // side.
    return {(cw - fw) / 2, (ch - fh) / 2, fw, fh, true};
  }
  return {lb_left, lb_top, cw, ch, false};
}

void placement_encode(const WindowPlacement& p, uint8_t out[PLACEMENT_BYTES])
{
  // The order is the stored layout, and placement_decode reads by the same indexes. Signed values
  // go through uint32_t, so -8 is stored as 0xFFFFFFF8 and comes back as -8.
  const uint32_t fields[11] = {PLACEMENT_BYTES,
                               p.flags,
                               p.show,
                               static_cast<uint32_t>(p.min_x),
                               static_cast<uint32_t>(p.min_y),
                               static_cast<uint32_t>(p.max_x),
                               static_cast<uint32_t>(p.max_y),
                               static_cast<uint32_t>(p.left),
                               static_cast<uint32_t>(p.top),
                               static_cast<uint32_t>(p.right),
                               static_cast<uint32_t>(p.bottom)};
  for (int i = 0; i < 11; i++) put32(out + 4 * i, fields[i]);
}

bool placement_decode(const uint8_t* data, int length, WindowPlacement* out)
{
  // The length is checked before the first read. A longer buffer is accepted and its extra bytes
  // ignored; on failure *out is left untouched.
  if (!data || length < PLACEMENT_BYTES || get32(data) != PLACEMENT_BYTES) return false;
  uint32_t f[11];
  for (int i = 0; i < 11; i++) f[i] = get32(data + 4 * i);
  *out = {f[1],
          f[2],
          static_cast<int32_t>(f[3]),
          static_cast<int32_t>(f[4]),
          static_cast<int32_t>(f[5]),
          static_cast<int32_t>(f[6]),
          static_cast<int32_t>(f[7]),
          static_cast<int32_t>(f[8]),
          static_cast<int32_t>(f[9]),
          static_cast<int32_t>(f[10])};
  return true;
}
