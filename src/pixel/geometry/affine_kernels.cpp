/*
 * Draws a picture through a 2x3 matrix by working backwards from the destination.
 * pix_affine_transform first gets the inverse matrix and the mapped box, then takes the rows the
 * box crosses and lets pix_affine_span narrow each one to the columns that trace into the source.
 * Each remaining column becomes a source point, which is either truncated to one pixel or blended
 * by pix_affine_sample. Source indices pass through clamp_index, so rounding at an edge cannot
 * lead to a read outside the planes.
 */
#include "pixel/geometry/affine_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// Steps per column smaller than this count as zero, and span ends are nudged by it so that a
// centre exactly on a source edge is not decided by rounding noise.
constexpr double kTiny = 1e-10;

// A source coordinate held to 0..last in double before it becomes an int, so
// that a wild matrix never reaches an undefined conversion (NaN gives 0).
inline int clamp_index(double v, int last) {
  if (!(v > 0)) return 0;
  if (v >= last) return last;
  return static_cast<int>(v);
}

// 2.25 gives 0.25. Infinity minus its own floor is NaN, which becomes 0 so that the blend weights
// stay finite.
inline double fraction(double v) {
  const double f = v - std::floor(v);
  return std::isfinite(f) ? f : 0;
}

// The modulo counts pixels, so the byte size is applied once at the end: modulo 100, x 3, y 2 at 4
// bytes gives 203 * 4 = 812. Widening first keeps the product out of int range limits.
inline const uint8_t* src_byte(const AffineJob& j, int x, int y) {
  return static_cast<const uint8_t*>(j.src) +
         (static_cast<ptrdiff_t>(j.src_modulo) * y + x) * static_cast<ptrdiff_t>(j.bytes_per_pixel);
}

// Only the source mask may start inside a byte; destination masks are addressed from bit 0.
inline int src_mask_bit(const AffineJob& j, int x, int y) {
  return mask_bit(row_at(j.src_mask, j.src_mask_modulo, y), j.src_mask_start_bit + x);
}

}  // namespace

// The box is filled in before the determinant is tested, so it is set even when the result is
// false.
bool pix_affine_inverse(const AffineJob& j, AffineInverse* o) {
  const double* m = j.m;
  const double corners[4][2] = {{0, 0}, {double(j.src_w), 0}, {double(j.src_w), double(j.src_h)}, {0, double(j.src_h)}};
  for (int k = 0; k < 4; k++) {
    const double x = m[0] * corners[k][0] + m[2] * corners[k][1] + m[4];
    const double y = m[1] * corners[k][0] + m[3] * corners[k][1] + m[5];
    // The first corner seeds the box, since the caller passes an uninitialised struct.
    o->left = k ? std::min(o->left, x) : x;
    o->right = k ? std::max(o->right, x) : x;
    o->top = k ? std::min(o->top, y) : y;
    o->bottom = k ? std::max(o->bottom, y) : y;
  }
  const double det = m[0] * m[3] - m[1] * m[2];
  if (det == 0 || !std::isfinite(det)) return false;
  double* i = o->i;
  // Doubling with a shift of 10, m = {2, 0, 0, 2, 10, 0}, has determinant 4 and gives i = {0.5, 0,
  // 0, 0.5, -5, 0}, so x = 10 goes back to 0.
  i[0] = m[3] / det;
  i[1] = -m[1] / det;
  i[2] = -m[2] / det;
  i[3] = m[0] / det;
  i[4] = -m[4] * i[0] - m[5] * i[2];
  i[5] = -m[4] * i[1] - m[5] * i[3];
  // A tiny determinant passes the zero test but can still overflow these quotients.
  for (int k = 0; k < 6; k++)
    if (!std::isfinite(i[k])) return false;
  return true;
}

void pix_affine_span(int y, int src_w, int src_h, const AffineInverse& inv, double* p_out, double* q_out) {
  const double* i = inv.i;
  const double c = y + 0.5;
  const double h[2] = {c * i[2] + i[4], c * i[3] + i[5]};
  const double step[2] = {i[0], i[1]};
  const double limit[2] = {double(src_w), double(src_h)};
  // Starts from the whole box; each axis can only raise p or lower q, so the result is the overlap
  // of both limits.
  double p = inv.left, q = inv.right;
  for (int axis = 0; axis < 2; axis++) {
    const double s = step[axis], hv = h[axis], lim = limit[axis];
    if (s > kTiny) {
      // With s = 0.5 and hv = -3 the centre must reach 6, so p is 6: column 5 traces to -0.25 and
      // column 6 to 0.25.
      p = std::max(p, std::ceil(kTiny - hv / s - 0.5));
      q = std::min(q, std::ceil((lim - hv) / s - kTiny - 0.5));
    } else if (s < -kTiny) {
      // A negative step swaps the roles of the edges: the far source edge now bounds the left end.
      p = std::max(p, std::ceil((lim - hv) / s + kTiny - 0.5));
      q = std::min(q, std::ceil(-hv / s - kTiny - 0.5));
    } else if (hv < 0 || hv >= lim) {
      // The whole row traces outside the source: nothing of it is drawn.
      p = inv.left;
      q = inv.left - 1;
      break;
    }
  }
  *p_out = p;
  *q_out = q;
}

