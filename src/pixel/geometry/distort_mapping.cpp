/*
 * Turns a distortion's numbers into coefficients and a destination box, then traces destination
 * pixels back to source points. distort_setup checks the input, lets the routine for the kind fill
 * c, and derives the box from those values. The meaning of c depends on the kind, and for an arc
 * two entries are rescaled once the box is known, so arc_bounds must run before that step.
 * distort_map only reads the finished mapping, so it may be called for pixels in whatever order
 * after a successful setup.
 */
#include "pixel/geometry/distort_mapping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/args/number_convert.h"

namespace {

constexpr double kEps = 1e-6;
constexpr double kPi = M_PI;
constexpr double kTurn = 2 * M_PI;

double radians(double degrees) { return degrees * kPi / 180; }

// Gauss-Jordan elimination with full pivoting of an n x n system a x = b;
// b becomes the solution. False when the system is singular.
bool solve(double a[8][8], double b[8], int n) {
  // One flag array serves rows and columns, because each pivot row is swapped to the index of its
  // column.
  int used[8] = {};
  for (int step = 0; step < n; step++) {
    double big = 0;
    int row = -1, col = -1;
    for (int j = 0; j < n; j++) {
      if (used[j]) continue;
      for (int k = 0; k < n; k++) {
        // Written as a negated comparison so that a NaN entry is never picked as pivot.
        if (used[k] || !(std::fabs(a[j][k]) > big)) continue;
        big = std::fabs(a[j][k]);
        row = j, col = k;
      }
    }
    if (row < 0) return false;
    used[col] = 1;
    // With the pivot on the diagonal, b[col] ends up as unknown number col and needs no reordering
    // afterwards.
    if (row != col) {
      for (int l = 0; l < n; l++) std::swap(a[row][l], a[col][l]);
      std::swap(b[row], b[col]);
    }
    const double inverse = 1 / a[col][col];
    // Finished columns are reused to build the inverse in place. The solution in b does not depend
    // on them, but the matrix passed in is overwritten.
    a[col][col] = 1;
    for (int l = 0; l < n; l++) a[col][l] *= inverse;
    b[col] *= inverse;
    for (int r = 0; r < n; r++) {
      if (r == col) continue;
      const double f = a[r][col];
      a[r][col] = 0;
      for (int l = 0; l < n; l++) a[r][l] -= a[col][l] * f;
      b[r] -= b[col] * f;
    }
  }
  return true;
}

// Least squares over the (u, v) <- (x, y) groups for u = (c0 x + c1 y + c2) / r,
// v = (c3 x + c4 y + c5) / r, r = c6 x + c7 y + 1.
ErrorCode perspective(int count, const double* g, double* c) {
  // Exactly four groups of u, v, x, y: eight equations for eight unknowns.
  if (count != 16) return ERR_WRONGUSAGE;
  double a[8][8] = {}, b[8] = {};
  for (int k = 0; k < 4; k++) {
    const double u = g[4 * k], v = g[4 * k + 1], x = g[4 * k + 2], y = g[4 * k + 3];
    // Multiplying u = (...) / r by r makes the equation linear in c. The group (10, 0, 20, 0)
    // gives the first row {20, 0, 1, 0, 0, 0, -200, 0} with right side 10.
    const double rows[2][8] = {{x, y, 1, 0, 0, 0, -x * u, -y * u}, {0, 0, 0, x, y, 1, -x * v, -y * v}};
    const double rhs[2] = {u, v};
    for (int t = 0; t < 2; t++)
      for (int i = 0; i < 8; i++) {
        for (int j = 0; j < 8; j++) a[i][j] += rows[t][i] * rows[t][j];
        b[i] += rows[t][i] * rhs[t];
      }
  }
  if (!solve(a, b, 8)) return ERR_WRONGUSAGE;
  // The normal equations leave last-bit errors (up to about 1e-12 on big
  // pictures); a coefficient that close to a whole number is that number, so
  // corners onto themselves map every pixel centre exactly, not a hair
  // beside it, where nearest sampling would take the neighbour.
  for (int i = 0; i < 8; i++) {
    const double whole = std::round(b[i]);
    c[i] = std::fabs(b[i] - whole) <= 1e-9 ? whole : b[i];
  }
  // Records the sign of r at the first group's destination point. distort_map uses it to tell the
  // visible side of the horizon from the hidden one.
  c[8] = c[6] * g[2] + c[7] * g[3] + 1 < 0 ? -1 : 1;
  return ERR_NONE;
}

// Leaves c as middle angle, arc width in radians, outer radius, radial thickness and horizontal
// centre. No numbers at all means a quarter turn centred on straight up, since y grows downwards.
ErrorCode arc(int count, const double* g, int w, int h, double* c) {
  if (count > 4) return ERR_WRONGUSAGE;
  if (count >= 1 && g[0] < kEps) return ERR_WRONGUSAGE;
  if (count >= 3 && g[2] < kEps) return ERR_WRONGUSAGE;
  c[0] = -kPi / 2 + (count >= 2 ? radians(g[1]) : 0);
  c[0] -= kTurn * std::round(c[0] / kTurn);
  c[1] = count >= 1 ? radians(g[0]) : kPi / 2;
  c[3] = h - 1;
  // The arc has length w at half its thickness, so the picture is neither stretched nor squeezed
  // along that middle line.
  c[2] = w / c[1] + c[3] / 2;
  if (count >= 3) {
    // Must run before c[2] is replaced: a lone outer radius scales the thickness in proportion, so
    // 100 at a computed radius of 150 becomes 200 at a given 300.
    c[3] = count >= 4 ? g[2] - g[3] : c[3] * g[2] / c[2];
    c[2] = g[2];
  }
  c[4] = (w - 1) / 2.0;
  return ERR_NONE;
}

// Fills c with outer and inner radius, centre, start and end angle, then the two scales. Three
// numbers are refused because a centre needs both coordinates.
ErrorCode polar(int count, const double* g, int w, int h, double* c) {
  if (count == 3 || count > 6) return ERR_WRONGUSAGE;
  c[0] = count >= 1 ? g[0] : 0;
  c[1] = count >= 2 ? g[1] : 0;
  c[2] = count >= 4 ? g[2] : w / 2.0;
  c[3] = count >= 4 ? g[3] : h / 2.0;
  c[4] = count >= 5 ? radians(g[4]) : -kPi;
  c[5] = count >= 6 ? radians(g[5]) : c[4];
  // Equal angles mean a full turn, which is also how a missing end angle gets its value.
  if (std::fabs(c[4] - c[5]) < kEps) c[5] = c[4] + kTurn;
  // Radius 0 reaches the nearest edge and -1 the farthest corner: for a centred 100 x 60 picture
  // that is 30 and about 58.3.
  if (std::fabs(c[0]) < kEps) {
    c[0] = std::min({c[2], w - c[2], c[3], h - c[3]});
  } else if (std::fabs(c[0] + 1) < kEps) {
    double far = 0;
    for (double cx : {0.0, double(w)})
      for (double cy : {0.0, double(h)}) far = std::max(far, std::hypot(cx - c[2], cy - c[3]));
    c[0] = far;
  }
  if (c[0] < kEps || c[1] < -kEps || c[0] - c[1] < kEps) return ERR_WRONGUSAGE;
  // Source columns per radian, then source rows per unit of radius.
  c[6] = w / (c[5] - c[4]);
  c[7] = h / (c[0] - c[1]);
  return ERR_NONE;
}

// Four numbers serve both axes and eight give y its own set; two more after either form give the
// centre.
ErrorCode barrel(int count, const double* g, int w, int h, double* c) {
  if (count != 4 && count != 6 && count != 8 && count != 10) return ERR_WRONGUSAGE;
  // The numbers are meant for a radius of 1 at half the shorter side. Folding powers of s into
  // them lets distort_map work with radii in pixels: at 200 x 100, s is 0.02 and a second number
  // of 0.1 becomes 0.00004.
  const double s = 2.0 / std::min(w, h);
  const double* y = count >= 8 ? g + 4 : g;
  for (int axis = 0; axis < 2; axis++) {
    const double* k = axis ? y : g;
    double* o = c + 4 * axis;
    o[0] = k[0] * (s * s * s);
    o[1] = k[1] * (s * s);
    o[2] = k[2] * s;
    o[3] = k[3];
  }
  c[8] = (w - 1) / 2.0;
  c[9] = (h - 1) / 2.0;
  if (count == 6) c[8] = g[4], c[9] = g[5];
  if (count == 10) c[8] = g[8], c[9] = g[9];
  return ERR_NONE;
}

struct Bounds {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool any = false;
  void add(double x, double y) {
    if (!any) {
      min_x = max_x = x, min_y = max_y = y, any = true;
      return;
    }
    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
  }
};

// The forward mapping of the source corners: the inverse of the perspective.
void perspective_bounds(const double* c, int w, int h, Bounds* b) {
  // Divides by the last cofactor instead of the full determinant, which makes the inverse's ninth
  // entry the 1 used in r below. If the divisor is 0 the first corner becomes NaN, min and max
  // keep it, and box_of refuses the box.
  const double det = 1 / (c[0] * c[4] - c[1] * c[3]);
  const double i[8] = {det * (c[4] - c[5] * c[7]), det * (c[2] * c[7] - c[1]), det * (c[1] * c[5] - c[2] * c[4]),
                       det * (c[5] * c[6] - c[3]), det * (c[0] - c[2] * c[6]), det * (c[2] * c[3] - c[0] * c[5]),
                       det * (c[3] * c[7] - c[4] * c[6]), det * (c[1] * c[6] - c[0] * c[7])};
  for (double u : {0.0, double(w)})
    for (double v : {0.0, double(h)}) {
      double r = i[6] * u + i[7] * v + 1;
      // A corner on the horizon would lie at infinity; 1 keeps it finite.
      if (std::fabs(r) <= kEps) r = 1;
      b->add((i[0] * u + i[1] * v + i[2]) / r, (i[3] * u + i[4] * v + i[5]) / r);
    }
}

// Expects c as arc() left it, in radians and radii, with the circle's centre at the origin.
void arc_bounds(const double* c, Bounds* b) {
  const double a0 = c[0] - c[1] / 2, a1 = c[0] + c[1] / 2;
  for (double a : {a0, a1})
    for (double r : {c[2], c[2] - c[3]}) b->add(r * std::cos(a), r * std::sin(a));
  // The outer radius at every quarter direction the arc passes; a whole
  // turn passes all four (and a huge angle must not be walked step by step).
  if (a1 - a0 >= kTurn) {
    for (int k = 0; k < 4; k++) b->add(c[2] * std::cos(k * (kPi / 2)), c[2] * std::sin(k * (kPi / 2)));
    return;
  }
  int n = 0;
  // A default arc runs from -135 to -45 degrees, so k starts at -1 and adds the topmost point at
  // -90, which the end points alone would miss.
  for (double k = std::ceil(a0 / (kPi / 2)); k * (kPi / 2) <= a1 && n < 5; k++, n++)
    b->add(c[2] * std::cos(k * (kPi / 2)), c[2] * std::sin(k * (kPi / 2)));
}

// The box as ints, or false when it is not finite or does not fit.
bool box_of(const Bounds& b, DistortMapping* m) {
  // Leaves a margin around the shape: 0 to 10 gives x = -1 and w = 12.
  const double x = std::floor(b.min_x - 0.5), y = std::floor(b.min_y - 0.5);
  const double w = std::ceil(b.max_x - x + 0.5), h = std::ceil(b.max_y - y + 0.5);
  // The negated test also refuses NaN.
  for (double v : {x, y, w, h})
    if (!(v >= INT_MIN && v <= INT_MAX)) return false;
  if (!(w >= 1 && h >= 1)) return false;
  m->out_x = number_to_i32(x), m->out_y = number_to_i32(y);
  m->out_w = number_to_i32(w), m->out_h = number_to_i32(h);
  return true;
}

}  // namespace

