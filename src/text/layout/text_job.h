// The records of one text draw: the job a caller fills (and a text layer or
// text object keeps for its redraws), the runs of one style the layout cuts
// it into, and the bitmaps the draw makes. text_draw itself is in
// text_draw.h; the steps between have headers of their own.
#pragma once

#include <cstdint>

#include "text/fonts/font_handle.h"
#include "text/text_style.h"

struct BitmapHandle;

constexpr int TEXT_TAB_STOPS = 32;
// The longest word-wrap table a script may hand TextOut.
constexpr int TEXT_WRAP_TABLE_MAX = 32767;

// text_draw flags (the layer system's and the text objects').
enum TextDrawFlags : int {
  TEXTDRAW_REDRAW = 0x08,        // redraw of an existing layer: the cursor stays, no new layer effects
  TEXTDRAW_BITMAP_ONLY = 0x10,   // render into bitmaps; the transform goes to the bitmaps, nothing is drawn
  TEXTDRAW_NO_BOUNDS = 0x20,     // with 0x10: do not tell the layer its new bounds
  TEXTDRAW_SCALE_CURSOR = 0x40,  // a transform scales the cursor position too
};

// One piece of text to draw. The text stays the caller's; so do tables it
// hands in. Tables the layout records are the job's once a bitmap-only draw
// keeps them (text_job_free_tables).
struct TextJob {
  int32_t x, y;      // TextOut's position (SpecialPosition values allowed)
  TextStyle style;   // the colour's top byte is its transparency
  const char* text;  // NUL-terminated
  int32_t alignment;           // LEFT -90000, CENTER -100000, RIGHT -80000, JUSTIFIED -110001
  int32_t cursor_x, cursor_y;  // Print: the text cursor
  int32_t left_margin;         // Print: the left margin
  int32_t wrap;                // Print: the right margin; others: the wrap width (0 none)
  int32_t tabs[TEXT_TAB_STOPS];  // Print: the tab stops, ascending
  int32_t tab_count;
  int32_t* wrap_table;  // 0-based numbers of the words that begin a new line
  int32_t wrap_count;
  int32_t* tab_table;   // per tab character: the stop chosen, or -1 for a new line
  int32_t tab_table_count;
  int32_t encoding;     // ENCODING_ISO8859_1 0 or ENCODING_UTF8 1
};

// A job of the style and text with every other field at its default: LEFT,
// no wrap, no tabs, no tables, the text library's default encoding.
TextJob text_job_make(const TextStyle& style, const char* text);
// Frees the tables a kept layout recorded (mem_free) and clears them.
void text_job_free_tables(TextJob* job);
// A job that owns copies of the text and of both tables (a text layer's or
// a text object's saved text); false without memory, nothing made then.
bool text_job_clone(const TextJob& from, TextJob* to);
// Frees what a clone owns: the text and both tables.
void text_job_release(TextJob* job);
// A Print job moved by dx, dy: its cursor, margins and tab stops.
void text_job_shift(TextJob* job, int64_t dx, int64_t dy);
// Locate's rule for a text cursor: a coordinate near a place constant
// (CENTER, LEFT or RIGHT across, CENTER, TOP or BOTTOM down) names no pixel.
bool text_cursor_is_constant(int x, int y);

// One piece of text of one style on one line, in text order.
struct TextRun {
  const char* text;  // into the layout's cleaned text
  int32_t length;    // bytes
  int64_t x;         // from the line's start
  int64_t y;         // top of its line, a multiple of the font height
  int32_t word_start;  // the run begins a word after a blank
  RunExtent extent;    // with the style margins
  TextStyle style;
};

// What layout and rendering make: the planes (a 1-bit mask or an alpha
// plane beside the colour bitmap) and where they start relative to the
// text's origin.
struct TextBitmaps {
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
  int32_t left_offset;  // the smallest x reached, zero or negative
  int32_t top_offset;   // the smallest style top margin, zero or negative
  int32_t width, height;
  int32_t first_line_offset;
};

// The planes handed to a text object by a TEXTOBJECT draw; the caller owns them.
struct TextObjectBitmaps {
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
  int32_t width, height;
  int32_t left_offset, top_offset;
};
