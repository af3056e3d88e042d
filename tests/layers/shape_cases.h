// Shapes as the draw commands describe them, for the tests of the geometry
// pass and of the renderer, and the run of their independent model
// (tests/layers/shape_model.py). Header-only (included by one test
// program's files).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/affine_matrix.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "layers/draw_style.h"
#include "layers/shape_record.h"
#include "support/run_in_folder.h"

namespace pm_shapes {

// A shape as a draw command would describe it, with its own style and
// transform (the record points at them once it is placed).
struct Shape {
  // Grows with each modifier and becomes the first space-separated field of the model's input
  // line, so it must hold no space.
  std::string name;
  ShapeRecord rec{};
  FillStyle style{};
  TransformRecord transform{};
  std::vector<ShapePoint> vertices;

  Shape(std::string n, int kind, int w, int h) : name(std::move(n))
  {
    rec.kind = kind;
    rec.width = w;
    rec.height = h;
    // Together with angle_end these defaults describe a whole clockwise turn from 0 to 360; arc()
    // overrides the angles and the direction.
    rec.line_based = 1;
    rec.clockwise = 1;
    rec.angle_end = 360;
    draw_style_defaults(&style);
    style.fill_type = FILLCOLOR;
    // The zeroed record holds an all-zero matrix, which would collapse every point, so a shape
    // that is never turned needs the identity here.
    matrix_set_identity(transform.matrix);
  }
  // The record, pointing at this shape's style, transform and vertices.
  ShapeRecord* place()
  {
    // These pointers lead into this very object. A copied or moved Shape, or one whose vertices
    // have changed, must be placed again before its record is used, and the Shape must outlive
    // that use.
    rec.style = &style;
    rec.transform = &transform;
    rec.vertices = vertices.empty() ? nullptr : vertices.data();
    rec.vertex_count = static_cast<int32_t>(vertices.size());
    return &rec;
  }
  Shape& turn(double degrees, double ax, double ay)
  {
    // Replaces the whole matrix, so of turn() and matrix() the later call wins. The name keeps
    // whole degrees and tenths of the x anchor only: 30 degrees about 0.5 adds "/turn30@5".
    make_scale_rotate_matrix(transform.matrix, 0, 0, 1, 1, 1, 1, degrees, nullptr);
    transform.anchorx = ax, transform.anchory = ay;
    name += "/turn" + std::to_string(int(degrees)) + "@" + std::to_string(int(ax * 10));
    return *this;
  }
  Shape& matrix(double m0, double m1, double m2, double m3)
  {
    // The anchor stays as it was, and only m0 goes into the name.
    transform.matrix[0] = m0, transform.matrix[1] = m1, transform.matrix[2] = m2, transform.matrix[3] = m3;
    name += "/m" + std::to_string(m0);
    return *this;
  }
  Shape& edge(int size)
  {
    // Flags are added, not assigned, so edge, shadow and antialias can be chained on one shape in
    // any order.
    style.form_flags |= FORM_EDGE;
    style.tail.draw.border_size = size;
    style.tail.draw.border_color = 0x40123456;
    name += "/edge" + std::to_string(size);
    return *this;
  }
  Shape& shadow(int size, int dir)
  {
    style.form_flags |= FORM_SHADOW;
    style.tail.draw.shadow_size = size;
    style.tail.draw.shadow_dir = dir;
    style.tail.draw.shadow_color = 0x80000000;
    name += "/shadow" + std::to_string(dir);
    return *this;
  }
  Shape& outline_only(int line_width)
  {
    style.fill_type = FILLNONE;
    style.tail.draw.line_width = line_width;
    name += "/none" + std::to_string(line_width);
    return *this;
  }
  Shape& antialias()
  {
    style.form_flags |= FORM_ANTIALIAS;
    name += "/aa";
    return *this;
  }
  Shape& at(int x, int y)
  {
    // Leaves the name alone: the same shape at two places carries one name.
    rec.x = x, rec.y = y;
    return *this;
  }
};

inline Shape ellipse(int rx, int ry)
{
  // The size is the centre pixel plus a radius on each side, so a radius of 5 gives 11. Equal
  // radii select the circle kind.
  Shape s("ellipse" + std::to_string(rx) + "x" + std::to_string(ry), rx == ry ? OBJ_CIRCLE : OBJ_ELLIPSE, 2 * rx + 1,
          2 * ry + 1);
  s.rec.radius_x = rx, s.rec.radius_y = ry;
  return s;
}

inline Shape arc(int rx, int ry, int start, int end, int clockwise)
{
  // Starts from the ellipse for its size and radii, then replaces kind and name; the radii no
  // longer show in the name, as in "arc0-90cw".
  Shape s = ellipse(rx, ry);
  s.rec.kind = OBJ_ARC;
  s.rec.angle_start = start, s.rec.angle_end = end, s.rec.clockwise = clockwise;
  s.name = "arc" + std::to_string(start) + "-" + std::to_string(end) + (clockwise ? "cw" : "ccw");
  return s;
}

inline Shape box(int w, int h, int a = 0, int b = 0, int c = 0, int d = 0)
{
  Shape s("box" + std::to_string(w) + "x" + std::to_string(h), OBJ_BOX, w, h);
  s.rec.corners[0] = a, s.rec.corners[1] = b, s.rec.corners[2] = c, s.rec.corners[3] = d;
  if (a || b || c || d) s.name += "r" + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d);
  return s;
}

