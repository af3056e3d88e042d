// The shape geometry pass on whatever a script or a stored layer could
// hand it: kinds, sizes, radii, angles, corners, vertex lists, styles,
// positions and matrices (NaN, infinities, huge values), with or without a
// vector engine that measures anything. Every pass ends in a code; a
// successful one has every size within the bitmap ceiling and every
// coverage inside its bitmap.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "layers/draw_style.h"
#include "layers/shape_geometry.h"
#include "layers/shape_vector.h"
#include "pixel/formats/image_memory.h"
#include "fuzz_bytes.h"

namespace {

struct Input : fuzz::Bytes {
  // Mostly small numbers, sometimes any 32 bits.
  int32_t size() {
    // Picks 0 to 199 fold into 0 to 89, so 95 gives 5; from 200 up the next four bytes are used
    // raw, negatives included.
    const uint8_t pick = take<uint8_t>();
    return pick < 200 ? pick % 90 : take<int32_t>();
  }
  double real() {
    static const double kSpecial[] = {0, 1, -1, 0.5, 1e300, -1e300, 3e9, 1e-300,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN()};
    // Three bands: below 128 a multiple of 1/16 from -4 to 3.9375 (80 gives 1.0), 128 to 138 an
    // entry of kSpecial, above that a raw double. The 11 is the length of kSpecial and must change
    // with it.
    const uint8_t pick = take<uint8_t>();
    if (pick < 128) return (pick - 64) / 16.0;
    if (pick < 128 + 11) return kSpecial[pick - 128];
    return take<double>();
  }
};

// The engine callback gets only the render record, so it reaches the input through this pointer.
Input* g_engine_bytes;
// Reports sizes drawn from the same byte stream, so negative and huge extents reach the geometry
// pass too.
void wild_engine(VecShapeRender* r) {
  r->out_width = g_engine_bytes->size();
  r->out_height = g_engine_bytes->size();
}
const ShapeVectorEngine kWildEngine = {wild_engine};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{{data, size}};
  static const int kKinds[] = {OBJ_BOX, OBJ_CIRCLE, OBJ_ELLIPSE, OBJ_ARC, OBJ_POLYGON, OBJ_LINE, 0};
  // Bit 0 random matrix, bit 1 line_based, bit 2 clockwise, bit 3 corners, bit 4 no transform, bit
  // 5 the wild engine.
  const uint8_t flags = in.take<uint8_t>();
  FillStyle style;
  draw_style_defaults(&style);
  style.fill_type = in.take<uint8_t>() % 5;
  style.form_flags = in.take<uint8_t>();
  DrawStyleTail& d = style.tail.draw;
  d.border_size = in.size();
  d.shadow_size = in.size();
  d.shadow_dir = in.take<int8_t>();
  d.border_color = in.take<uint32_t>();
  d.shadow_color = in.take<uint32_t>();
  d.line_width = in.size();
  TransformRecord t{};
  for (double& m : t.matrix) m = (flags & 1) ? in.real() : 0;
  // With bit 0 clear, the zeroed matrix becomes the identity.
  if (!(flags & 1)) t.matrix[0] = t.matrix[3] = 1;
  t.anchorx = in.real();
  t.anchory = in.real();

  ShapeRecord s{};
  // The modulus is the length of kKinds.
  s.kind = kKinds[in.take<uint8_t>() % 7];
  s.line_based = (flags >> 1) & 1;
  s.width = in.size();
  s.height = in.size();
  s.radius_x = in.size();
  s.radius_y = in.size();
  s.angle_start = in.take<int32_t>();
  s.angle_end = in.take<int32_t>();
  s.clockwise = (flags >> 2) & 1;
  for (int32_t& c : s.corners) c = (flags & 8) ? in.take<int32_t>() : 0;
  s.x = in.take<int32_t>();
  s.y = in.take<int32_t>();
  s.style = &style;
  s.transform = (flags & 16) ? nullptr : &t;
  // The count runs from 0 to SHAPE_MAX_VERTICES + 1, so one value lies just over the limit.
  std::vector<ShapePoint> vertices(in.take<uint16_t>() % (SHAPE_MAX_VERTICES + 2));
  for (ShapePoint& v : vertices) v = ShapePoint{in.real(), in.real()};
  s.vertices = vertices.data();
  s.vertex_count = static_cast<int32_t>(vertices.size());

  // Set before the pass runs, since wild_engine dereferences it.
  g_engine_bytes = &in;
  shape_vector_install((flags & 32) ? &kWildEngine : nullptr);
  ShapeScratchLease lease;
  ShapeGeometry g;
  ErrorCode code = shape_geometry(&s, lease.get(), &g);
  if (code == ERR_NONE) {
    check(s.total_w >= 1 && s.total_h >= 1 && image_argb_fits(s.total_w, s.total_h));
    const ShadowMargins m = shadow_margins(s.shadow_size, s.shadow_dir);
    // The sum is made in 64 bits, so a large offset plus a large size cannot overflow and slip
    // past the comparison.
    check(s.shape_off_x >= 0 && int64_t(s.shape_off_x) + s.shape_w <= s.total_w);
    check(s.shape_off_y >= 0 && int64_t(s.shape_off_y) + s.shape_h <= s.total_h);
    check(int64_t(m.left) + s.border_w <= s.total_w && int64_t(m.top) + s.border_h <= s.total_h);
    check(g.outline_count >= 0 && g.outline_count <= SHAPE_POINT_CAPACITY);
    check(g.border_count >= 0 && g.border_count <= SHAPE_POINT_CAPACITY);
    // Works on the records the first pass filled; its result replaces code, so the final check
    // covers both passes.
    code = shape_pen_layout(&s, &g);
    if (code == ERR_NONE) check(image_argb_fits(s.total_w, s.total_h));
  }
  check(code == ERR_NONE || code == ERR_BITMAP || code == ERR_WRONGUSAGE);
  // The pointer behind wild_engine refers to the local input, so the engine must not stay
  // installed after this call returns.
  shape_vector_install(nullptr);
  return 0;
}
