// The inbuilt vector engine's draw call against FT_Outline_Get_Bitmap of
// the prebuilt outline and cairo on the same geometry (bench/vector/README.md).
// Prints the median times of RUNS runs and the ratios.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "bench_clock.h"
#include "text/fonts/builtin_faces.h"
#include "text/fonts/freetype_library.h"
#include "vector/inbuilt/inbuilt_engine.h"
#include "vector/inbuilt/outline_builder.h"
#include "vector/vector_path.h"

namespace {

// One geometry, measured three ways. The recorded path feeds both the engine's draw call and
// prebuilt(), whose outline goes to FreeType and, for filled cases, to cairo. A stroked case has
// fill 0 and repeats its points in polyline, because cairo strokes the line itself.
struct Case {
  const char* name;
  VectorPath path;
  int fill;
  int32_t width;
  std::vector<double> polyline;  // x, y pairs for cairo's stroke
};

// Spreads the values over the argument slots in the order of the opcode's kinds string: 'd' takes
// the next double, 'i' the next integer, 'p' the font and 's' the text. The caller must pass a
// double for each 'd', as that list is not checked for its end; missing integers become 0.
void append(Case& c, int opcode, std::initializer_list<double> d, std::initializer_list<int32_t> i = {},
            const char* text = nullptr, void* font = nullptr)
{
  PathArg a[8] = {};
  const char* kinds = vec_record_kinds(opcode);
  auto di = d.begin();
  auto ii = i.begin();
  for (int k = 0; kinds && kinds[k]; k++) {
    if (kinds[k] == 'd') a[k].d = *di++;
    if (kinds[k] == 'i') a[k].i = ii != i.end() ? *ii++ : 0;
    if (kinds[k] == 'p') a[k].p = font;
    if (kinds[k] == 's') a[k].s = text;
  }
  if (vec_path_append(&c.path, opcode, a)) std::exit(1);
}

// The outline the draw call makes, at the origin, as FreeType alone would
// be handed it; its size.
void prebuilt(const Case& c, const PathStyleParams& style, VecOutline* o, int* w, int* h)
{
  if (!vec_build_outline(VEC_BUILD_OUTLINE, c.path.buffer, &style, c.width, 0, 0, c.fill, nullptr, nullptr, o)) {
    std::fprintf(stderr, "%s: no outline\n", c.name);
    std::exit(1);
  }
  // The box is in 1/64 pixel. Adding 63 before the shift rounds a part pixel up, and one more
  // pixel is added: a width of 51200 units gives 800 + 1 = 801.
  const FT_BBox b = o->bbox();
  o->translate(-b.xMin, -b.yMin);
  *w = int((b.xMax - b.xMin + 63) >> 6) + 1, *h = int((b.yMax - b.yMin + 63) >> 6) + 1;
}

// The fill outline's contours as a cairo path.
void cairo_path_of(cairo_t* cr, const FT_Outline* o)
{
  // Shift and delta stay 0, so the callbacks get plain 1/64 pixel coordinates and divide by 64.
  // Each returns 0, since any other value would stop the walk.
  FT_Outline_Funcs f{};
  f.move_to = [](const FT_Vector* to, void* u) {
    cairo_move_to(static_cast<cairo_t*>(u), to->x / 64.0, to->y / 64.0);
    return 0;
  };
  f.line_to = [](const FT_Vector* to, void* u) {
    cairo_line_to(static_cast<cairo_t*>(u), to->x / 64.0, to->y / 64.0);
    return 0;
  };
  // cairo has no quadratic curve, so this one is raised to a cubic: each new control point lies
  // two thirds of the way from an end to the old one. With x running from 0 over 3 to 6, they fall
  // at 2 and 4.
  f.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
    auto* cr = static_cast<cairo_t*>(u);
    double x0, y0;
    // FreeType passes only the control and end points; the curve's start is wherever the path
    // stands now.
    cairo_get_current_point(cr, &x0, &y0);
    const double cx = c->x / 64.0, cy = c->y / 64.0, x = to->x / 64.0, y = to->y / 64.0;
    cairo_curve_to(cr, x0 + 2 * (cx - x0) / 3, y0 + 2 * (cy - y0) / 3, x + 2 * (cx - x) / 3, y + 2 * (cy - y) / 3, x,
                   y);
    return 0;
  };
  f.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* u) {
    cairo_curve_to(static_cast<cairo_t*>(u), a->x / 64.0, a->y / 64.0, b->x / 64.0, b->y / 64.0, to->x / 64.0,
                   to->y / 64.0);
    return 0;
  };
  FT_Outline_Decompose(const_cast<FT_Outline*>(o), &f, cr);
  // This closes the last contour; cairo_fill closes the earlier ones implicitly.
  cairo_close_path(cr);
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  if (freetype_init() != ERR_NONE) return 1;
  const BuiltinFace* sans = builtin_face(BUILTIN_FACE_SANS);
  void* face = vec_inbuilt_open_font(sans->data, int(sans->size));
  if (!face) return 1;

  // The elements start zeroed, so a case that sets no fill is stroked and a filled one keeps width
  // 0.
  std::vector<Case> cases(4);
  cases[0].name = "disc r 400, filled";
  append(cases[0], PATHCMD_ARC, {400, 400, 400, 400, 0, 360}, {1});
  append(cases[0], PATHCMD_CLOSE, {});
  cases[0].fill = 1;
  cases[1].name = "box 1600 x 900, corners 20 %";
  append(cases[1], PATHCMD_BOX, {0, 0, 1600, 900}, {20, 20, 20, 20});
  cases[1].fill = 1;
  cases[2].name = "2000-segment polyline, stroked 3";
  append(cases[2], PATHCMD_MOVE, {5, 300}, {0});
  cases[2].polyline = {5, 300};
  for (int i = 1; i <= 2000; i++) {
    // The 7 pixel zigzag on top of the sine keeps neighbouring segments from running straight on.
    // For i = 1 the point is about (5.9, 319.5).
    const double x = 5 + i * 0.9, y = 300 + 250 * std::sin(i * 0.05) + (i % 2 ? 7 : -7);
    append(cases[2], PATHCMD_LINE, {x, y}, {0});
    cases[2].polyline.push_back(x), cases[2].polyline.push_back(y);
  }
  cases[2].width = 3;
  cases[3].name = "72 px text line, filled";
  append(cases[3], PATHCMD_MOVE, {0, 70}, {0});
  append(cases[3], PATHCMD_TEXT, {}, {72}, "The quick brown fox jumps over the lazy dog", face);
  cases[3].fill = 1;

  PathStyleParams style{};
  style.antialias = 1;
  style.miterlimit = 10;
  static const double identity[4] = {1, 0, 0, 1};
  std::printf("median of %d runs, ms: ours / FreeType's rasteriser of the prebuilt outline; cairo A8\n", runs);
  for (Case& c : cases) {
    VecOutline o;
    int w, h;
    prebuilt(c, style, &o, &w, &h);
    // Both buffers start at zero and have the same size and row length, so the coverage can be
    // compared byte by byte below.
    std::vector<uint8_t> ours(size_t(w) * size_t(h)), theirs(size_t(w) * size_t(h));
    DrawPathRequest r{};
    r.stream = c.path.buffer, r.style = &style, r.fill = c.fill, r.strokewidth = c.width, r.matrix = identity;
    r.buffer = ours.data(), r.bytesperrow = w, r.width = w, r.height = h;
    FT_Bitmap target{};
    // With a negative pitch FreeType puts the row of y = 0 first in the buffer, so y grows with
    // the address.
    target.rows = unsigned(h), target.width = unsigned(w), target.pitch = -w, target.buffer = theirs.data();
    target.num_grays = 256, target.pixel_mode = FT_PIXEL_MODE_GRAY;
    const bench::Medians m = bench::run_alternately(
        runs, [&] { vec_inbuilt_draw_path(&r); },
        [&] { FT_Outline_Get_Bitmap(freetype_library(), &o.outline, &target); });
    // A difference is reported but does not stop the run.
    if (std::memcmp(ours.data(), theirs.data(), ours.size()) != 0) std::printf("  (%s: the coverage differs)\n", c.name);

    // cairo on the same geometry: the fill outline filled, the polyline stroked.
    VecOutline flat;
    const bool stroke = !c.fill;
    if (!stroke) {
      // The second size is dropped; the surface uses w and h from the first build.
      int fw, fh;
      prebuilt(c, style, &flat, &fw, &fh);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    // The lambda is called on the spot and returns one time per run. Creating the context and
    // building the path are part of each time, the surface is not.
    const double cairo_ms = bench::median([&] {
      std::vector<double> t;
      for (int i = 0; i < runs; i++)
        t.push_back(bench::time_ms([&] {
          cairo_t* cr = cairo_create(surface);
          if (stroke) {
            // The start point (5, 300) moves to (1.5, 265.5), which leaves half the stroke's width
            // of 3 to its left.
            cairo_translate(cr, 1.5 - 5, 1.5 - 300 + 264);
            cairo_move_to(cr, c.polyline[0], c.polyline[1]);
            for (size_t k = 2; k < c.polyline.size(); k += 2) cairo_line_to(cr, c.polyline[k], c.polyline[k + 1]);
            cairo_set_line_width(cr, c.width);
            cairo_stroke(cr);
          } else {
            cairo_path_of(cr, &flat.outline);
            cairo_fill(cr);
          }
          cairo_destroy(cr);
        }));
      return t;
    }());
    cairo_surface_destroy(surface);
    std::printf("  %-34s %4d x %-4d ours %7.3f  FreeType %7.3f  ratio %.2f%s  cairo %7.3f\n", c.name, w, h, m.ours,
                m.reference, m.ours / m.reference, c.fill ? " (target 1.5)" : "", cairo_ms);
    mem_free(c.path.buffer);
  }
  // The text case's path was recorded with this face, so it is closed after the last case has been
  // drawn.
  vec_inbuilt_close_font(face);
  freetype_done();
  return 0;
}