ErrorCode distort_setup(int kind, int count, const double* args, int w, int h, DistortMapping* m) {
  *m = DistortMapping{};
  m->kind = kind;
  m->count = count;
  m->src_w = w;
  m->src_h = h;
  // A count of 0 with null args passes, since arc and polar have defaults for everything.
  if (count < 0 || (count > 0 && !args) || w <= 0 || h <= 0) return ERR_WRONGUSAGE;
  double* c = m->c;
  ErrorCode code = ERR_WRONGUSAGE;
  switch (kind) {
    case DISTORT_PERSPECTIVE: code = perspective(count, args, c); break;
    case DISTORT_ARC: code = arc(count, args, w, h, c); break;
    case DISTORT_POLAR: code = polar(count, args, w, h, c); break;
    case DISTORT_BARREL: code = barrel(count, args, w, h, c); break;
    default: break;
  }
  if (code) return code;
  Bounds b;
  switch (kind) {
    case DISTORT_PERSPECTIVE: perspective_bounds(c, w, h, &b); break;
    case DISTORT_ARC:
      arc_bounds(c, &b);
      // Now source columns per full turn, as distort_map measures arc angles in turns: 100 columns
      // over a quarter turn become 400.
      c[1] = kTurn * w / c[1];
      c[3] = h / c[3];
      break;
    case DISTORT_POLAR:
      // Without a given centre the result is centred on the origin. polar() has already used the
      // picture's centre to find the radius.
      if (count < 2) c[2] = c[3] = 0;
      b.add(c[2] - c[0], c[3] - c[0]);
      b.add(c[2] + c[0], c[3] + c[0]);
      break;
    default:  // barrel: the source's own box
      // out_x and out_y keep the 0 from the reset above.
      m->out_w = w, m->out_h = h;
      return ERR_NONE;
  }
  return box_of(b, m) ? ERR_NONE : ERR_BITMAP;
}

