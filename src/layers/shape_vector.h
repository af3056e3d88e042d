// The seam to the vector engine's shape coverage: smooth (anti-aliased)
// rounded boxes, circles, ellipses and arcs are measured and rendered by
// the vector floor, which installs its renderer at start-up. Until one is
// installed every curved shape takes the point path (shape_line_based).
#pragma once

#include <cstdint>

struct TransformRecord;

// One measuring or rendering call (vec_render_shape). The engine builds
// the shape's outline, moves its bounding box to the origin (for an arc of
// less than a full turn, the box of the whole ellipse) and either reports
// the coverage size or renders 8-bit coverage (0..255) into the target.
struct VecShapeRender {
  uint8_t* target;          // alpha pixels; NULL to measure
  int32_t target_row_bytes;
  int32_t kind;             // OBJ_BOX, OBJ_CIRCLE, OBJ_ELLIPSE or OBJ_ARC
  int32_t radius_x, radius_y;
  int32_t angle_start, angle_end;
  int32_t width, height;
  int32_t clockwise;
  int32_t out_width, out_height;  // measuring: written by the engine; rendering: the target's size
  int32_t border_size;            // 0 for the shape itself
  const TransformRecord* transform;
  const int32_t* corners;  // 4 percentages
  int32_t filled;          // the fill type is not FILLNONE
  int32_t line_width;
};

struct ShapeVectorEngine {
  void (*render_shape)(VecShapeRender* request);  // no error result
};

inline const ShapeVectorEngine*& shape_vector_slot()
{
  static const ShapeVectorEngine* engine = nullptr;
  return engine;
}
// NULL removes the engine.
inline void shape_vector_install(const ShapeVectorEngine* engine) { shape_vector_slot() = engine; }
inline const ShapeVectorEngine* shape_vector_engine() { return shape_vector_slot(); }
