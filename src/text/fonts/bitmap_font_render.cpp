// Drawing and measuring runs of a bitmap font, one byte a glyph in
// ISO-8859-1 codes (UTF-8 text is converted first).
#include <algorithm>
#include <cstring>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/bitmap_font.h"
#include "text/fonts/font_handle.h"

namespace {

// The run as ISO-8859-1 bytes: the text itself, or a converted copy in owned.
class Latin1Run {
public:
  // Text that needs no conversion is borrowed, so it must outlive the run. A negative length
  // counts as empty.
  Latin1Run(const char* text, int length, int encoding)
  {
    bytes_ = text;
    length_ = std::max(length, 0);
    if (encoding != ENCODING_UTF8 || length_ == 0) return;
    owned_ = static_cast<char*>(mem_alloc(static_cast<size_t>(length_) + 1, 0));
    if (!owned_) {
      // The length is still that of the unconverted text here, so callers test failed() before
      // they use length() or code().
      failed_ = true;
      return;
    }
    // From here the length counts glyphs, not input bytes: the UTF-8 pair C3 A9 becomes the single
    // code E9.
    length_ = static_cast<int>(utf8_to_latin1(text, owned_, static_cast<size_t>(length_), nullptr));
    bytes_ = owned_;
  }
  ~Latin1Run() { mem_free(owned_); }
  // A copy would free owned_ a second time.
  Latin1Run(const Latin1Run&) = delete;
  Latin1Run& operator=(const Latin1Run&) = delete;

  bool failed() const { return failed_; }
  int length() const { return length_; }
  // Where char is signed, E9 would read as -23 without the cast and fall to the font's last entry.
  int code(int i) const { return static_cast<unsigned char>(bytes_[i]); }

private:
  const char* bytes_ = nullptr;
  char* owned_ = nullptr;
  int length_ = 0;
  bool failed_ = false;
};

// Table values are signed, so kerning or advance may move the pen left. The glyph must come from
// bitmap_font_glyph, which keeps it inside the tables.
int kerning_of(const BitmapFontData* f, int glyph) { return f->kerning ? f->kerning[glyph] : 0; }
int advance_of(const BitmapFontData* f, int glyph) { return f->spacing ? f->spacing[glyph] : f->x_size; }

// The glyph rectangle (x, y, w, h) cut to the clip; false when nothing is left.
bool clip_to(const FontClip* clip, int& x, int& y, int& w, int& h, int& sx, int& sy)
{
  if (!clip) return w > 0 && h > 0;
  const int x0 = std::max(x, clip->x), y0 = std::max(y, clip->y);
  // The sums are 64-bit so that a very wide clip cannot overflow the addition.
  const int x1 = std::min<int64_t>(int64_t{x} + w, int64_t{clip->x} + clip->width);
  const int y1 = std::min<int64_t>(int64_t{y} + h, int64_t{clip->y} + clip->height);
  if (x1 <= x0 || y1 <= y0) return false;
  // The source moves by as much as the left and top edges were cut, so this must precede the
  // update of x and y. With x 10, w 8 and a clip starting at 13, sx grows by 3 and w becomes 5.
  sx += x0 - x, sy += y0 - y;
  x = x0, y = y0, w = x1 - x0, h = y1 - y0;
  return true;
}

void draw_glyph(const FontHandle* font, const BitmapFontData* f, BitmapHandle* target, BitmapHandle* second, int pen,
                int y, uint32_t entry, const FontClip* clip, uint32_t colour)
{
  int sx = static_cast<int>(entry >> 16), sy = 0, w = static_cast<int>(entry & 0xFFFF), h = f->y_size, x = pen;
  // In mask mode the clip is not consulted; only the colour paths go through clip_to.
  const bool mask_mode = colour == FONT_MASK_MODE;
  if (font->kind == FONTKIND_BITMAP) {
    if (mask_mode) {
      mask_copy_rect(nullptr, sx, sy, target, x, y, w, h, MASKOR, f->char_data, f->modulo);
    } else if (clip_to(clip, x, y, w, h, sx, sy)) {
      bitmap_fill_through_mask(nullptr, sx, sy, target, x, y, w, h, 0xFF000000u | colour, f->char_data, f->modulo);
    }
    return;
  }
  // The caller's pen still advances, so the layout of the run does not change.
  if (!font->colour_bitmap) return;  // still pending: nothing to draw yet
  if (mask_mode) {
    if (w == 0) return;
    bitmap_blit_masked(font->colour_bitmap, sx, sy, target, x, y, w, h, font->colour_mask);
    if (second) mask_copy_rect(font->colour_mask, sx, sy, second, x, y, w, h, MASKVANILLACOPY, nullptr, 0);
  } else if (clip_to(clip, x, y, w, h, sx, sy)) {
    bitmap_blit_masked(font->colour_bitmap, sx, sy, target, x, y, w, h, font->colour_mask);
  }
}

}  // namespace

