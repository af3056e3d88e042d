// The engine's own record of a kind-3 font, and the rules it opens fonts by:
// how a name splits into a face and style words, the weight of a style word,
// and how a size becomes the face's em and line metrics. For the engine's
// files and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/fonts/font_handle.h"

// The bytes of a font linked into the applet, kept while a face uses them.
struct NativeFaceBytes {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  NativeFaceBytes() = default;
  NativeFaceBytes(const NativeFaceBytes&) = delete;
  NativeFaceBytes& operator=(const NativeFaceBytes&) = delete;
  ~NativeFaceBytes();
};

// One style of a native font: the face of the family that the system chose
// for it, at its size; plain and anti-aliased drawing share it. A face that
// falls short of the style is emboldened or slanted as it is drawn.
struct NativeStyleFont {
  FT_Face face = nullptr;
  std::shared_ptr<NativeFaceBytes> bytes;  // a linked face's memory
  int32_t ppem = 0;
  int32_t ascent = 0, descent = 0;  // pixels above and below the baseline
  bool embolden = false, oblique = false;
  // The advance of the blank, plain [0] and anti-aliased [1].
  double space_width[2] = {0, 0};
};

// The styles by index: ITALIC adds 1, BOLD 2.
enum : int { NATIVE_REGULAR = 0, NATIVE_ITALIC = 1, NATIVE_BOLD = 2, NATIVE_BOLD_ITALIC = 3 };

struct NativeFont {
  NativeStyleFont styles[4];
  // Coverage of anti-aliased glyphs in 65 levels, and glyphs converted
  // between 1 and 8 bits; grows to twice the largest glyph asked for.
  uint8_t* glyph_buffer = nullptr;
  size_t glyph_buffer_size = 0;
  bool linked = false;  // it added a face of its own, withdrawn when it is freed
  NativeFont() = default;
  NativeFont(const NativeFont&) = delete;
  NativeFont& operator=(const NativeFont&) = delete;
  ~NativeFont();
};

inline NativeFont* native_font_data(const FontHandle* font) { return static_cast<NativeFont*>(font->engine_data); }

// The style of a run's BOLD and ITALIC bits.
int native_style_of(int style_bits);

// A style word's value (text-library weight numbers) as a weight of the
// OpenType scale: 0 100, 40 200, 50 300, 100 500, 180 600, 200 700, 205 800,
// 210 900, any other 400.
int native_weight_of(int style_value);

constexpr int NATIVE_WEIGHT_NORMAL = 400;
constexpr int NATIVE_WEIGHT_BOLD = 700;

// One way to read a font name: a face and its style.
struct NativeFaceTry {
  std::string face;
  int weight;
  bool italic;
  bool operator==(const NativeFaceTry&) const = default;
};
// The ways a name is tried, in order: the whole name at normal weight; with
// a style word last, the words before it in that style; with style words
// last and second to last, the words before both in both styles (the later
// weight word wins). Words are split at blanks and joined with one.
std::vector<NativeFaceTry> native_face_tries(const char* name);

// A face's vertical metrics in font units.
struct NativeFaceMetrics {
  int64_t units_per_em;
  bool has_os2;
  int64_t win_ascent, win_descent;        // OS/2
  int64_t hhea_ascender, hhea_descender;  // the descender negative below the baseline
};
struct NativeSizing {
  int32_t ppem, ascent, descent;
};
// The largest em, in pixels, a font opens at.
constexpr int NATIVE_PPEM_MAX = 4096;
// A size as the system takes it: a positive size is the cell height (ascent
// and descent of OS/2's usWin metrics, else hhea's), a negative one the em;
// with usepoints a size of points at dpi is a negative em height. False for
// size 0, an em of no pixel or above NATIVE_PPEM_MAX, no units per em or no
// vertical metrics.
bool native_font_sizing(int size, int usepoints, int dpi, const NativeFaceMetrics& m, NativeSizing* out);
// The metrics of a face, from its sfnt tables when it has them.
NativeFaceMetrics native_face_metrics(FT_Face face);

// The rounding of glyph positions: to the nearest integer, halves to even.
int native_round(double v);

// A glyph of a style as the system gives it: the ABC widths of its
// untransformed metrics (A the bearing, B the black box, C the rest of the
// advance, in pixels) and its bitmap under the scale (left and top of the
// bitmap from the origin); the bitmap lives in the face's slot until the
// next load. False when it cannot be loaded or rendered.
struct NativeGlyph {
  double a, b, c;
  const FT_Bitmap* bitmap;
  int left, top;
};
bool native_glyph_load(const NativeStyleFont& style, FT_UInt index, bool antialias, double scale_x, double scale_y,
                       NativeGlyph* out);