bool pix_affine_sample(const AffineJob& j, double sx, double sy, void* pixel, uint8_t* alpha) {
  const double tx = std::trunc(sx), ty = std::trunc(sy);
  const int xs[2] = {clamp_index(tx, j.src_w - 1), clamp_index(tx + 1, j.src_w - 1)};
  const int ys[2] = {clamp_index(ty, j.src_h - 1), clamp_index(ty + 1, j.src_h - 1)};
  // Samples in the order (0,0), (1,0), (0,1), (1,1).
  int at[4][2];
  for (int k = 0; k < 4; k++) at[k][0] = xs[k & 1], at[k][1] = ys[k >> 1];
  double a[4] = {0, 0, 0, 0};
  // Alpha wins over the mask here; pix_affine_transform applies the mask bit itself when the
  // source has both.
  if (j.src_alpha) {
    for (int k = 0; k < 4; k++) a[k] = row_at(j.src_alpha, j.src_alpha_modulo, at[k][1])[at[k][0]];
  } else if (j.src_mask) {
    // A masked sample takes the colour of the first visible one.
    int first = -1;
    bool visible[4];
    for (int k = 0; k < 4; k++) {
      visible[k] = src_mask_bit(j, at[k][0], at[k][1]) != 0;
      if (visible[k] && first < 0) first = k;
    }
    if (first < 0) return false;
    // Masked samples are redirected rather than dropped, so the weights still sum to 1 and hidden
    // colours do not bleed into the edge.
    for (int k = 0; k < 4; k++)
      if (!visible[k]) at[k][0] = at[first][0], at[k][1] = at[first][1];
  }
  const double fx = fraction(sx), fy = fraction(sy);
  auto mix = [fx, fy](const double c[4]) {
    return static_cast<uint8_t>(((c[0] * (1 - fx) + c[1] * fx) * (1 - fy) + (c[2] * (1 - fx) + c[3] * fx) * fy) + 0.5);
  };
  if (j.src && pixel) {
    double r[4], g[4], b[4];
    for (int k = 0; k < 4; k++) {
      uint8_t cr, cg, cb;
      pixel_read_rgb(src_byte(j, at[k][0], at[k][1]), j.format, &cr, &cg, &cb);
      r[k] = cr, g[k] = cg, b[k] = cb;
    }
    pixel_write_rgb(pixel, j.format, mix(r), mix(g), mix(b));
  }
  if (j.src_alpha && alpha) *alpha = mix(a);
  return true;
}

void pix_affine_transform(const AffineJob& j) {
  if (j.src_w <= 0 || j.src_h <= 0 || j.dst_w <= 0 || j.dst_h <= 0) return;
  AffineInverse inv;
  if (!pix_affine_inverse(j, &inv)) return;
  const double* i = inv.i;
  // Clipped while still double, because a box far outside would not fit the int conversions below.
  const double top = std::max(inv.top, 0.0), bottom = std::min(inv.bottom, double(j.dst_h - 1));
  if (!(top <= bottom)) return;
  // The first row whose centre is not above the edge: a top of 2.3 gives 2, a top of 2.6 gives 3.
  const int y_first = static_cast<int>(std::ceil(top - 0.5));
  const int y_last = std::min(static_cast<int>(std::floor(bottom + 0.5)), j.dst_h - 1);
  const int bpp = j.bytes_per_pixel;
  // 16- and 32-bit pixels only, as the scaler (sampling reads whole words).
  const bool pixels = j.src && j.dst && (bpp == 2 || bpp == 4);
  for (int y = y_first; y <= y_last; y++) {
    double p, q;
    pix_affine_span(y, j.src_w, j.src_h, inv, &p, &q);
    p = std::max(p, 0.0);
    q = std::min(q, double(j.dst_w - 1));
    if (!(p <= q)) continue;
    const int x_first = static_cast<int>(std::ceil(p - 0.5));
    const int x_last = std::min(static_cast<int>(std::floor(q + 0.5)), j.dst_w - 1);
    uint8_t* drow = pixels ? static_cast<uint8_t*>(j.dst) + static_cast<ptrdiff_t>(j.dst_modulo) * y * bpp : nullptr;
    uint8_t* dmask = j.dst_mask ? row_at(j.dst_mask, j.dst_mask_modulo, y) : nullptr;
    uint8_t* dalpha = j.dst_alpha ? row_at(j.dst_alpha, j.dst_alpha_modulo, y) : nullptr;
    for (int x = x_first; x <= x_last; x++) {
      const double sx = i[0] * x + i[2] * y + i[4];
      const double sy = i[1] * x + i[3] * y + i[5];
      // Needed in smooth mode too, because the mask bit comes from the nearest pixel and is not
      // blended.
      const int nx = clamp_index(std::trunc(sx), j.src_w - 1), ny = clamp_index(std::trunc(sy), j.src_h - 1);
      uint8_t* dpx = pixels ? drow + static_cast<ptrdiff_t>(x) * bpp : nullptr;
      bool covered = true;
      uint8_t sampled = 0;
      if (j.smooth) {
        covered = pix_affine_sample(j, sx, sy, dpx, &sampled);
      } else if (dpx) {
        std::memcpy(dpx, src_byte(j, nx, ny), static_cast<size_t>(bpp));
      }
      // A source with both planes gets both: its mask decides the bit and
      // its alpha the byte, so neither result plane is left blank.
      if (j.src_mask) {
        if (dmask) mask_bit_put(dmask, x, covered && src_mask_bit(j, nx, ny));
      } else if (!j.src_alpha && dmask) {
        // A source without planes marks its drawn area in the mask. Bits are only set here, hence
        // the need for a cleared destination.
        mask_bit_set(dmask, x);
      }
      if (j.src_alpha && dalpha)
        dalpha[x] = j.smooth ? sampled : row_at(j.src_alpha, j.src_alpha_modulo, ny)[nx];
    }
  }
}