ErrorCode bitmap_font_render(FontHandle* font, BitmapHandle* target, BitmapHandle* second, int x, int y,
                             const char* text, int length, int encoding, const FontClip* clip, uint32_t colour)
{
  const auto* f = static_cast<const BitmapFontData*>(font->engine_data);
  Latin1Run run(text, length, encoding);
  if (run.failed()) return ERR_MEM;
  // Tested after the conversion, so a run without a target still reports ERR_MEM.
  if (!target) return ERR_NONE;
  int pen = x;
  for (int i = 0; i < run.length(); i++) {
    const int glyph = bitmap_font_glyph(f, run.code(i));
    // Kerning shifts the pen for good, not just for this glyph: from 100, kerning -1 and advance 7
    // draw at 99 and leave the pen at 106.
    pen += kerning_of(f, glyph);
    draw_glyph(font, f, target, second, pen, y, f->location[glyph], clip, colour);
    pen += advance_of(f, glyph);
  }
  return ERR_NONE;
}

ErrorCode bitmap_font_extent(FontHandle* font, const char* text, int length, int encoding, RunExtent* out)
{
  const auto* f = static_cast<const BitmapFontData*>(font->engine_data);
  Latin1Run run(text, length, encoding);
  if (run.failed()) return ERR_MEM;
  *out = RunExtent{};
  out->height = f->y_size;
  out->top = -f->baseline;
  // Rows are relative to the baseline and inclusive: height 8 with baseline 6 gives -6 to 1.
  out->bottom = f->y_size - f->baseline - 1;
  // The flag alone does not decide: either table would make advances differ from x_size.
  const bool fixed = !(f->flags & BITMAPFONT_FLAG_PROPORTIONAL) && !f->kerning && !f->spacing;
  if (fixed) {
    out->advance = run.length() * f->x_size;
    out->right = out->advance - 1;
  } else {
    // Follows the same pen steps as bitmap_font_render, so the two must change together. Kerning
    // -2, width 9 and advance 6 put the pen at -2, giving left -2, exclusive right 7 and a final
    // advance of 4.
    int pen = 0, left = 0, right = 0;
    for (int i = 0; i < run.length(); i++) {
      const int glyph = bitmap_font_glyph(f, run.code(i));
      pen += kerning_of(f, glyph);
      const int width = static_cast<int>(f->location[glyph] & 0xFFFF), advance = advance_of(f, glyph);
      left = std::min({left, pen, pen + width, pen + advance});
      right = std::max({right, pen, pen + width, pen + advance});
      pen += advance;
    }
    out->advance = pen;
    out->left = left;
    out->right = right - 1;
  }
  // A last glyph may reach past its advance: advance 4 with right 6 gives width 7. An empty run
  // gives 0.
  out->box_width = std::max(out->advance, out->right + 1);
  return ERR_NONE;
}
