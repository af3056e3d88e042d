// The current text style of the "text" library (one process-wide record,
// copied into every text job, text object and text layer) and the library's
// default encoding.
#pragma once

#include <cstdint>

#include "core/events/draw_attrs.h"  // SHDWSOUTHEAST

struct FontHandle;

enum TextStyleFlags : int32_t {
  TEXTSTYLE_NORMAL = 1,
  TEXTSTYLE_BOLD = 2,
  TEXTSTYLE_ITALIC = 4,
  TEXTSTYLE_UNDERLINED = 8,
  TEXTSTYLE_ANTIALIAS = 16,
  TEXTSTYLE_SHADOW = 32,
  TEXTSTYLE_EDGE = 64,
};

struct TextStyle {
  int32_t flags;              // TextStyleFlags
  uint32_t colour;            // 0xRRGGBB; a non-zero top byte is a transparency
  uint32_t shadow_colour;
  uint32_t edge_colour;
  int32_t shadow_size;        // 1 to 64
  int32_t shadow_direction;   // 0 to 7
  int32_t edge_size;          // 1 to 64
  FontHandle* font;           // the built-in font once the library is initialised
};

// The style a freshly opened library starts with (no font yet).
constexpr TextStyle kTextStyleDefaults{TEXTSTYLE_NORMAL, 0xFFFFFF, 0x000000, 0x0093DD, 4, SHDWSOUTHEAST, 2, nullptr};

TextStyle* text_current_style();
FontHandle* text_current_font();
// Sizes below 1 become 1, above 64 become 64; a direction outside 0 to 7 becomes 3.
void text_style_clamp(TextStyle* style);
// What a text layer makes of a style's effects, taken out of the style:
// EDGE and SHADOW switch border and shadow on with the style's colours and
// sizes, the colour's transparency byte becomes *transparency; a style left
// without bits is NORMAL.
void text_style_take_effects(TextStyle* style, ShadowAttrs* shadow, BorderAttrs* border, int32_t* transparency);

// The encoding of every text command without an encoding argument:
// ENCODING_ISO8859_1 0 or ENCODING_UTF8 1.
int text_default_encoding();
void text_set_default_encoding(int encoding);
