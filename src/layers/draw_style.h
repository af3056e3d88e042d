// The draw style: the one FillStyle every shape of the "draw" library takes
// its look from (fill, outline width, anti-aliasing, drop shadow and
// border), its six commands, its limits, the margins a shadow adds, and the
// move of the form style into layer attributes when a shape becomes a
// layer. Each shape works on a private copy.
#pragma once

#include <cstdint>

#include "display/records.h"

struct VmState;
struct ObjectAttributes;

// Form-style bits of the draw style (the values of the text style bits).
enum FormStyleBits : uint32_t { FORM_NORMAL = 1, FORM_ANTIALIAS = 16, FORM_SHADOW = 32, FORM_EDGE = 64 };

constexpr int32_t DRAW_EDGE_MIN = 1, DRAW_EDGE_MAX = 64;  // shadow and border sizes
constexpr int32_t DRAW_SHADOW_DIR_DEFAULT = 3;             // south-east

// The library's own style; draw_style_reset puts back the defaults.
FillStyle* draw_style_get();
void draw_style_reset();
void draw_style_defaults(FillStyle* style);

// Line width at least 1; shadow and border sizes 1..64; a shadow direction
// outside 0..7 becomes 3 and a fill type outside 0..3 FILLNONE.
void fill_style_validate(FillStyle* style);
// True when fill_style_validate would leave the style as it is.
bool fill_style_valid(const FillStyle* style);

// How far a shadow of size in direction dir (0 north .. 7 north-west,
// clockwise) reaches past the shape on each side. A direction outside 0..7
// counts as south-east.
struct ShadowMargins {
  int32_t left, top, right, bottom;
};
ShadowMargins shadow_margins(int32_t size, int32_t dir);
// Adds size to the width unless the shadow points north or south, and to
// the height unless it points east or west.
void shadow_dir_offset(int32_t dir, int32_t size, int64_t* width, int64_t* height);

// For a shape that becomes a new layer: the copy's border (EDGE), shadow,
// thick outline (FILLNONE wider than 1: a border of the colour, half the
// width) and the colour's transparency byte move into the attributes,
// each marking them changed.
void style_bits_to_attrs(FillStyle* style, ObjectAttributes* attributes, uint32_t* color);

int cmd_set_form_style(VmState* s);
int cmd_get_form_style(VmState* s);
int cmd_set_fill_style(VmState* s);
int cmd_get_fill_style(VmState* s);
int cmd_set_line_width(VmState* s);
int cmd_get_line_width(VmState* s);
