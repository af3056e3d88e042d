/*
 * Cuts one glyph to the clip and the target, then passes what is left to the routine that suits
 * its depth and the colour argument. Three of the four cases go to the shared bitmap routines;
 * only 8-bit glyphs in mask mode are written here, by write_plane.
 */
#include "text/fonts/glyph_paint.h"

#include <algorithm>

#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "text/fonts/font_handle.h"

namespace {

// Level 63 gives 252; 64 needs its own case, as 64 x 4 = 256 would become 0 in a byte.
uint8_t plane_level(uint8_t v, int levels) { return levels == GLYPH_LEVELS_65 ? (v >= 64 ? 255 : v * 4) : v; }

void write_plane(BitmapHandle* plane, const GlyphBits& g, int sx, int sy, int x, int y, int w, int h)
{
  // Zeroed because bitmap_unlock runs on every path, even after a failed lock.
  BitmapLock lock{};
  if (bitmap_lock(plane, 0, &lock) && lock.bytes_per_pixel == 1 && plane->kind == BITMAP_ALPHA) {
    auto* pixels = static_cast<uint8_t*>(lock.pixels);
    // The store may be smaller than the handle claims: stay inside it.
    w = std::min(w, lock.width - x);
    h = std::min(h, lock.height - y);
    for (int r = 0; r < h; r++) {
      const uint8_t* src = g.rows + static_cast<size_t>(sy + r) * g.pitch + sx;
      uint8_t* dst = pixels + static_cast<size_t>(y + r) * lock.modulo + x;
      // Zero levels are skipped, so a glyph's empty corner does not erase a neighbour it overlaps.
      for (int i = 0; i < w; i++)
        if (src[i]) dst[i] = plane_level(src[i], g.levels);
    }
  }
  bitmap_unlock(&lock);
}

}  // namespace

void glyph_paint(BitmapHandle* target, const GlyphBits& g, int gx, int gy, const FontClip& clip, uint32_t colour)
{
  if (!target || !g.rows || g.width <= 0 || g.height <= 0) return;
  // The sums are made in 64 bits, as a position plus a width could overflow an int.
  const int64_t x0 = std::max<int64_t>({gx, clip.x, 0}), y0 = std::max<int64_t>({gy, clip.y, 0});
  const int64_t x1 = std::min<int64_t>({int64_t{gx} + g.width, int64_t{clip.x} + clip.width, target->width});
  const int64_t y1 = std::min<int64_t>({int64_t{gy} + g.height, int64_t{clip.y} + clip.height, target->height});
  if (x1 <= x0 || y1 <= y0) return;
  // A glyph 10 wide at gx -3, with the clip starting at 0, is painted from its column 3 at x 0, 7
  // pixels wide.
  const int sx = static_cast<int>(x0 - gx), sy = static_cast<int>(y0 - gy);
  const int x = static_cast<int>(x0), y = static_cast<int>(y0);
  const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
  // Decided before the top byte is set, after which white, 0x00FFFFFF, would look the same as the
  // mask value.
  const bool mask_mode = colour == FONT_MASK_MODE;
  if (g.levels != GLYPH_BITS && mask_mode)
    write_plane(target, g, sx, sy, x, y, w, h);
  else if (g.levels != GLYPH_BITS)
    alpha_blend_blit(nullptr, sx, sy, target, x, y, w, h, 0xFF000000u | colour,
                     g.levels == GLYPH_LEVELS_65 ? COVERAGE_BLEND64 : COVERAGE_BLEND, nullptr, 0, nullptr, 0, nullptr,
                     g.rows, g.pitch);
  else if (mask_mode)
    mask_copy_rect(nullptr, sx, sy, target, x, y, w, h, MASKVISIBLE, g.rows, g.pitch);
  else
    bitmap_fill_through_mask(nullptr, sx, sy, target, x, y, w, h, 0xFF000000u | colour, g.rows, g.pitch);
}
