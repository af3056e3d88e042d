/*
 * Turns a path stream into a FreeType outline. vec_build_outline lets PathTracer feed the records
 * to a stroker of radius 0, exports its left border as the path, and for a stroke runs that
 * outline through a second stroker with the real width. Coordinates stay doubles in path space
 * until point_26_6 hands them to the stroker. Alongside the points travels an open or closed flag
 * per contour, which the tracer collects as runs and the later stroking and filling depend on.
 * Translating skips all this and edits the stream in place.
 */
#include "vector/inbuilt/outline_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include FT_BBOX_H

#include "text/fonts/freetype_library.h"
#include "vector/inbuilt/ft_fixed.h"
#include "vector/inbuilt/subpath_stroker.h"
#include "vector/inbuilt/text_records.h"
#include "vector/vector_path.h"

namespace {

constexpr double kPi = 3.14159265358979323846, kTwoPi = 2 * kPi;
// A radius so large that a cubic per half turn would stray is cut into at
// most this many segments per half turn.
constexpr int kMaxSteps = 4096;

// The segment count of a piece of the span for the radius: the first step
// of 4 pi, pi / 0.5, pi / 0.75, ... whose error stays within the tolerance.
int segment_count(double span, double ra, double scale)
{
  // The tolerance shrinks as the radius grows. A radius of 0 makes it infinite, and an infinite
  // radius makes it 0 and skips the search.
  const double e = 0.1 / (scale * std::fabs(ra));
  double step = 4 * kPi;
  if (e > 0) {
    for (int j = 1; j <= kMaxSteps; j++) {
      step = kPi / (0.25 * j);
      const double s = std::sin(step), c = std::cos(step);
      if (2.0 / 27.0 * std::pow(s, 6) / (c * c) <= e) break;
    }
  }
  const double n = std::ceil(std::fabs(span) / step);
  // At least one segment, since trace_piece divides the span by this count.
  return n < 1 ? 1 : n > kMaxSteps ? kMaxSteps : int(n);
}

// Emits the cubics of one arc, first halving the span until a piece is at most half a turn: 3 pi
// becomes four pieces of 0.75 pi. The start point is not emitted, so the sub-path must already
// stand at angle a0. The span must be finite, or the halving would never end.
void trace_piece(SubPathStroker& sub, double xc, double yc, double ra, double rb, double a0, double span,
                 double scale, double* pen_x, double* pen_y)
{
  if (std::fabs(span) > kPi) {
    trace_piece(sub, xc, yc, ra, rb, a0, span / 2, scale, pen_x, pen_y);
    trace_piece(sub, xc, yc, ra, rb, a0 + span / 2, span / 2, scale, pen_x, pen_y);
    return;
  }
  if (span == 0) return;
  const int n = segment_count(span, ra, scale);
  // k is the length of the control arms relative to the radius, about 0.5523 for a quarter turn.
  // It takes the sign of d, so the arms also point the right way on counter-clockwise arcs.
  const double d = span / n, k = 4.0 / 3.0 * std::tan(d / 4);
  for (int i = 0; i < n; i++) {
    const double a = a0 + i * d, b = a + d;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double ex = xc + ra * cb, ey = yc + rb * sb;
    sub.cubic_to(point_26_6(xc + ra * ca - k * ra * sa, yc + rb * sa + k * rb * ca),
                 point_26_6(xc + ra * cb + k * ra * sb, yc + rb * sb - k * rb * cb), point_26_6(ex, ey));
    *pen_x = ex, *pen_y = ey;
  }
}

FT_Stroker_LineJoin join_of(int32_t join)
{
  return join == PATH_JOINROUND   ? FT_STROKER_LINEJOIN_ROUND
         : join == PATH_JOINBEVEL ? FT_STROKER_LINEJOIN_BEVEL
                                  : FT_STROKER_LINEJOIN_MITER_FIXED;
}

FT_Stroker_LineCap cap_of(int32_t cap)
{
  return cap == PATH_CAPROUND ? FT_STROKER_LINECAP_ROUND
         : cap == PATH_CAPSQUARE ? FT_STROKER_LINECAP_SQUARE
                                 : FT_STROKER_LINECAP_BUTT;
}

// Copies the bytes because arguments follow a 4-byte opcode and a double in the stream need not be
// aligned.
double get_d(const uint8_t* p)
{
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void add_d(uint8_t* p, double delta) {
  const double v = get_d(p) + delta;
  std::memcpy(p, &v, sizeof v);
}

// Mode 0: the absolute coordinates move; relative records and text follow the pen.
void translate_stream(uint8_t* stream, double dx, double dy)
{
  PathRecord r{};
  // No stream length is known here, so the walk ends only when vec_record_read returns a negative
  // position.
  for (int32_t pos = 0, next; (next = vec_record_read(stream, INT32_MAX, pos, &r)) >= 0; pos = next) {
    uint8_t* args = stream + pos + 4;
    const int points = r.opcode == PATHCMD_CURVE ? 3 : 1;
    switch (r.opcode) {
      case PATHCMD_MOVE:
      case PATHCMD_LINE:
      case PATHCMD_CURVE:
        // A non-zero first argument marks the record as relative; moving it too would shift it
        // twice.
        if (r.args[0].i) break;
        // The points follow the 4-byte flag at 16 bytes each, so the third point of a curve has x
        // at args + 36 and y at args + 44.
        for (int i = 0; i < points; i++) add_d(args + 4 + 16 * i, dx), add_d(args + 12 + 16 * i, dy);
        break;
      case PATHCMD_ARC:
      case PATHCMD_BOX:
        // Only the leading x and y are a position; the radii or the size after them must not move.
        add_d(args, dx), add_d(args + 8, dy);
        break;
      default: break;
    }
  }
}

// Walks the records into the radius-0 stroker.
class PathTracer {
 public:
  // Both members drive the same stroker: sub_ for the sub-paths traced here, stroker_ for text and
  // for counting contours.
  PathTracer(FT_Stroker stroker, double dx, double dy) : stroker_(stroker), sub_(stroker), dx_(dx), dy_(dy) {}

  bool trace(const uint8_t* stream);
  const std::vector<std::pair<uint32_t, bool>>& runs() const { return runs_; }
  double pen_x = 0, pen_y = 0;

 private:
  // Notes the flag of the next contours the stroker gets.
  bool note_flag(bool open);
  // Ends the current sub-path, if there is one, and records its flag first. Without a sub-path it
  // succeeds and does nothing.
  bool end(bool open)
  {
    if (!sub_.in_subpath()) return true;
    return note_flag(open) && sub_.end_subpath_as(open) == 0;
  }
  void point(const PathRecord& r, int i, double* x, double* y) const
  {
    // The offset goes into absolute points only, as the pen already contains it. The three points
    // of a relative curve are all measured from the pen before the curve, because trace moves the
    // pen after reading them.
    const double px = r.args[1 + 2 * i].d, py = r.args[2 + 2 * i].d;
    if (r.args[0].i)
      *x = pen_x + px, *y = pen_y + py;
    else
      *x = px + dx_, *y = py + dy_;
  }
  bool arc(const PathRecord& r);
  bool box(const PathRecord& r);
  // Begins a sub-path at (x, y) unless one is open; ClosePath returns the
  // pen to (sx, sy).
  void begin_unless_open(double x, double y, double sx, double sy)
  {
    if (sub_.in_subpath()) return;
    sub_.begin_open_subpath(point_26_6(x, y));
    start_x_ = sx, start_y_ = sy;
  }

  FT_Stroker stroker_;
  SubPathStroker sub_;
  double dx_, dy_;
  double start_x_ = 0, start_y_ = 0;
  std::vector<std::pair<uint32_t, bool>> runs_;
};

// Adds a run only when the flag differs from the last one. The first run starts at contour 0
// without asking the stroker; later ones start at the contour count of its left border.
bool PathTracer::note_flag(bool open)
{
  if (!runs_.empty() && runs_.back().second == open) return true;
  FT_UInt points = 0, contours = 0;
  if (!runs_.empty() && FT_Stroker_GetBorderCounts(stroker_, FT_STROKER_BORDER_LEFT, &points, &contours) != 0)
    return false;
  runs_.emplace_back(contours, open);
  return true;
}

bool PathTracer::arc(const PathRecord& r)
{
  const double xc = r.args[0].d + dx_, yc = r.args[1].d + dy_, ra = r.args[2].d, rb = r.args[3].d;
  const double a0 = r.args[4].d * VEC_RADIANS_PER_DEGREE, a1 = r.args[5].d * VEC_RADIANS_PER_DEGREE;
  const double sx = xc + ra * std::cos(a0), sy = yc + rb * std::sin(a0);
  // An open sub-path is joined to the arc by a straight line and keeps its start for ClosePath;
  // otherwise the arc begins a sub-path and its own first point becomes that start.
  if (sub_.in_subpath()) sub_.line_to(point_26_6(sx, sy));
  begin_unless_open(sx, sy, sx, sy);
  // The pen must be set before tracing, since an arc with a span of 0 leaves it untouched.
  pen_x = sx, pen_y = sy;
  vec_trace_arc(sub_, xc, yc, ra, rb, a0, vec_arc_span(a0, a1, r.args[6].i != 0), 1, &pen_x, &pen_y);
  return true;
}

bool PathTracer::box(const PathRecord& r)
{
  // An open sub-path the box interrupts ends as open first.
  if (!end(true)) return false;
  const double x = r.args[0].d + dx_, y = r.args[1].d + dy_;
  const int32_t corners[4] = {r.args[4].i, r.args[5].i, r.args[6].i, r.args[7].i};
  // vec_trace_box ends its sub-path itself and does not pass through end(), so the closed flag has
  // to be noted beforehand.
  if (!note_flag(false)) return false;
  return vec_trace_box(sub_, x, y, x + r.args[2].d, y + r.args[3].d, corners, 1, &pen_x, &pen_y);
}

// Reads one record ahead, because what a move does depends on what follows it. Returns false at
// the first stroker error.
bool PathTracer::trace(const uint8_t* stream)
{
  PathRecord r{}, next{};
  int32_t after = vec_record_read(stream, INT32_MAX, 0, &r);
  for (; after >= 0; r = next) {
    const int32_t following = vec_record_read(stream, INT32_MAX, after, &next);
    // A failed read may leave next without a usable opcode, so it is set to END before the current
    // record looks at it.
    if (following < 0) next.opcode = PATHCMD_END;
    bool ok = true;
    double x = 0, y = 0;
    switch (r.opcode) {
      case PATHCMD_MOVE:
        point(r, 0, &x, &y);
        ok = end(true);
        // A move right before text only places the pen, as the text is traced from the pen without
        // a sub-path of its own here.
        if (next.opcode != PATHCMD_TEXT) sub_.begin_open_subpath(point_26_6(x, y));
        pen_x = start_x_ = x, pen_y = start_y_ = y;
        break;
      case PATHCMD_LINE:
        point(r, 0, &x, &y);
        // Without a sub-path the line only begins one (at its end; the
        // sub-path's start for ClosePath is the pen before it).
        if (sub_.in_subpath()) sub_.line_to(point_26_6(x, y));
        else begin_unless_open(x, y, pen_x, pen_y);
        pen_x = x, pen_y = y;
        break;
      case PATHCMD_CURVE: {
        double px[3], py[3];
        for (int i = 0; i < 3; i++) point(r, i, &px[i], &py[i]);
        // A curve without a sub-path starts at its first control point, not at the pen.
        begin_unless_open(px[0], py[0], px[0], py[0]);
        sub_.cubic_to(point_26_6(px[0], py[0]), point_26_6(px[1], py[1]), point_26_6(px[2], py[2]));
        pen_x = px[2], pen_y = py[2];
        break;
      }
      case PATHCMD_CLOSE:
        // Closing without a sub-path changes nothing. After a close the pen is back at the start
        // but no sub-path is open, so a following line only begins a new one.
        if (sub_.in_subpath()) {
          ok = end(false);
          pen_x = start_x_, pen_y = start_y_;
        }
        break;
      case PATHCMD_ARC: ok = arc(r); break;
      case PATHCMD_BOX: ok = box(r); break;
      case PATHCMD_TEXT:
        // Glyph contours go straight to the stroker, so a pending sub-path must be ended and the
        // closed flag noted first.
        ok = end(true) && note_flag(false) &&
             vec_trace_text(stroker_, static_cast<FT_Face>(const_cast<void*>(r.args[0].p)), r.args[1].i,
                            r.args[2].s, &pen_x, &pen_y);
        break;
      default: break;
    }
    if (!ok) return false;
    after = following;
  }
  // A sub-path still running at the end of the stream counts as open.
  return end(true);
}

}  // namespace

// ---- Owned outlines and strokers ----------------------------------------------

VecOutline::~VecOutline()
{
  // Only an outline that FT_Outline_New allocated is released.
  if (made) FT_Outline_Done(freetype_library(), &outline);
}

// Compacts points, tags and contour ends in place. With contours ending at 3, 7 and 11 and the
// middle one open, points 8 to 11 move to 4 to 7 and the ends become 3 and 7. The ranges may
// overlap, hence memmove. open_of_contour must have an entry for each contour.
void VecOutline::drop_open_contours()
{
  int first = 0, points = 0, contours = 0;
  for (int c = 0; c < outline.n_contours; c++) {
    const int last = outline.contours[c];
    if (!open_of_contour[c]) {
      const int n = last - first + 1;
      std::memmove(outline.points + points, outline.points + first, sizeof(FT_Vector) * size_t(n));
      std::memmove(outline.tags + points, outline.tags + first, size_t(n));
      points += n;
      outline.contours[contours] = static_cast<short>(points - 1);
      open_of_contour[contours++] = 0;
    }
    first = last + 1;
  }
  outline.n_points = static_cast<short>(points);
  outline.n_contours = static_cast<short>(contours);
  open_of_contour.resize(size_t(contours));
}

// Gives the exact bounds of the curves, not of their control points, in 1/64 pixels.
FT_BBox VecOutline::bbox() const
{
  FT_BBox box{0, 0, 0, 0};
  FT_Outline_Get_BBox(const_cast<FT_Outline*>(&outline), &box);
  return box;
}

ScopedStroker::ScopedStroker()
{
  // A failure leaves stroker null, which users must test before the first call.
  if (freetype_init() != ERR_NONE || FT_Stroker_New(freetype_library(), &stroker) != 0) stroker = nullptr;
}

ScopedStroker::~ScopedStroker()
{
  if (stroker) FT_Stroker_Done(stroker);
}

bool vec_export_left_border(FT_Stroker stroker, const std::vector<std::pair<uint32_t, bool>>& open_runs,
                            bool even_odd, VecOutline* out)
{
  FT_UInt points = 0, contours = 0;
  if (FT_Stroker_GetBorderCounts(stroker, FT_STROKER_BORDER_LEFT, &points, &contours) != 0) return false;
  if (FT_Outline_New(freetype_library(), points, FT_Int(contours), &out->outline) != 0) return false;
  // Set directly after the allocation, so the destructor frees the outline whatever follows.
  out->made = true;
  // FT_Outline_New fills in the full counts, but the export appends after the existing points, so
  // both must restart at 0.
  out->outline.n_points = out->outline.n_contours = 0;
  FT_Stroker_ExportBorder(stroker, FT_STROKER_BORDER_LEFT, &out->outline);
  if (even_odd) out->outline.flags |= FT_OUTLINE_EVEN_ODD_FILL;
  out->open_of_contour.assign(size_t(out->outline.n_contours), 0);
  // Each run reaches up to the start of the next, the last one to the end. Runs (0, closed) and
  // (2, open) over three contours give the flags 0, 0, 1.
  for (size_t i = 0; i < open_runs.size(); i++) {
    const size_t end = i + 1 < open_runs.size() ? open_runs[i + 1].first : out->open_of_contour.size();
    for (size_t c = open_runs[i].first; c < end && c < out->open_of_contour.size(); c++)
      out->open_of_contour[c] = open_runs[i].second;
  }
  return true;
}

// Strokes into a new outline and swaps it in only at the end, so on failure the old one is kept.
// The swap exchanges the outlines but not the made flags; o must therefore already own its
// outline, and the old points are freed with stroked.
bool vec_stroke_outline(VecOutline* o, int64_t radius, FT_Stroker_LineCap cap, FT_Stroker_LineJoin join,
                        FT_Fixed miter_limit)
{
  ScopedStroker s;
  if (!s.stroker) return false;
  FT_Stroker_Set(s.stroker, FT_Fixed(std::clamp<int64_t>(radius, 0, int64_t{1} << 30)), cap, join, miter_limit);
  if (stroker_parse_outline_append(s.stroker, &o->outline, false, o->open_of_contour.data()) != 0) return false;
  FT_UInt points = 0, contours = 0;
  if (FT_Stroker_GetCounts(s.stroker, &points, &contours) != 0) return false;
  VecOutline stroked;
  if (FT_Outline_New(freetype_library(), points, FT_Int(contours), &stroked.outline) != 0) return false;
  stroked.made = true;
  stroked.outline.n_points = stroked.outline.n_contours = 0;
  FT_Stroker_Export(s.stroker, &stroked.outline);
  std::swap(o->outline, stroked.outline);
  // The contours of a stroke bound areas, so none counts as open any more.
  o->open_of_contour.assign(size_t(o->outline.n_contours), 0);
  return true;
}

// ---- Curves -----------------------------------------------------------------

double vec_arc_span(double a0, double a1, bool clockwise)
{
  // Whole turns in closed form: a loop adding 2 pi never ends for far angles.
  double d = clockwise ? a1 - a0 : a0 - a1;
  if (!std::isfinite(d)) return 0;
  if (d < 0) {
    const double r = std::fmod(-d, kTwoPi);
    d = r == 0 ? 0 : kTwoPi - r;
  } else if (d > 4 * kPi) {
    const double r = std::fmod(d - 4 * kPi, kTwoPi);
    d = r == 0 ? 4 * kPi : kTwoPi + r;
  }
  return clockwise ? d : -d;
}

void vec_trace_arc(SubPathStroker& sub, double xc, double yc, double ra, double rb, double a0, double span,
                   double scale, double* pen_x, double* pen_y)
{
  if (!std::isfinite(a0)) return;
  trace_piece(sub, xc, yc, ra, rb, a0, span, scale, pen_x, pen_y);
}

bool vec_trace_box(SubPathStroker& sub, double x1, double y1, double x2, double y2, const int32_t corners[4],
                   double scale, double* pen_x, double* pen_y)
{
  // The percentages refer to half the shorter side, cut to whole pixels: a 100 by 40 box with
  // corner 50 gets a radius of 10. Percentages above 100 count as 100, so neighbouring corners
  // cannot overlap.
  const double m = std::min(std::trunc(x2 - x1), std::trunc(y2 - y1)) / 2;
  double r[4];
  for (int i = 0; i < 4; i++) r[i] = corners[i] == 0 ? 0 : std::clamp(corners[i], 1, 100) / 100.0 * m;
  const bool round_tl = corners[0] != 0;
  // The sub-path starts on the top edge, just right of a rounded top-left corner or on the corner
  // itself.
  const double fx = round_tl ? x1 + r[0] : x1;
  sub.begin_open_subpath(point_26_6(fx, y1));
  double px = fx, py = y1;
  // The corners counter-clockwise on the screen: centre, start angle, and
  // the corner point of a square one.
  const struct {
    double cx, cy, a0, sx, sy;
  } c[4] = {
      {x1 + r[0], y1 + r[0], 3 * kPi / 2, x1, y1},
      {x1 + r[1], y2 - r[1], kPi, x1, y2},
      {x2 - r[2], y2 - r[2], kPi / 2, x2, y2},
      {x2 - r[3], y1 + r[3], 2 * kPi, x2, y1},
  };
  for (int i = 0; i < 4; i++) {
    if (corners[i] == 0) {
      // A square top-left corner is already the start point, so it needs no line.
      if (i > 0) sub.line_to(point_26_6(c[i].sx, c[i].sy));
      continue;
    }
    sub.line_to(point_26_6(c[i].cx + r[i] * std::cos(c[i].a0), c[i].cy + r[i] * std::sin(c[i].a0)));
    // The corner arcs move only the local px and py; the caller's pen ends at the start of the
    // box.
    vec_trace_arc(sub, c[i].cx, c[i].cy, r[i], r[i], c[i].a0, -kPi / 2, scale, &px, &py);
  }
  *pen_x = fx, *pen_y = y1;
  // Closing draws the last edge back to the start.
  return sub.end_subpath_as(false) == 0;
}

double vec_matrix_scale(const double* m)
{
  if (!m) return 1;
  const double xx = m[0], yx = m[1], xy = m[2], yy = m[3];
  const double f = (xx * xx + yx * yx + xy * xy + yy * yy) / 2;
  const double g = ((xx * xx + yx * yx) - (xy * xy + yy * yy)) / 2, h = xx * xy + yx * yy;
  // The larger singular value of the matrix: for xx = 3 and yy = 2 with no skew, f is 6.5 and g is
  // 2.5, which gives 3.
  return std::sqrt(f + std::sqrt(g * g + h * h));
}

// ---- The builder --------------------------------------------------------------

bool vec_build_outline(int mode, void* stream, const PathStyleParams* style, int32_t stroke_width, double dx,
                       double dy, int fill, double* pen_x, double* pen_y, VecOutline* out)
{
  auto* bytes = static_cast<uint8_t*>(stream);
  int32_t first = 0;
  // An empty stream is refused before a stroker is created, and this also applies to translating.
  if (!bytes || (std::memcpy(&first, bytes, 4), first == PATHCMD_END)) return false;
  if (mode == VEC_BUILD_TRANSLATE) {
    translate_stream(bytes, dx, dy);
    return false;
  }
  ScopedStroker s;
  if (!s.stroker) return false;
  PathTracer tracer(s.stroker, dx, dy);
  const bool even_odd = style && style->fillrule == PATH_FILLRULEEVENODD;
  if (!tracer.trace(bytes) || !vec_export_left_border(s.stroker, tracer.runs(), even_odd, out)) return false;
  // The pen is handed out before stroking, so it is already set even if the stroke then fails.
  if (pen_x) *pen_x = tracer.pen_x;
  if (pen_y) *pen_y = tracer.pen_y;
  if (fill) return true;
  const double limit = style ? style->miterlimit : 10.0;
  // A limit below 1 or one that is not finite becomes 1; without a style it is 10.
  const FT_Fixed miter = to_16_16(std::isfinite(limit) ? std::clamp(limit, 1.0, 32767.0) : 1.0);
  // The stroker takes half the width in 1/64 pixels, hence the factor 32: width 3 gives 96, or 1.5
  // pixels to each side.
  return vec_stroke_outline(out, int64_t(stroke_width) * 32, cap_of(style ? style->cap : 0),
                            join_of(style ? style->join : 0), miter);
}
