/*
 * Paints laid-out text runs into a new bitmap that comes with either a 1-bit mask or an 8-bit
 * alpha plane. text_render allocates the planes, picking alpha when a run is anti-aliased or uses
 * a transparent colour, and hands them to a Renderer. The Renderer sizes one set of scratch planes
 * for the widest run, then renders the runs in order into that scratch and composes each onto the
 * planes as shadow, edge and body. Edges come from sums over a square around each pixel, computed
 * once and turned into a mask or alpha levels. Failures travel back as error codes, and
 * text_render then frees the planes.
 */
#include "text/layout/text_render.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/special_position.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/formats/image_memory.h"
#include "platform/console.h"
#include "text/fonts/font_front_end.h"
#include "text/layout/text_extent.h"

namespace {

// The top byte of a colour holds transparency, not opacity, so it is replaced before the colour is
// used as a pixel: 0x80112233 becomes 0xFF112233. The transparency goes separately, through
// opacity().
uint32_t opaque(uint32_t colour) { return 0xFF000000u | (colour & 0xFFFFFFu); }
// Turns the transparency byte round: 0x00 gives 255 (fully opaque), 0x80 gives 127 and 0xFF gives
// 0.
uint8_t opacity(uint32_t colour) { return static_cast<uint8_t>(255 - (colour >> 24)); }

// A scratch handle freed with its owner.
class Owned {
 public:
  Owned() = default;
  explicit Owned(BitmapHandle* h) : h_(h) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  void reset(BitmapHandle* h = nullptr)
  {
    // The handle's kind picks the matching free function, so one owner type serves colour bitmaps,
    // masks and alpha planes. Copying is deleted because two owners would free the same handle
    // twice.
    if (h_ && h_->kind == BITMAP_COLOUR)
      bitmap_free(h_);
    else
      plane_free(h_);
    h_ = h;
  }
  BitmapHandle* get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  BitmapHandle* h_ = nullptr;
};

// The underline of a font: its top row in the line box and its thickness.
struct Underline {
  int top, thickness;
};

// Places the underline in the space below the baseline. With height 20 and baseline 11 the descent
// is 9, so it is 3 rows thick and starts at row 14. With a descent of 0 or 1 its row equals
// font->height, one past the font's own box, which is why the Renderer's scratch is one row taller
// than the font.
Underline underline_of(const FontHandle* font)
{
  const int baseline = font->baseline, descent = font->height - font->baseline;
  if (baseline == font->height) return {baseline, 1};
  if (descent == 1) return {baseline + 1, 1};
  const int thickness = std::max(1, descent / 3);
  return {baseline + thickness, thickness};
}

// The run's area in the scratch: its box from the start of its ink left of
// the pen, as wide as its underline reaches, cut to the columns that can
// reach the planes (a word cut at the wrap width may be far wider).
struct RunArea {
  int pen;        // x of the pen in the scratch
  int underline;  // width of the underline from the pen, 0 for none
  int width;      // of the area in the scratch
  int x, y;       // where the scratch's left edge lies on the planes
  // Kept beside x because cutting columns must not change which edge positions count as off the
  // planes; draw_run takes the difference of the two as cut_.
  int x_uncut;    // where the area's own left edge lies (the edge square counts from it)
};

}  // namespace

// Unpacks a mask to bytes of 0 or 1, or copies 8-bit values, into a tight w * h array without row
// padding, the form text_square_sums reads. Pixels outside the plane stay 0, and a failed lock
// gives all zeros rather than an error.
std::vector<uint8_t> text_plane_bytes(const BitmapHandle* plane, int w, int h)
{
  std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
  BitmapLock lock{};
  if (!bitmap_lock(plane, BMLOCK_READ_ONLY, &lock)) return out;
  const auto* p = static_cast<const uint8_t*>(lock.pixels);
  const bool bits = plane->kind == BITMAP_MASK;
  const int cols = std::min(w, lock.width), rows = std::min(h, lock.height);
  for (int y = 0; y < rows; y++) {
    const uint8_t* row = p + static_cast<size_t>(y) * lock.modulo;
    uint8_t* o = out.data() + static_cast<size_t>(y) * w;
    // Mask bits run from the high bit down: x = 10 is read from byte 1 with a shift of 5.
    for (int x = 0; x < cols; x++) o[x] = bits ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
  }
  bitmap_unlock(&lock);
  return out;
}