void distort_map(const DistortMapping& m, int i, int j, DistortPoint* p) {
  const double* c = m.c;
  const double x = static_cast<double>(m.out_x) + j + 0.5, y = static_cast<double>(m.out_y) + i + 0.5;  // a box far out ends past an int
  p->valid = true;
  switch (m.kind) {
    case DISTORT_PERSPECTIVE: {
      const double r = c[6] * x + c[7] * y + 1;
      double validity = r * c[8] < 0 ? 0 : 1;
      if (std::fabs(c[6]) > std::fabs(c[7])) {
        // Within half a pixel of the horizon, along the axis where r changes faster, this lies
        // between 0 and 1, so pixels just past the horizon are kept as well.
        if (std::fabs(c[6]) > 2 * std::fabs(r)) validity = 0.5 - r * c[8] / c[6];
      } else if (std::fabs(c[7]) > 2 * std::fabs(r)) {
        validity = 0.5 - r * c[8] / c[7];
      }
      // u, v and d are left unwritten here, so callers must look at valid first.
      if (!(validity > 0)) {
        p->valid = false;
        return;
      }
      const double pu = c[0] * x + c[1] * y + c[2], qv = c[3] * x + c[4] * y + c[5];
      p->u = pu / r;
      p->v = qv / r;
      const double r2 = r * r;
      // The quotient rule on pu / r and qv / r.
      p->d[0] = (c[0] * r - c[6] * pu) / r2;
      p->d[1] = (c[1] * r - c[7] * pu) / r2;
      p->d[2] = (c[3] * r - c[6] * qv) / r2;
      p->d[3] = (c[4] * r - c[7] * qv) / r2;
      return;
    }
    case DISTORT_ARC:
    case DISTORT_POLAR: {
      const bool is_arc = m.kind == DISTORT_ARC;
      const double dx = is_arc ? x : x - c[2], dy = is_arc ? y : y - c[3];
      double a;
      if (is_arc) {
        // Measured in turns from the arc's middle and wrapped to half a turn either way, so the
        // seam lies opposite the middle.
        a = (std::atan2(dy, dx) - c[0]) / kTurn;
        a -= std::round(a);
      } else {
        // The swapped arguments measure the angle from straight down; with default angles that
        // direction shows the middle column of the source.
        a = std::atan2(dx, dy) - (c[4] + c[5]) / 2;
        a -= kTurn * std::round(a / kTurn);
      }
      const double radius = std::hypot(dx, dy);
      const double su = is_arc ? c[1] : c[6], sv = is_arc ? c[3] : c[7];
      if (is_arc) {
        p->u = a * c[1] + c[4] + 0.5;
        // An arc has the source's top on its outer radius, while polar below has it on the inner
        // one.
        p->v = (c[2] - radius) * c[3];
      } else {
        p->u = a * c[6] + m.src_w / 2.0;
        p->v = (radius - c[1]) * c[7];
      }
      // The fallback near the centre avoids dividing by a vanishing radius.
      p->d[0] = radius > kEps ? su / (kTurn * radius) : 2.0 * m.out_w;
      p->d[1] = p->d[2] = 0;
      p->d[3] = sv;
      return;
    }
    default: {  // barrel
      const double dx = x - c[8], dy = y - c[9];
      const double r = std::sqrt(dx * dx + dy * dy);
      if (!(r > kEps)) {
        // The centre itself: its own point, the derivatives of the limit.
        p->u = c[8], p->v = c[9];
        // As r goes to 0 only the constant terms remain. This branch also protects the divisions
        // by r below.
        p->d[0] = c[3], p->d[1] = p->d[2] = 0, p->d[3] = c[7];
        return;
      }
      const double fx = ((c[0] * r + c[1]) * r + c[2]) * r + c[3];
      const double fy = ((c[4] * r + c[5]) * r + c[6]) * r + c[7];
      // The slope of fx over r, divided by r: multiplied by dx * dx it gives the part of du/dx
      // that comes from the changing radius.
      const double gx = ((3 * c[0] * r + 2 * c[1]) * r + c[2]) / r;
      const double gy = ((3 * c[4] * r + 2 * c[5]) * r + c[6]) / r;
      p->u = dx * fx + c[8];
      p->v = dy * fy + c[9];
      p->d[0] = gx * dx * dx + fx;
      p->d[1] = gx * dx * dy;
      p->d[2] = gy * dx * dy;
      p->d[3] = gy * dy * dy + fy;
      return;
    }
  }
}
