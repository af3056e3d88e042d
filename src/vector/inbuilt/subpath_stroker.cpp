/*
 * Feeds sub-paths to a FreeType stroker in two ways. SubPathStroker records lines and cubics
 * between begin_open_subpath and end_subpath_as, then replays them, because
 * FT_Stroker_BeginSubPath wants the open flag before the first segment.
 * stroker_parse_outline_append walks a finished outline's contours straight into the stroker,
 * adding to what it holds. Both run their segments through a SegmentTracker and call
 * FT_Stroker_EndSubPath only when it reports that a segment was made.
 */
#include "vector/inbuilt/subpath_stroker.h"

namespace {

// FreeType's stroker makes nothing of a segment that does not leave the
// current point (a line) or whose points all lie within a unit of the
// previous one (a curve, which still moves the point). A sub-path ended
// without a segment made is skipped: ending one open faults.
bool small(FT_Pos d) { return d > -2 && d < 2; }

// Follows the stroker's current point without touching the stroker; once made is true, no later
// segment clears it.
struct SegmentTracker {
  FT_Vector center;
  bool made = false;
  void line(FT_Vector to)
  {
    if (to.x != center.x || to.y != center.y) made = true;
    center = to;
  }
  void curve(const FT_Vector* p, int n)
  {
    FT_Vector at = center;
    bool all_small = true;
    for (int i = 0; i < n; i++) {
      // Distances run from point to point, not from the start: from (0, 0), the points (1, 1), (2,
      // 2), (3, 3) are all small though the end is 3 away.
      all_small = all_small && small(at.x - p[i].x) && small(at.y - p[i].y);
      at = p[i];
    }
    if (!all_small) made = true;
    center = p[n - 1];
  }
};

}  // namespace

void SubPathStroker::begin_open_subpath(FT_Vector point)
{
  active_ = true;
  start_ = point;
  segments_.clear();
}

void SubPathStroker::line_to(FT_Vector to)
{
  if (active_) segments_.push_back({1, {to, {}, {}}});
}

void SubPathStroker::cubic_to(FT_Vector c1, FT_Vector c2, FT_Vector to)
{
  if (active_) segments_.push_back({3, {c1, c2, to}});
}

FT_Error SubPathStroker::end_subpath_as(bool open)
{
  if (!active_) return 0;
  active_ = false;
  // A dry run over the record comes first, so a sub-path that makes nothing returns 0 before the
  // stroker is told of it.
  SegmentTracker t{start_};
  for (Segment& s : segments_) s.points == 1 ? t.line(s.p[0]) : t.curve(s.p, 3);
  if (!t.made) return 0;
  FT_Error e = FT_Stroker_BeginSubPath(stroker_, &start_, open);
  for (size_t i = 0; !e && i < segments_.size(); i++) {
    Segment& s = segments_[i];
    e = s.points == 1 ? FT_Stroker_LineTo(stroker_, &s.p[0]) : FT_Stroker_CubicTo(stroker_, &s.p[0], &s.p[1], &s.p[2]);
  }
  return e ? e : FT_Stroker_EndSubPath(stroker_);
}

FT_Error stroker_parse_outline_append(FT_Stroker stroker, const FT_Outline* outline, bool opened,
                                      const uint8_t* open_of_contour)
{
  if (!outline) return FT_Err_Invalid_Outline;
  int first = 0;
  for (int n = 0; n < outline->n_contours; n++) {
    const int last = outline->contours[n];
    const bool open = open_of_contour ? open_of_contour[n] != 0 : opened;
    // Contour ends must rise and stay below n_points; this is checked before the contour's points
    // are read.
    if (last < first || last >= outline->n_points) return FT_Err_Invalid_Outline;
    // A contour of one point is not stroked.
    if (last == first) {
      first = last + 1;
      continue;
    }
    FT_Vector* pts = outline->points;
    auto tag = [&](int i) { return FT_CURVE_TAG(outline->tags[i]); };
    FT_Vector start = pts[first];
    int at = first, limit = last;
    if (tag(first) == FT_CURVE_TAG_CUBIC) return FT_Err_Invalid_Outline;
    if (tag(first) == FT_CURVE_TAG_CONIC) {
      // A contour may begin on a control point: it then starts at its last
      // point when that is on the curve, else halfway between the two.
      if (tag(last) == FT_CURVE_TAG_ON) {
        start = pts[last];
        limit--;
      } else {
        start.x = (start.x + pts[last].x) / 2;
        start.y = (start.y + pts[last].y) / 2;
      }
      // The loop steps before it reads, so going back one makes the first point its first control.
      // With points 0 to 3 and point 3 on the curve, start is point 3, limit is 2 and at is -1.
      at--;
    }
    SegmentTracker t{start};
    FT_Error e = FT_Stroker_BeginSubPath(stroker, &start, open);
    bool closed_by_curve = false;
    while (!e && at < limit && !closed_by_curve) {
      at++;
      if (tag(at) == FT_CURVE_TAG_ON) {
        t.line(pts[at]);
        e = FT_Stroker_LineTo(stroker, &pts[at]);
      } else if (tag(at) == FT_CURVE_TAG_CONIC) {
        FT_Vector control = pts[at];
        for (;;) {
          // No point is left to end the curve, so it runs back to start and the contour is done.
          if (at >= limit) {
            const FT_Vector c[2] = {control, start};
            t.curve(c, 2);
            e = FT_Stroker_ConicTo(stroker, &control, &start);
            closed_by_curve = true;
            break;
          }
          at++;
          if (tag(at) == FT_CURVE_TAG_ON) {
            const FT_Vector c[2] = {control, pts[at]};
            t.curve(c, 2);
            e = FT_Stroker_ConicTo(stroker, &control, &pts[at]);
            break;
          }
          if (tag(at) != FT_CURVE_TAG_CONIC) return FT_Err_Invalid_Outline;
          // Two conic controls in a row imply a point on the curve halfway: (0, 64) and (64, 128)
          // give (32, 96).
          FT_Vector middle{(control.x + pts[at].x) / 2, (control.y + pts[at].y) / 2};
          const FT_Vector c[2] = {control, middle};
          t.curve(c, 2);
          if ((e = FT_Stroker_ConicTo(stroker, &control, &middle)) != 0) break;
          control = pts[at];
        }
      } else {
        if (at + 1 > limit || tag(at + 1) != FT_CURVE_TAG_CUBIC) return FT_Err_Invalid_Outline;
        at += 2;
        // The end point may be the one past limit, which means start: with limit 2 and controls 1
        // and 2, at becomes 3 and the curve closes the contour.
        FT_Vector c[3] = {pts[at - 2], pts[at - 1], at <= limit ? pts[at] : start};
        t.curve(c, 3);
        e = FT_Stroker_CubicTo(stroker, &c[0], &c[1], &c[2]);
        closed_by_curve = at > limit;
      }
    }
    if (e) return e;
    if (t.made && (e = FT_Stroker_EndSubPath(stroker)) != 0) return e;
    first = last + 1;
  }
  return 0;
}
