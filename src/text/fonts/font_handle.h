// The records every piece of text is drawn and measured through: an opened
// font (FontHandle) of one of four kinds, the measure of a run of text, and
// the script's FONT object. The engines behind the kinds fill the handle;
// the front end (font_front_end.h) owns the cache that shares handles.
#pragma once

#include <cstdint>

#include "core/objects/object_registry.h"

struct BitmapHandle;

enum FontKind : int32_t {
  FONTKIND_BITMAP = 1,         // a ".font" file with its size files, or the built-in "topaz" 8
  FONTKIND_COLOUR_BITMAP = 2,  // a size file whose style has the colour-font bit
  FONTKIND_NATIVE = 3,         // a font of the system
  FONTKIND_TRUETYPE = 4,       // an outline face through the TrueType engine
};

// The engine a script asks for (FONTENGINE_NATIVE covers the bitmap fonts too).
constexpr int FONTENGINE_NATIVE = 0;
constexpr int FONTENGINE_INBUILT = 4;

// The colour argument of font_render that selects mask mode.
constexpr uint32_t FONT_MASK_MODE = 0xFFFFFFFFu;

// The longest font name a handle or cache entry holds (without terminator).
constexpr int FONT_NAME_MAX = 1023;

// A vector-engine font made from a font (one node of FontHandle::vector_fonts).
struct VectorFontEntry {
  VectorFontEntry* next;
  void* engine;  // the vector engine that made it
  void* font;    // the engine's vector font
};

// One opened font, allocated zeroed. Handles live in the font cache (the
// built-in font is the front end's own) until shutdown.
struct FontHandle {
  char name[FONT_NAME_MAX + 1];            // as opened (ATTRFONTNAME)
  char requested_name[FONT_NAME_MAX + 1];  // the name the cache holds it under
  int32_t size;                            // as asked for (ATTRFONTSIZE)
  int32_t height;                          // line height in pixels, after scaling
  int32_t baseline;                        // rows from the top of a line to its baseline, after scaling
  int32_t unscaled_height;
  int32_t unscaled_baseline;
  int32_t kind;       // FontKind
  int32_t scalable;   // kinds 3 and 4
  int32_t antialias;  // can be drawn anti-aliased
  int32_t usepoints;  // the size is in points (kinds 3 and 4)
  double scale_x, scale_y;
  void* engine_data;  // BitmapFontData (kinds 1, 2), the native record (3), TrueTypeFont (4)
  BitmapHandle* colour_bitmap;  // kind 2: the glyph strip in display format
  BitmapHandle* colour_mask;    // kind 2: its 1-bit mask
  uint32_t* pending_pixels;     // kind 2 while preloading: the strip as 0xRRGGBB, not converted yet
  int32_t pending_width, pending_height;
  VectorFontEntry* vector_fonts;
};

// The measure of one run of text: x from the run's start, y relative to the
// baseline, the ink box inclusive. The style margins say how far shadow and
// edge reach beyond the ink box (top and left zero or negative).
struct RunExtent {
  int32_t advance;
  int32_t height;
  int32_t left, top, right, bottom;
  int32_t box_width;  // the larger of advance and right + 1
  int32_t margin_top, margin_bottom, margin_left, margin_right;
};

// The rectangle that bounds painting in colour mode.
struct FontClip {
  int32_t x, y, width, height;
};

// The FONT object OpenFont makes: it names a cached handle, which it does
// not own.
struct FontObject {
  ObjectHeader header;  // OBJ_FONT; next links the FONT list
  FontHandle* font;
};