// Vertices as a polygon command reads them: closed, moved to the origin,
// sized by the rounded bounding box.
inline Shape polygon(const std::string& name, std::vector<double> xy)
{
  std::vector<ShapePoint> p;
  // Reads x, y pairs; an odd number at the end is dropped. At least one pair is required, because
  // the next line looks at the first and last point.
  for (size_t i = 0; i + 1 < xy.size(); i += 2) p.push_back({xy[i], xy[i + 1]});
  if (p.back().x != p.front().x || p.back().y != p.front().y) p.push_back(p.front());
  double lo_x = p[0].x, lo_y = p[0].y;
  for (const ShapePoint& q : p) lo_x = std::min(lo_x, q.x), lo_y = std::min(lo_y, q.y);
  long hi_x = 0, hi_y = 0;
  for (ShapePoint& q : p) {
    q.x -= lo_x, q.y -= lo_y;
    // After the shift the smallest coordinate is 0, so 0 is a valid start for the maxima. Points
    // (2.5, 1), (6.2, 1), (2.5, 4) become (0, 0), (3.7, 0), (0, 3), and the size is 5 by 4: the
    // rounded maxima 4 and 3, plus one.
    hi_x = std::max(hi_x, std::lround(q.x)), hi_y = std::max(hi_y, std::lround(q.y));
  }
  Shape s("polygon-" + name, OBJ_POLYGON, int(hi_x) + 1, int(hi_y) + 1);
  s.vertices = p;
  return s;
}

inline std::string real(double v)
{
  char b[40];
  // Seventeen significant digits bring a double back exactly when read, so the model computes on
  // the same values as the code under test.
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// One input line of the model.
inline std::string model_line(Shape& s)
{
  // Placing first refreshes the record's pointers and vertex count, which is why the shape is not
  // const.
  const ShapeRecord& r = *s.place();
  const DrawStyleTail& d = s.style.tail.draw;
  std::ostringstream o;
  o << s.name << ' ' << r.kind << ' ' << r.width << ' ' << r.height << ' ' << r.radius_x << ' ' << r.radius_y << ' '
    << r.angle_start << ' ' << r.angle_end << ' ' << r.clockwise;
  for (int c : r.corners) o << ' ' << c;
  for (double m : s.transform.matrix) o << ' ' << real(m);
  // The order of the fields is the contract with the script. The vertex count comes last before
  // the coordinates, so a reader knows how many pairs follow.
  o << ' ' << real(s.transform.anchorx) << ' ' << real(s.transform.anchory) << ' ' << s.style.fill_type << ' '
    << s.style.form_flags << ' ' << d.border_size << ' ' << d.border_color << ' ' << d.shadow_size << ' '
    << d.shadow_dir << ' ' << d.shadow_color << ' ' << d.line_width << ' ' << r.x << ' ' << r.y << ' '
    << r.line_based << ' ' << s.vertices.size();
  for (const ShapePoint& p : s.vertices) o << ' ' << real(p.x) << ' ' << real(p.y);
  return o.str();
}

// The model's text of each case, from one run of it with the arguments
// (none: the geometry of one shape line each).
inline std::map<std::string, std::string> model_texts(const std::string& input, const std::string& mode = "")
{
  // A writable array, since mkdtemp puts the folder's real name over the X characters.
  char dir[] = "/tmp/pm_shape_model_XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  pm_test::spit(std::string(dir) + "/in.txt", input);
  pm_test::RunResult r = pm_test::run_in(
      dir, "/usr/bin/python3 " + pm_test::quote(std::string(PM_SOURCE_DIR) + "/tests/layers/shape_model.py") +
               (mode.empty() ? "" : " " + mode) + " in.txt");
  // Setting PM_KEEP_MODEL to anything, even an empty value, keeps the folder for inspection. The
  // output is already held in r, so removing the folder loses nothing needed below.
  if (!std::getenv("PM_KEEP_MODEL")) std::filesystem::remove_all(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> texts;
  std::string name;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // A "case " line switches the key and is itself stored as the first line of that text.
    // Repeated names append to one entry, so names within a run should differ.
    if (line.rfind("case ", 0) == 0) name = line.substr(5);
    texts[name] += line + "\n";
  }
  return texts;
}


}  // namespace pm_shapes
