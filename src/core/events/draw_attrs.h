// The standard drawing options every drawing and showing command accepts as
// its last argument: geometry into a TransformRecord, appearance into
// ObjectAttributes. The bitmap helpers that apply them arrive with the pixel
// engine; this reads, checks and defaults the options.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;

struct TransformRecord {
  double matrix[4];  // m00, m01, m10, m11
  double scalex, scaley;
  int32_t width, height;
  double rotate;
  double explicit_matrix[4];
  int32_t matrix_used;
  int32_t smooth;
  int32_t non_uniform;
  double decomposed_x, decomposed_y;
  double anchorx, anchory;
};

constexpr int FILTER_SLOT_COUNT = 21;
constexpr int FILTER_TINT = 16;
// One filter of the chain: its integer and level arguments fill ints in
// order, its real ones reals (tint: ints[0] the colour, ints[1] the level).
struct FilterSlot {
  uint8_t enabled;
  uint8_t priority;  // filters run from priority 255 down, equal ones by slot
  int32_t ints[4];
  float reals[4];
};
constexpr int FILTER_TINT_COLOUR = 0, FILTER_TINT_LEVEL = 1;

enum : int { SHDWSOUTHEAST = 3 };

struct ShadowAttrs {
  int32_t on;
  uint32_t color;
  int32_t size;
  int32_t direction;
  double radius;
  double sigma;
};

struct BorderAttrs {
  int32_t on;
  uint32_t color;
  int32_t size;
};

struct ObjectAttributes {
  char name[256];
  int32_t hidden;
  int32_t insert_position;
  int32_t transparency;
  ShadowAttrs shadow;
  BorderAttrs border;
  FilterSlot filters[FILTER_SLOT_COUNT];
  int32_t changed;
};

enum : int {
  ATTR_INIT = 1,
  ATTR_TABLE_REQUIRED = 2,
  ATTR_NO_SIZE = 4,
  ATTR_NO_ROTATE = 8,
  ATTR_SMOOTH_IF_ROTATED = 0x10,
};

// The defaults (filled once; the graphics library may replace them).
void copy_default_transform(TransformRecord* out);
void copy_default_attrs(ObjectAttributes* out);
void set_default_drawing_attrs(const TransformRecord* transform, const ObjectAttributes* attrs);
void init_object_attrs(TransformRecord* transform, ObjectAttributes* attrs, int width, int height,
                       int smooth, int flags);
ErrorCode read_object_attrs(VmState* s, int index, int source_width, int source_height,
                            int target_width, int target_height, int smooth,
                            TransformRecord* transform, ObjectAttributes* attrs, int flags);
ErrorCode read_shadow_attrs(VmState* s, int index, ShadowAttrs* shadow);
ErrorCode read_border_attrs(VmState* s, int index, int with_edge_names, BorderAttrs* border);
// The scale-and-rotate matrix from the target size or factors and the angle.
void make_scale_rotate_matrix(TransformRecord* t, int source_width, int source_height);
void transformed_size(const TransformRecord* t, int width, int height, int* out_width,
                      int* out_height);

// Seams of the layer system: filter keys, and the layer count of the current picture.
using LayerFilterParser = ErrorCode (*)(VmState* s, int index, FilterSlot* slots);
using LayerCountQuery = int (*)(VmState* s);  // -1 when the picture has no layers
void set_layer_filter_parser(LayerFilterParser parser);
void set_layer_count_query(LayerCountQuery query);