// Divides by the side of the square, not its area, so an edge reaches full strength quickly. With
// e = 1 the divisor is 3: one fully covered pixel (255) in reach gives 85, three give 255, and
// larger sums are clamped. Returns null when the plane can't be made or locked; otherwise the
// caller owns the result.
BitmapHandle* text_edge_alpha(const uint16_t* sums, int w, int h, int e)
{
  BitmapHandle* level = alpha_plane_new(w, h, 1, nullptr, 0);
  BitmapLock lock{};
  if (!level || !bitmap_lock(level, 0, &lock)) {
    plane_free(level);
    return nullptr;
  }
  auto* bytes = static_cast<uint8_t*>(lock.pixels);
  const uint32_t divisor = static_cast<uint32_t>(2 * e + 1);
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      bytes[static_cast<size_t>(j) * lock.modulo + i] =
          static_cast<uint8_t>(std::min<uint32_t>(255, sums[static_cast<size_t>(j) * w + i] / divisor));
  bitmap_unlock(&lock);
  return level;
}

// Marks each pixel whose sum isn't 0, that is, each one the glyph touches from at least one
// position of the square. Bits are only ORed in, so the new mask has to start out clear. The
// caller owns the result.
BitmapHandle* text_reach_mask(const uint16_t* sums, int w, int h)
{
  BitmapHandle* m = mask_new(nullptr, w, h, 1, nullptr, 0);
  BitmapLock lock{};
  if (!m || !bitmap_lock(m, 0, &lock)) return m;
  auto* bits = static_cast<uint8_t*>(lock.pixels);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (sums[static_cast<size_t>(y) * w + x])
        bits[static_cast<size_t>(y) * lock.modulo + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
  bitmap_unlock(&lock);
  return m;
}

// For each output pixel, adds up the glyph pixels that land on it when the glyph is placed at the
// (2e + 1) x (2e + 1) positions of the square, leaving out the first k_first columns of positions.
// Running sums, first along rows and then down columns, keep the cost per pixel independent of e.
// The out array must hold (w + 2e) * (h + 2e) entries.
void text_square_sums(const uint8_t* plane, int w, int h, int e, int k_first, uint16_t* out)
{
  const int span = 2 * e + 1, W = w + 2 * e, H = h + 2 * e;
  std::vector<uint32_t> rows(static_cast<size_t>(W) * h, 0);
  for (int y = 0; y < h; y++) {
    const uint8_t* p = plane + static_cast<size_t>(y) * w;
    uint32_t* r = rows.data() + static_cast<size_t>(y) * W;
    uint32_t sum = 0;
    for (int X = 0; X < W; X++) {
      // The window covers source columns X - 2e to X - k_first. For a single pixel of value 1 and
      // e = 1, k_first = 0 gives the row 1 1 1 and k_first = 1 gives 0 1 1, as the leftmost
      // position is dropped.
      const int in = X - k_first, gone = X - span;
      if (in >= 0 && in < w) sum += p[in];
      if (gone >= 0 && gone < w) sum -= p[gone];
      r[X] = sum;
    }
  }
  std::vector<uint32_t> sums(static_cast<size_t>(W), 0);
  for (int Y = 0; Y < H; Y++) {
    const int in = Y, gone = Y - span;
    for (int X = 0; X < W; X++) {
      uint32_t s = sums[X];
      if (in < h) s += rows[static_cast<size_t>(in) * W + X];
      if (gone >= 0 && gone < h) s -= rows[static_cast<size_t>(gone) * W + X];
      sums[X] = s;
      // The running sums stay in 32 bits and only the stored value saturates; clamping sums[X]
      // itself would make the later subtractions wrong.
      out[static_cast<size_t>(Y) * W + X] = static_cast<uint16_t>(std::min<uint32_t>(s, 65535));
    }
  }
}

// A 1-bit mask can hold neither coverage nor partial transparency, so one such run switches the
// whole text to an alpha plane. Shadow and edge colours count only when their flag is set, since
// otherwise they aren't painted.
bool text_runs_need_alpha(const TextLayout& layout)
{
  for (const TextRun& r : layout.runs) {
    const int f = r.style.flags;
    if ((f & TEXTSTYLE_ANTIALIAS) || (r.style.colour >> 24) || ((f & TEXTSTYLE_SHADOW) && (r.style.shadow_colour >> 24)) ||
        ((f & TEXTSTYLE_EDGE) && (r.style.edge_colour >> 24)))
      return true;
  }
  return false;
}

// Frees the planes and clears the pointers, so no stale handle is left in the struct. A rendered
// result carries a mask or an alpha plane, not both, so one of the two plane_free calls gets null.
void text_bitmaps_free(TextBitmaps* planes)
{
  bitmap_free(planes->bitmap);
  plane_free(planes->mask);
  plane_free(planes->alpha);
  planes->bitmap = planes->mask = planes->alpha = nullptr;
}

// Gives text with nothing to draw a bitmap one pixel wide, at least one row high even for a font
// height of 0, with a mask and no alpha plane.
ErrorCode text_render_empty(int font_height, TextBitmaps* out)
{
  *out = TextBitmaps{};
  const int height = std::max(font_height, 1);
  out->bitmap = bitmap_new(1, height, 0, nullptr);
  if (!out->bitmap) return ERR_BITMAP;
  out->mask = mask_new(out->bitmap, 1, height, 1, nullptr, 0);
  if (!out->mask) {
    text_bitmaps_free(out);
    return ERR_ALLOCMASK;
  }
  out->width = 1;
  out->height = height;
  return ERR_NONE;
}

namespace {

class Renderer {
 public:
  Renderer(const TextLayout& layout, const TextGeometry& g, int alignment, int encoding, TextBitmaps* planes)
      : layout_(layout), g_(g), alignment_(alignment), encoding_(encoding), p_(*planes)
  {
  }

  // Works in two passes: the first finds the scratch size and which planes the styles need, the
  // second draws. The layout must hold at least one run, because the first run's style supplies
  // the font used for all of them. font_ has to be set before area_of and the synthetic checks,
  // which read it.
  ErrorCode run()
  {
    font_ = text_style_font(&layout_.runs.front().style);
    if (!font_) return ERR_MEM;
    // The extra row takes the underline of fonts whose descent is 0 or 1.
    height_ = font_->height + 1;
    width_ = 1;
    const std::vector<TextRun>& runs = layout_.runs;
    bool plain = false, antialias = false, synthetic = false;
    for (size_t i = 0; i < runs.size(); i++) {
      const int f = runs[i].style.flags;
      width_ = std::max(width_, area_of(i).width);
      antialias = antialias || (f & TEXTSTYLE_ANTIALIAS);
      plain = plain || !(f & TEXTSTYLE_ANTIALIAS);
      synthetic = synthetic || bold_synthetic(f) || italic_synthetic(f);
    }
    if (!image_argb_fits(width_, height_)) return ERR_BITMAP;
    if (font_->kind == FONTKIND_COLOUR_BITMAP) {
      colour_.reset(bitmap_new(width_, height_, 0, nullptr));
      // The mask is created only if the bitmap exists, so the single test of colour_mask_ below
      // catches the failure of either.
      colour_mask_.reset(colour_ ? mask_new(colour_.get(), width_, height_, 1, nullptr, 0) : nullptr);
      if (!colour_mask_) return ERR_MEM;
    } else {
      if (plain) mask_.reset(mask_new(nullptr, width_, height_, 1, nullptr, 0));
      if (plain && synthetic) second_.reset(mask_new(nullptr, width_, height_, 1, nullptr, 0));
      if (antialias) coverage_.reset(alpha_plane_new(width_, height_, 1, nullptr, 0));
      if ((plain && !mask_) || (plain && synthetic && !second_) || (antialias && !coverage_)) return ERR_MEM;
    }
    for (size_t i = 0; i < runs.size(); i++) {
      const RunArea a = area_of(i);
      // A run cut away completely has width 0 and is skipped without rendering its glyphs. The
      // nested test relies on ERR_NONE being zero.
      if (a.width > 0)
        if (ErrorCode code = draw_run(runs[i], a)) return code;
    }
    return ERR_NONE;
  }

 private:
  const TextRun* next_of(size_t i) const { return i + 1 < layout_.runs.size() ? &layout_.runs[i + 1] : nullptr; }

  // Computes in 64 bits, since pen positions can lie far outside int, and narrows after cutting.
  // Take planes 200 wide, x = -1000, a run 5000 wide and a reach of 20: skip is 980 and end is
  // 1220, so the area is 240 wide and starts at -20, and the pen moves 980 to the left.
  RunArea area_of(size_t i) const
  {
    const TextRun& r = layout_.runs[i];
    const TextRun* next = next_of(i);
    // Ink that starts left of the pen needs room in the scratch: extent.left = -3 puts the pen at
    // column 3, a positive left puts it at 0.
    const int pen = -std::min(r.extent.left, 0);
    int64_t underline = 0;
    if (r.style.flags & TEXTSTYLE_UNDERLINED) {
      underline = r.extent.advance;
      // Justified text has widened gaps between runs, so the underline is stretched to the next
      // underlined run on the same line. With r.x = 10 and next->x = 50 it is 41 wide and overlaps
      // the next run's first column.
      if (alignment_ == special_position::JUSTIFIED && next && next->y == r.y &&
          (next->style.flags & TEXTSTYLE_UNDERLINED))
        underline = std::max<int64_t>(0, next->x - r.x + 1);
    }
    const int64_t full = std::max<int64_t>(r.extent.box_width + pen, pen + underline);
    const int64_t x = r.x - pen - g_.left_offset;
    // Beyond this many columns off the planes nothing the run paints (edge,
    // shadow, synthetic shifts) comes back onto them.
    const int64_t reach = 2 * int64_t{r.style.edge_size} + r.style.shadow_size + font_->height + 4;
    const int64_t skip = std::max<int64_t>(0, -x - reach);
    const int64_t end = std::min(full, g_.width - x + reach);
    RunArea a{};
    if (pen - skip < INT32_MIN / 2) return a;  // a run of a billion pixels: its glyphs stay far off
    a.pen = static_cast<int>(pen - skip);
    a.underline = static_cast<int>(std::min<int64_t>(underline, INT32_MAX / 2));
    a.width = static_cast<int>(std::max<int64_t>(0, end - skip));
    a.x = static_cast<int>(x + skip);
    // Limited to half the int range so that the later shadow and edge offsets and the negation in
    // first_column have room.
    a.x_uncut = static_cast<int>(std::max<int64_t>(x, INT32_MIN / 2));
    a.y = static_cast<int>(r.y - g_.top_offset);
    return a;
  }
  bool bold_synthetic(int flags) const
  {
    return (flags & TEXTSTYLE_BOLD) && !(flags & TEXTSTYLE_ANTIALIAS) && !font_style_native(font_, TEXTSTYLE_BOLD);
  }
  bool italic_synthetic(int flags) const
  {
    return (flags & TEXTSTYLE_ITALIC) && !(flags & TEXTSTYLE_ANTIALIAS) && !font_style_native(font_, TEXTSTYLE_ITALIC);
  }

  // The shift of row j of an italic glyph: it starts at baseline / 2 and
  // drops by one before each row whose distance to the baseline is even.
  template <typename F>
  void italic_rows(F&& row) const
  {
    // With baseline 12, n starts at 6 and rows 0 and 1 move by 5, rows 2 and 3 by 4, rows 10 and
    // 11 by 0, and row 12 by -1. Callers must therefore handle negative shifts below the baseline.
    int n = font_->baseline / 2;
    for (int j = 0; j < height_; j++) {
      if ((font_->baseline - j) % 2 == 0) n--;
      row(j, n);
    }
  }

  ErrorCode draw_run(const TextRun& r, const RunArea& a)
  {
    // Has to be set before any painting, because square() reads it for the current run.
    cut_ = a.x - a.x_uncut;
    // The colour font test comes first because for such a font run() allocates only colour_ and
    // colour_mask_; the other two paths would find no scratch planes, whatever the run's flags
    // say.
    if (font_->kind == FONTKIND_COLOUR_BITMAP) return colour_run(r, a, a.x, a.y);
    if (r.style.flags & TEXTSTYLE_ANTIALIAS) return antialiased_run(r, a, a.x, a.y);
    return plain_run(r, a, a.x, a.y);
  }

  // ---- plain text: a 1-bit glyph mask painted at each position -----------------------------
  void paint_mask(const BitmapHandle* glyph, int w, int h, int x, int y, uint32_t colour) const
  {
    bitmap_fill_through_mask(glyph, 0, 0, p_.bitmap, x, y, w, h, opaque(colour), nullptr, 0);
    // When the target has a mask, text_runs_need_alpha found no transparent colour, so leaving the
    // opacity out loses nothing.
    if (p_.mask)
      mask_copy_rect(glyph, 0, 0, p_.mask, x, y, w, h, MASKVISIBLE, nullptr, 0);
    else
      mask_set_alpha(glyph, 0, 0, p_.alpha, x, y, w, h, opacity(colour));
  }

  // The first column of the square of positions whose top left is (x, y)
  // that lies wholly on the planes; columns before it are skipped with the
  // diagnostic. 2e + 1 when none is left.
  static int first_column(int x, int y, int e)
  {
    // With e = 2 and x = -3 the first three of five columns are skipped and 3 is returned. A
    // negative y drops the whole square, not just its upper rows.
    const int skipped = y < 0 ? 2 * e + 1 : std::clamp(-x, 0, 2 * e + 1);
    for (int k = 0; k < skipped; k++) debug_print("ERROR! EDGEDRAW CALLED WITH NEGATIVE X/Y!\n");
    return skipped;
  }

  // The sums of the square around (x, y) over a w x h glyph plane (0/1 bits
  // or coverage bytes), with the square's top left at (x - e, y - e); its
  // columns count from the run's own left edge.
  bool square(const BitmapHandle* glyph, int w, int h, int x, int y, int e, std::vector<uint16_t>* sums,
              int* k_first) const
  {
    *k_first = first_column(x - cut_ - e, y - e, e);
    if (*k_first > 2 * e) return false;
    const std::vector<uint8_t> bytes = text_plane_bytes(glyph, w, h);
    sums->assign(static_cast<size_t>(w + 2 * e) * (h + 2 * e), 0);
    text_square_sums(bytes.data(), w, h, e, *k_first, sums->data());
    return true;
  }

  // Paints the union of all glyph positions in a single fill instead of (2e + 1) squared separate
  // ones. An edge with no position left on the planes isn't an error: nothing is painted and the
  // run goes on.
  ErrorCode paint_square_mask(const BitmapHandle* glyph, int w, int h, int x, int y, int e, uint32_t colour) const
  {
    std::vector<uint16_t> sums;
    int k_first = 0;
    if (!square(glyph, w, h, x, y, e, &sums, &k_first)) return ERR_NONE;
    Owned reach(text_reach_mask(sums.data(), w + 2 * e, h + 2 * e));
    if (!reach) return ERR_MEM;
    paint_mask(reach.get(), w + 2 * e, h + 2 * e, x - e, y - e, colour);
    return ERR_NONE;
  }

  // Into the second mask: the glyph ORed with itself one pixel to the right
  // for bold, each row shifted for italic.
  void synthesise(int flags) const
  {
    const BitmapHandle* glyph = mask_.get();
    BitmapHandle* out = second_.get();
    mask_fill_rect(out, 0, 0, width_, height_, MASKINVISIBLE);
    // The second pass, one pixel further right, makes the bold; the width shrinks by the same
    // amount so the copy stays inside the scratch. The output is cleared first because the passes
    // only add visible pixels.
    const int passes = bold_synthetic(flags) ? 2 : 1;
    for (int i = 0; i < passes; i++) {
      if (!italic_synthetic(flags)) {
        mask_copy_rect(glyph, 0, 0, out, i, 0, width_ - i, height_, MASKVISIBLE, nullptr, 0);
        continue;
      }
      italic_rows([&](int j, int n) {
        const int shift = n + i;
        // A negative shift moves the start of the source instead of the target, so neither begins
        // left of column 0.
        if (shift >= 0)
          mask_copy_rect(glyph, 0, j, out, shift, j, width_ - shift, 1, MASKVISIBLE, nullptr, 0);
        else
          mask_copy_rect(glyph, -shift, j, out, 0, j, width_ + shift, 1, MASKVISIBLE, nullptr, 0);
      });
    }
  }

  ErrorCode plain_run(const TextRun& r, const RunArea& a, int x, int y)
  {
    const TextStyle& s = r.style;
    BitmapHandle* glyph = mask_.get();
    // The scratch is shared by all plain runs, so pixels of the previous run must be wiped before
    // font_render draws this one.
    mask_fill_rect(glyph, 0, 0, width_, height_, MASKINVISIBLE);
    if (ErrorCode code =
            font_render(font_, glyph, nullptr, a.pen, 0, r.text, r.length, s.flags, encoding_, nullptr, FONT_MASK_MODE))
      return code;
    if (bold_synthetic(s.flags) || italic_synthetic(s.flags)) {
      synthesise(s.flags);
      glyph = second_.get();
    }
    // Drawn after synthesise, into whichever mask it left as the glyph, so the line is neither
    // slanted nor thickened. Being part of the glyph by now, it gets the shadow and edge as well.
    if (a.underline) {
      const Underline u = underline_of(font_);
      mask_fill_rect(glyph, a.pen, u.top, a.underline, u.thickness, MASKVISIBLE);
    }
    const int w = a.width, h = height_;
    if (s.flags & TEXTSTYLE_SHADOW) {
      int dx = 0, dy = 0;
      text_shadow_offset(s.shadow_size, s.shadow_direction, &dx, &dy);
      // A run with both flags casts the shadow of its outlined shape, so the shadow is widened by
      // the edge too. Shadow, edge and body are painted in that order, each over the one before.
      if (s.flags & TEXTSTYLE_EDGE) {
        if (ErrorCode code = paint_square_mask(glyph, w, h, x + dx, y + dy, s.edge_size, s.shadow_colour))
          return code;
      } else {
        paint_mask(glyph, w, h, x + dx, y + dy, s.shadow_colour);
      }
    }
    if (s.flags & TEXTSTYLE_EDGE)
      if (ErrorCode code = paint_square_mask(glyph, w, h, x, y, s.edge_size, s.edge_colour)) return code;
    paint_mask(glyph, w, h, x, y, s.colour);
    return ERR_NONE;
  }

  // ---- anti-aliased text: 8-bit coverage -----------------------------------------------------
  // The square's sums divided by 2e + 1 and clamped, as alpha scaled by the
  // colour's opacity; the colour wherever a sum is not 0.
  ErrorCode paint_square_coverage(int w, int h, int x, int y, int e, uint32_t colour) const
  {
    std::vector<uint16_t> sums;
    int k_first = 0;
    if (!square(coverage_.get(), w, h, x, y, e, &sums, &k_first)) return ERR_NONE;
    const int W = w + 2 * e, H = h + 2 * e;
    // Both planes come from the same sums: reach says where the colour goes, level how strong the
    // alpha is there. Faint pixels whose level rounds down to 0 still get the colour.
    Owned reach(text_reach_mask(sums.data(), W, H)), level(text_edge_alpha(sums.data(), W, H, e));
    if (!reach || !level) return ERR_MEM;
    bitmap_fill_through_mask(reach.get(), 0, 0, p_.bitmap, x - e, y - e, W, H, opaque(colour), nullptr, 0);
    alpha_copy(level.get(), 0, 0, p_.alpha, x - e, y - e, W, H, ALPHA_SCALE_NONZERO, opacity(colour));
    return ERR_NONE;
  }

  void paint_coverage(int w, int h, int x, int y, uint32_t colour, int mode) const
  {
    // The alpha plane is handed over only in COVERAGE_ALPHA mode; in the other modes the caller
    // sets alpha itself or leaves it as the edge left it.
    alpha_blend_blit(coverage_.get(), 0, 0, p_.bitmap, x, y, w, h, opaque(colour), mode,
                     mode == COVERAGE_ALPHA ? p_.alpha : nullptr, opacity(colour), nullptr, 0, nullptr, nullptr, 0);
  }

  // Writes to p_.alpha without a test: the anti-alias flag that leads here also makes
  // text_runs_need_alpha choose an alpha plane.
  ErrorCode antialiased_run(const TextRun& r, const RunArea& a, int x, int y)
  {
    const TextStyle& s = r.style;
    BitmapHandle* cov = coverage_.get();
    alpha_fill_rect(cov, 0, 0, width_, height_, 0);
    if (ErrorCode code =
            font_render(font_, cov, nullptr, a.pen, 0, r.text, r.length, s.flags, encoding_, nullptr, FONT_MASK_MODE))
      return code;
    if (a.underline) {
      const Underline u = underline_of(font_);
      alpha_fill_rect(cov, a.pen, u.top, a.underline, u.thickness, 255);
    }
    const int w = a.width, h = height_;
    const bool edge = s.flags & TEXTSTYLE_EDGE, shadow = s.flags & TEXTSTYLE_SHADOW;
    if (shadow) {
      int dx = 0, dy = 0;
      text_shadow_offset(s.shadow_size, s.shadow_direction, &dx, &dy);
      if (edge) {
        if (ErrorCode code = paint_square_coverage(w, h, x + dx, y + dy, s.edge_size, s.shadow_colour)) return code;
      } else {
        paint_coverage(w, h, x + dx, y + dy, s.shadow_colour, COVERAGE_SOLID);
        alpha_copy(cov, 0, 0, p_.alpha, x + dx, y + dy, w, h, ALPHA_SCALE_NONZERO, opacity(s.shadow_colour));
      }
    }
    if (edge) {
      if (ErrorCode code = paint_square_coverage(w, h, x, y, s.edge_size, s.edge_colour)) return code;
      // With both colours opaque the body is blended into the edge's colour and the alpha laid
      // down by the edge stays as it is.
      if (opacity(s.colour) == 255 && opacity(s.edge_colour) == 255) {
        paint_coverage(w, h, x, y, s.colour, COVERAGE_BLEND);
      } else {
        // The body's shape cut into the edge, then the body over it: a body
        // of transparency 0xFF leaves the outline alone.
        alpha_copy(cov, 0, 0, p_.alpha, x, y, w, h, ALPHA_INVERT_NONZERO, 0);
        paint_coverage(w, h, x, y, s.colour, COVERAGE_ALPHA);
      }
    } else if (shadow) {
      paint_coverage(w, h, x, y, s.colour, COVERAGE_ALPHA);
    } else {
      // With nothing of its own beneath it, the body needs no blending: coverage scaled by opacity
      // goes to the alpha plane and the plain colour to the bitmap.
      alpha_copy(cov, 0, 0, p_.alpha, x, y, w, h, ALPHA_SCALE_NONZERO, opacity(s.colour));
      paint_coverage(w, h, x, y, s.colour, COVERAGE_SOLID);
    }
    return ERR_NONE;
  }

  // ---- colour fonts: the font's own colours through its mask -----------------------------------
  ErrorCode colour_run(const TextRun& r, const RunArea& a, int x, int y)
  {
    const TextStyle& s = r.style;
    BitmapHandle *colours = colour_.get(), *mask = colour_mask_.get();
    // Only the mask is cleared. Colours left by an earlier run don't show, because the copy below
    // goes through this mask.
    mask_fill_rect(mask, 0, 0, width_, height_, MASKINVISIBLE);
    if (ErrorCode code =
            font_render(font_, colours, mask, a.pen, 0, r.text, r.length, s.flags, encoding_, nullptr, FONT_MASK_MODE))
      return code;
    if (a.underline) {
      const Underline u = underline_of(font_);
      // The underline takes the style's colour, while the glyphs keep the font's own. It is put
      // into the scratch before the copy, so in italic text its rows shift along with the glyph
      // rows.
      bitmap_fill_rect(colours, a.pen, u.top, a.underline, u.thickness, opaque(s.colour));
      mask_fill_rect(mask, a.pen, u.top, a.underline, u.thickness, MASKVISIBLE);
    }
    // Rows [j, j + h) of the area, moved right by shift within it.
    auto copy = [&](int j, int h, int shift) {
      // Clips the source so that the moved rows stay inside the area. For a width of 20, shift 5
      // copies columns 0 to 14 and shift -2 copies columns 2 to 19.
      const int from = std::max(0, -shift), to = std::min(a.width, a.width - shift);
      if (to <= from) return;
      bitmap_blit_masked(colours, from, j, p_.bitmap, x + from + shift, y + j, to - from, h, mask);
      if (p_.mask)
        mask_copy_rect(mask, from, j, p_.mask, x + from + shift, y + j, to - from, h, MASKVISIBLE, nullptr, 0);
      else
        mask_set_alpha(mask, from, j, p_.alpha, x + from + shift, y + j, to - from, h, opacity(s.colour));
    };
    if (s.flags & TEXTSTYLE_ITALIC)
      italic_rows([&](int j, int n) { copy(j, 1, n); });
    else
      copy(0, height_, 0);
    return ERR_NONE;
  }

  const TextLayout& layout_;
  const TextGeometry& g_;
  int alignment_, encoding_;
  TextBitmaps& p_;
  FontHandle* font_ = nullptr;
  int width_ = 0, height_ = 0;  // of the scratch planes
  int cut_ = 0;  // columns the current run's area lost on the left
  Owned mask_, second_, coverage_, colour_, colour_mask_;
};

}  // namespace

// On failure the planes are freed and their pointers nulled, so the caller owns something only
// when ERR_NONE is returned. The offsets and sizes may already be filled in by then, so the code
// decides, not those fields.
ErrorCode text_render(const TextLayout& layout, const TextGeometry& geometry, int alignment, int encoding,
                      TextBitmaps* out)
{
  *out = TextBitmaps{};
  const int64_t w = geometry.width, h = geometry.height;
  // The size is checked in 64 bits before the casts below; a larger value would be cut to a wrong
  // int and could then pass as a small bitmap.
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX || !image_argb_fits(w, h)) return ERR_BITMAP;
  out->bitmap = bitmap_new(static_cast<int>(w), static_cast<int>(h), 0, nullptr);
  if (!out->bitmap) return ERR_BITMAP;
  if (text_runs_need_alpha(layout)) {
    out->alpha = alpha_plane_new(static_cast<int>(w), static_cast<int>(h), 1, nullptr, 0);
    if (!out->alpha) {
      text_bitmaps_free(out);
      return ERR_ALLOCALPHA;
    }
  } else {
    out->mask = mask_new(out->bitmap, static_cast<int>(w), static_cast<int>(h), 1, nullptr, 0);
    if (!out->mask) {
      text_bitmaps_free(out);
      return ERR_ALLOCMASK;
    }
  }
  out->left_offset = static_cast<int32_t>(geometry.left_offset);
  out->top_offset = static_cast<int32_t>(geometry.top_offset);
  out->width = static_cast<int32_t>(w);
  out->height = static_cast<int32_t>(h);
  out->first_line_offset = static_cast<int32_t>(geometry.first_line_offset);
  if (ErrorCode code = Renderer(layout, geometry, alignment, encoding, out).run()) {
    text_bitmaps_free(out);
    return code;
  }
  return ERR_NONE;
}
