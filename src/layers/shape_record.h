// The record every drawn shape is described by, and its point types. A
// draw command (or the layer system re-rendering a shape layer) fills a
// zeroed ShapeRecord with what the script asked for; the geometry pass
// (shape_geometry.h) fills in the sizes and offsets; the coverage pass
// turns it into pixels.
//
// The matrix of the shape's TransformRecord is {m0, m1, m2, m3}: a vector
// (u, v) maps to (u·m0 + v·m2, u·m1 + v·m3), the identity is (1, 0, 0, 1),
// as make_scale_rotate_matrix fills it. Anchors are fractions 0..1 of the
// shape's own size.
#pragma once

#include <cstdint>

struct FillStyle;
struct TransformRecord;
struct ObjectAttributes;
struct pmLayer;
struct LayerState;

// An outline point before rounding: whole numbers except for polygons read
// from the script.
struct ShapePoint {
  double x, y;
};
// An outline point after rounding, as the polygon rasteriser takes it.
struct PixelPoint {
  int32_t x, y;
};

// Every outline fits: curves have at most 73 points per full turn plus the
// bounding-box, centre and closing points; polygons at most 999 vertices
// plus the closing one.
constexpr int SHAPE_POINT_CAPACITY = 1001;
constexpr int SHAPE_MAX_VERTICES = 1000;

struct ShapeRecord {
  int32_t kind;         // ObjectType: OBJ_BOX, OBJ_CIRCLE, OBJ_ELLIPSE, OBJ_LINE, OBJ_POLYGON, OBJ_ARC
  uint32_t line_based;  // 1: coverage from the point lists; 0: vector engine or plain-box fills
  int32_t x, y;         // requested position
  int32_t border_x, border_y;  // the position moved by the border offset and the left and top shadow margins
  int32_t draw_x, draw_y;      // top-left of the bitmap on the output
  int32_t shape_off_x, shape_off_y;      // the shape's own coverage inside the bitmap
  int32_t outline_min_x, outline_min_y;  // with a border: the minimum of the (turned) shape outline
  int32_t width, height;      // the shape itself (circles: 2·radius + 1; polygons: bounding box)
  int32_t shape_w, shape_h;   // the shape's coverage
  int32_t border_w, border_h; // the border's coverage
  int32_t total_w, total_h;   // the bitmap holding shape, border and shadow
  int32_t radius_x, radius_y;
  int32_t angle_start, angle_end;  // degrees; 0 and 360 for full ellipses
  int32_t corners[4];  // percentages: a top-left, b bottom-left, c bottom-right, d top-right
  ShapePoint* vertices;  // polygons, moved to the origin
  int32_t vertex_count;  // closing point included
  int32_t fill_type;
  uint32_t has_border;
  uint32_t border_transp;
  int32_t border_size;  // 0 without border
  uint32_t has_shadow;
  uint32_t shadow_transp;
  int32_t shadow_size;  // 0 without shadow
  int32_t shadow_dir;   // 0..7
  uint32_t color;       // 0xTTRRGGBB
  uint32_t border_rgb, shadow_rgb;
  uint32_t antialias;
  uint32_t clockwise;  // arcs: runs clockwise from start to end; 1 for circles and ellipses
  FillStyle* style;    // the shape's private copy of the draw style
  TransformRecord* transform;  // NULL: identity, anchor (0, 0)
  ObjectAttributes* attributes;
  pmLayer* layer;  // the layer and its state when re-rendering a layer's content
  LayerState* layer_state;
  uint32_t layer_ref;  // the position of the layer a shape replaces or re-renders
  // The picture goes to a layer (new, replaced or re-rendered): it is never
  // drawn straight into the output.
  uint32_t for_layer;
};
