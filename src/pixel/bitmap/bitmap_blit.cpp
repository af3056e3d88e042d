/*
 * Draws by one of two routes. Plain, masked and alpha copies, rectangle fills and lines first ask
 * to_adapter whether the display adapter takes the work, and pass it the coordinates as given.
 * Otherwise the stores are locked, the rectangle is clipped to their sizes and a kernel writes the
 * pixels. Clipping changes positions and sizes in place, so it has to follow the locks, which
 * supply the limits, and precede the rectangle kernels, which are given no limits of their own.
 * The raw-buffer functions at the end take neither locks nor handles.
 */
#include "pixel/bitmap/bitmap_blit.h"

#include <algorithm>
#include <cstring>

#include "core/error/error.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_heap.h"
#include "pixel/effects/gradient_fill.h"
#include "pixel/kernels/pen_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// A video destination goes to the adapter whatever its capabilities say; for other destinations
// the one capability bit passed as cap decides.
bool to_adapter(const BitmapHandle* dst, uint32_t cap) {
  return bitmap_is_video_store(dst) || (display_adapter_caps() & cap);
}

void adapter_copy(const BitmapHandle* src, int sx, int sy, const BitmapHandle* dst, int dx, int dy, int w, int h,
                  int kind, const BitmapHandle* plane) {
  AdapterBlit rec;
  // The record starts as zeros, so a plain copy leaves both plane pointers null and a masked or
  // alpha copy sets just its own.
  std::memset(&rec, 0, sizeof rec);
  rec.src_x = sx, rec.src_y = sy, rec.dst_x = dx, rec.dst_y = dy, rec.width = w, rec.height = h;
  if (kind == ADAPTER_BLIT_MASKED_KIND) rec.mask = plane ? plane->store : nullptr;
  if (kind == ADAPTER_BLIT_ALPHA_KIND) rec.alpha = plane ? plane->store : nullptr;
  adapter_blit(src->store, dst->store, &rec, adapter_blit_flags(src, dst, kind));
}

// Compares pixel sizes, not formats: the copy kernels are not told the formats, so two stores of
// equal pixel size pass even when their formats differ. Sizes other than 2 and 4 are refused
// because there is no kernel for them.
bool same_width(const BitmapLock& a, const BitmapLock& b) {
  return a.bytes_per_pixel == b.bytes_per_pixel && (a.bytes_per_pixel == 2 || a.bytes_per_pixel == 4);
}

// Brings a tile offset into [0, tile): a negative o becomes tile + (o % tile),
// one at or past the tile o % tile.
int tile_phase(int64_t o, int tile) {
  // With a tile of 8, -3 becomes 8 + (-3) = 5. An exact multiple such as -8 becomes 8 + 0 = 8, one
  // past the range, which is why the next test must follow and brings it to 0.
  if (o < 0) o = tile + (o % tile);
  if (o >= tile) o %= tile;
  return static_cast<int>(o);
}

// Cuts the part of [pos, pos + len) below 0 and past limit, moving the tile
// phase with the start.
void cut_span(int& pos, int& len, int& phase, int tile, int64_t limit) {
  if (pos < 0) {
    // With pos -5, len 20, phase 2 and tile 8, the cut is 5: len becomes 15, phase (2 + 5) % 8 = 7
    // and pos 0, so the pixels that remain show the same part of the tile as before. The negation
    // is done in 64 bits so that the lowest int cannot overflow.
    int64_t cut = -int64_t{pos};
    len = static_cast<int>(std::max<int64_t>(0, len - cut));
    phase = static_cast<int>((phase + cut) % tile);
    pos = 0;
  }
  // A start past the limit makes limit - pos negative; the outer max turns that into an empty
  // span.
  len = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(len, limit - pos)));
}

}  // namespace

// The adapter route gets the rectangle unclipped. On the software route clip_pair returns false
// when nothing is left to copy, and otherwise has adjusted both starts and the size together.
void bitmap_blit(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h) {
  if (!src || !dst || w <= 0 || h <= 0) return;
  if (to_adapter(dst, ADAPTER_CAP_BLIT)) {
    adapter_copy(src, sx, sy, dst, dx, dy, w, h, ADAPTER_BLIT_PLAIN_KIND, nullptr);
    return;
  }
  ScopedLock s(src, BMLOCK_READ_ONLY), d(dst, 0);
  if (!s || !d || !same_width(*s, *d)) return;
  if (!clip_pair(sx, sy, s->width, s->height, dx, dy, d->width, d->height, w, h)) return;
  pix_copy_rect(s->pixels, sx, sy, s->modulo, d->pixels, dx, dy, d->modulo, w, h, d->bytes_per_pixel);
}

// The heap test must rule out everything bitmap_blit would send to the adapter as well as any
// store that is not a HeapBitmap, because the casts below are unchecked. The null tests come
// first, since the later terms read through src and dst.
void bitmap_blit_direct(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h) {
  const uint32_t adapter = display_adapter_flags();
  const bool heap = src && dst && src->kind == BITMAP_COLOUR && dst->kind == BITMAP_COLOUR && src->store &&
                    dst->store && !(adapter & ADAPTER_OWN_BITMAPS) &&
                    !((adapter & ADAPTER_VIDEO_BITMAPS) && (src->video || dst->video)) &&
                    !(display_adapter_caps() & ADAPTER_CAP_BLIT) && w > 0 && h > 0;
  if (!heap) {
    bitmap_blit(src, sx, sy, dst, dx, dy, w, h);
    return;
  }
  const auto* s = static_cast<const HeapBitmap*>(src->store);
  const auto* d = static_cast<const HeapBitmap*>(dst->store);
  const int bpp = d->bytes_per_pixel;
  if (s->bytes_per_pixel != bpp || (bpp != 2 && bpp != 4)) return;  // no kernel for the pair
  if (!clip_pair(sx, sy, s->width, s->height, dx, dy, d->width, d->height, w, h)) return;
  // The heap record counts a row in bytes, while the kernels step in pixels: 1024 bytes per row at
  // 4 bytes per pixel gives a modulo of 256.
  const int src_modulo = s->bytes_per_row / bpp, dst_modulo = d->bytes_per_row / bpp;
  pix_copy_rect(s->pixels, sx, sy, src_modulo, d->pixels, dx, dy, dst_modulo, w, h, bpp);
}

void bitmap_blit_masked(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h,
                        const BitmapHandle* mask) {
  if (!src || !dst || !mask || w <= 0 || h <= 0) return;
  if (to_adapter(dst, ADAPTER_CAP_BLIT_MASKED)) {
    adapter_copy(src, sx, sy, dst, dx, dy, w, h, ADAPTER_BLIT_MASKED_KIND, mask);
    return;
  }
  ScopedLock s(src, BMLOCK_READ_ONLY), d(dst, 0), m(mask, BMLOCK_READ_ONLY);
  if (!s || !d || !m || !same_width(*s, *d)) return;
  // The mask is read at the source position, so the readable area is the overlap of source and
  // mask: a 100-pixel wide source with an 80-pixel mask is clipped as if it were 80 wide.
  if (!clip_pair(sx, sy, std::min(s->width, m->width), std::min(s->height, m->height), dx, dy, d->width, d->height, w,
                 h))
    return;
  pix_copy_rect_masked(s->pixels, sx, sy, s->modulo, d->pixels, dx, dy, d->modulo, w, h, m.pixels<const uint8_t>(),
                       m->modulo, d->bytes_per_pixel);
}

void bitmap_alpha_blit(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h,
                       const BitmapHandle* alpha) {
  if (!src || !dst || !alpha || w <= 0 || h <= 0) return;
  if (to_adapter(dst, ADAPTER_CAP_BLIT_ALPHA)) {
    adapter_copy(src, sx, sy, dst, dx, dy, w, h, ADAPTER_BLIT_ALPHA_KIND, alpha);
    return;
  }
  // The software form repeats the argument checks and does its own locking, so nothing is held
  // when it is called.
  bitmap_alpha_blit_sw(src, sx, sy, dst, dx, dy, w, h, alpha, nullptr, ALPHABLIT_BLEND);
}

// Three stores take part, or four in mode ALPHABLIT_OVER, which also reads dst_alpha. One failed
// lock abandons the whole blit before a pixel is written.
void bitmap_alpha_blit_sw(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h,
                          const BitmapHandle* alpha, const BitmapHandle* dst_alpha, int mode) {
  if (!src || !dst || !alpha || w <= 0 || h <= 0) return;
  if (mode == ALPHABLIT_OVER && !dst_alpha) return;
  ScopedLock s(src, BMLOCK_READ_ONLY), d(dst, 0), a(alpha, BMLOCK_READ_ONLY);
  // Other modes ignore dst_alpha even when it is given: o then stays empty, and the later tests of
  // o skip the plane.
  ScopedLock o(mode == ALPHABLIT_OVER ? dst_alpha : nullptr, BMLOCK_READ_ONLY);
  if (!s || !d || !a || (mode == ALPHABLIT_OVER && !o) || !same_width(*s, *d)) return;
  int64_t dw = d->width, dh = d->height;
  // The destination's alpha plane is read at the destination position, so a smaller one narrows
  // the area that may be written.
  if (o) dw = std::min<int64_t>(dw, o->width), dh = std::min<int64_t>(dh, o->height);
  if (!clip_pair(sx, sy, std::min(s->width, a->width), std::min(s->height, a->height), dx, dy, dw, dh, w, h)) return;
  // The alpha plane gets the source start and dst_alpha the destination start, both as clip_pair
  // left them; filling this record before clipping would misalign the planes.
  AlphaBlit b{s->pixels, s->modulo, sx, sy, d->pixels, d->modulo, dx, dy,
              a.pixels<const uint8_t>(), a->modulo, sx, sy,
              o ? o.pixels<const uint8_t>() : nullptr, o ? o->modulo : 0, dx, dy,
              w, h, d->format};
  pix_blit_alpha_kernel(b, mode, d->bytes_per_pixel);
}

void bitmap_fill_rect(BitmapHandle* bitmap, int x, int y, int w, int h, uint32_t colour) {
  if (!bitmap || w <= 0 || h <= 0) return;
  if (to_adapter(bitmap, ADAPTER_CAP_RECT_FILL)) {
    // The adapter takes the colour in a form that depends on the draw flags, so the flags are
    // fetched first and the same ones go with the call.
    uint32_t flags = adapter_draw_flags(bitmap);
    adapter_rect_fill(bitmap->store, x, y, w, h, adapter_draw_colour(colour, flags), flags);
    return;
  }
  ScopedLock d(bitmap, 0);
  if (!d || !clip_one(x, y, d->width, d->height, w, h)) return;
  pix_fill_rect(d->pixels, x, y, d->modulo, w, h, colour, 255, d->format, d->bytes_per_pixel);
}

BitmapHandle* bitmap_new_filled(int width, int height, uint32_t colour) {
  // Only a heap store of ours is known to be written whole below.
  const bool heap = !(display_adapter_flags() & ADAPTER_OWN_BITMAPS);
  // A store the adapter owns is requested cleared, because the clean-up below covers just our own
  // heap layout.
  BitmapHandle* bitmap = bitmap_new(width, height, heap ? BMNEW_UNCLEARED : 0, nullptr);
  if (!bitmap) return nullptr;
  if (heap) {
    // The fill leaves the row padding and the spare row: cleared as
    // bitmap_new clears them.
    ScopedLock d(bitmap, 0);
    if (d) {
      auto* rows = static_cast<uint8_t*>(d->pixels);
      const size_t row = size_t(d->modulo) * size_t(d->bytes_per_pixel);
      const size_t used = size_t(width) * size_t(d->bytes_per_pixel);
      // A width of 5 with a modulo of 8 at 4 bytes per pixel gives rows of 32 bytes with 20 used,
      // so 12 bytes are cleared at the end of each row.
      if (row > used)
        for (int y = 0; y < height; y++) std::memset(rows + size_t(y) * row + used, 0, row - used);
      // Row number height is the spare one after the last visible row; the write relies on the
      // heap store having been allocated with it.
      std::memset(rows + size_t(height) * row, 0, row);
    }
  }
  // The lock above ended with its block, so the fill takes its own and never nests inside another.
  bitmap_fill_rect(bitmap, 0, 0, width, height, colour);
  return bitmap;
}

void bitmap_draw_line(BitmapHandle* bitmap, int x1, int y1, int x2, int y2, uint32_t colour) {
  if (!bitmap) return;
  if (to_adapter(bitmap, ADAPTER_CAP_LINE)) {
    uint32_t flags = adapter_draw_flags(bitmap);
    adapter_line(bitmap->store, x1, y1, x2, y2, adapter_draw_colour(colour, flags), flags);
    return;
  }
  ScopedLock d(bitmap, 0);
  if (!d) return;
  // The end points are passed on unclipped; the buffer's width and height travel with it for the
  // pen to clip against. Cutting the end points here could change the slope of the line.
  PixelBuffer target{d->pixels, d->modulo, d->width, d->height, d->bytes_per_pixel, d->format};
  pix_draw_line(target, x1, y1, x2, y2, colour, 255);
}

void bitmap_fill_through_mask(const BitmapHandle* mask, int mx, int my, BitmapHandle* bitmap, int x, int y, int w,
                              int h, uint32_t colour, const uint8_t* bits, int row_bytes) {
  if (!bitmap || w <= 0 || h <= 0) return;
  // Bits given directly take precedence, and the mask handle is then not locked at all, so it may
  // be null.
  ScopedLock m(bits ? nullptr : mask, BMLOCK_READ_ONLY), d(bitmap, 0);
  if (!d || (!bits && !m)) return;
  // Bare bits carry no size, so their limit is set far beyond any int coordinate and just the
  // destination cuts the far edges. The caller must supply bits for all that remains.
  int64_t mw = bits ? int64_t{1} << 40 : m->width, mh = bits ? int64_t{1} << 40 : m->height;
  if (!clip_pair(mx, my, mw, mh, x, y, d->width, d->height, w, h)) return;
  const uint8_t* mbits = bits ? bits : m.pixels<const uint8_t>();
  int mmod = bits ? row_bytes : m->modulo;
  uint32_t v = argb_to_pixel(colour, d->format, 0);
  if (d->bytes_per_pixel == 4)
    pix_fill_masked32(mbits, mx, my, mmod, d.pixels<uint32_t>(), x, y, d->modulo, w, h, v);
  else if (d->bytes_per_pixel == 2)
    pix_fill_masked16(mbits, mx, my, mmod, d.pixels<uint16_t>(), x, y, d->modulo, w, h, static_cast<uint16_t>(v));
}

// Gathers the coverage, the optional texture and the destination planes into one CoveragePaint,
// which the kernel for the pixel size then works through. Which inputs count depends on mode:
// COVERAGE_ALPHA16 reads the 16-bit words and ignores alpha, alpha_bytes and source.
void alpha_blend_blit(const BitmapHandle* alpha, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h,
                      uint32_t colour, int mode, BitmapHandle* dst_alpha, int level, const uint16_t* coverage,
                      int coverage_row, const BitmapHandle* source, const uint8_t* alpha_bytes, int alpha_row) {
  if (!dst) {
    console_printf("ERROR! BLTALPHACHANNEL() CALLED WITH DST=NULL!\n");
    return;
  }
  if (mode == COVERAGE_BLEND && !dst_alpha && !coverage && !source && (adapter_hardware_bitmap_flags(1) & 1)) return;
  if (w <= 0 || h <= 0) return;
  const bool words = mode == COVERAGE_ALPHA16;
  if (words ? !coverage : (!alpha_bytes && !alpha)) return;
  // dst_alpha is locked for writing in these two modes alone; in the others it is left untouched
  // even when passed.
  const bool writes_alpha = mode == COVERAGE_ALPHA || mode == COVERAGE_ALPHA16;
  ScopedLock d(dst, 0);
  ScopedLock a(words || alpha_bytes ? nullptr : alpha, BMLOCK_READ_ONLY);
  ScopedLock t(words ? nullptr : source, BMLOCK_READ_ONLY);
  ScopedLock o(writes_alpha ? dst_alpha : nullptr, 0);
  // An input that was not asked for has an empty lock too, so each test first asks whether that
  // input is needed in this mode.
  if (!d || (!words && !alpha_bytes && !a) || (source && !words && !t) || (writes_alpha && dst_alpha && !o)) return;
  // Texture pixels are not converted to the destination's format, so a texture with another pixel
  // size cannot be used.
  if (t && t->bytes_per_pixel != d->bytes_per_pixel) return;
  // Limits of what is read at the coverage position and written at the
  // destination; coverage given as bare bytes has no size to clip to.
  int64_t cw = int64_t{1} << 40, ch = cw;
  // An alpha plane 80 wide with a texture 60 wide leaves cw at 60, since both are read from the
  // same position. With 16-bit coverage neither is locked and the open limit stands.
  if (a) cw = a->width, ch = a->height;
  if (t) cw = std::min<int64_t>(cw, t->width), ch = std::min<int64_t>(ch, t->height);
  int64_t dw = d->width, dh = d->height;
  if (o) dw = std::min<int64_t>(dw, o->width), dh = std::min<int64_t>(dh, o->height);
  if (!clip_pair(sx, sy, cw, ch, dx, dy, dw, dh, w, h)) return;
  CoveragePaint p{};
  // At most one of the two is in use: a is locked only when alpha_bytes is null, and each choice
  // brings its own row length.
  p.coverage = a ? a.pixels<const uint8_t>() : alpha_bytes;
  p.coverage_modulo = a ? a->modulo : alpha_row;
  p.coverage16 = coverage;
  p.coverage16_modulo = coverage_row;
  p.texture = t ? t->pixels : nullptr;
  p.texture_modulo = t ? t->modulo : 0;
  p.cx = sx, p.cy = sy;
  p.dst = d->pixels;
  p.dst_modulo = d->modulo;
  p.dst_alpha = o ? o.pixels<uint8_t>() : nullptr;
  p.dst_alpha_modulo = o ? o->modulo : 0;
  p.dx = dx, p.dy = dy, p.width = w, p.height = h;
  p.format = d->format;
  p.colour = argb_to_pixel(colour, d->format, 0);
  p.mode = mode;
  p.level = level;
  if (d->bytes_per_pixel == 4)
    pix_coverage_paint32(p);
  else if (d->bytes_per_pixel == 2)
    pix_coverage_paint16(p);
}

// The caller's limits are applied first and the stores' real sizes again inside alpha_blend_blit,
// so limits larger than the stores do no harm.
void alpha_blend_blit_clipped(const BitmapHandle* alpha, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w,
                              int h, int src_w, int src_h, int dst_w, int dst_h, uint32_t colour, int mode,
                              BitmapHandle* dst_alpha, int level, const uint16_t* coverage, int coverage_row,
                              const BitmapHandle* source, const uint8_t* alpha_bytes, int alpha_row) {
  // Forwarded before clipping so that the diagnostic is printed even for a rectangle that would be
  // clipped away.
  if (!dst) {
    alpha_blend_blit(alpha, sx, sy, dst, dx, dy, w, h, colour, mode, dst_alpha, level, coverage, coverage_row, source,
                     alpha_bytes, alpha_row);
    return;
  }
  // A dx of -3 with sx 0 and w 10 becomes dx 0, sx 3 and w 7.
  if (!clip_pair(sx, sy, src_w, src_h, dx, dy, dst_w, dst_h, w, h)) return;
  alpha_blend_blit(alpha, sx, sy, dst, dx, dy, w, h, colour, mode, dst_alpha, level, coverage, coverage_row, source,
                   alpha_bytes, alpha_row);
}

// Walks the rectangle in pieces that each lie within one tile: the first row and column may start
// inside the tile, later ones start at its edge, and the last are cut to the rectangle. Pieces are
// copied row by row for arrays and through bitmap_blit for handles.
void bitmap_tile(void* dst, int x, int y, int w, int h, const void* src, int offset_x, int offset_y, int tile_w,
                 int tile_h, int array_mode, int array_row) {
  if (!dst || !src || tile_w <= 0 || tile_h <= 0 || w <= 0 || h <= 0) return;
  int ox = tile_phase(offset_x, tile_w), oy = tile_phase(offset_y, tile_h);
  // Kept from before the cutting: the array holds the rectangle itself, so its positions are
  // relative to the original corner and its rows are the original width.
  const int x0 = x, y0 = y, row_pixels = w;
  if (!array_mode) {
    // Only the part inside the destination is visited.
    auto* d = static_cast<const BitmapHandle*>(dst);
    cut_span(x, w, ox, tile_w, bitmap_query(d, BMATTR_WIDTH));
    cut_span(y, h, oy, tile_h, bitmap_query(d, BMATTR_HEIGHT));
    if (w <= 0 || h <= 0) return;
  }
  // One extra piece for a partial start and one for a partial end. A height of 20 with tiles of 8
  // and a phase of 5 gives pieces of 3, 8, 8 and 1, which is 20 / 8 + 2 = 4.
  const int64_t rows = h / tile_h + 2, cols = w / tile_w + 2;
  int py = y, ty = oy;
  for (int64_t r = 0; r < rows; r++) {
    // The piece ends at the tile's edge or the rectangle's, whichever comes first; zero or less
    // means the rectangle is finished.
    int ph = std::min(tile_h - ty, y + h - py);
    if (ph <= 0) break;
    int px = x, tx = ox;
    for (int64_t c = 0; c < cols; c++) {
      int pw = std::min(tile_w - tx, x + w - px);
      if (pw <= 0) break;
      if (array_mode) {
        const auto* s = static_cast<const uint32_t*>(src);
        auto* out = static_cast<uint32_t*>(dst);
        for (int i = 0; i < ph; i++)
          std::memcpy(pixel_at(out, row_pixels, px - x0, py - y0 + i), pixel_at(s, array_row, tx, ty + i),
                      static_cast<size_t>(pw) * 4);
      } else {
        bitmap_blit(static_cast<const BitmapHandle*>(src), tx, ty, static_cast<BitmapHandle*>(dst), px, py, pw, ph);
      }
      px += pw;
      // The phase applies to the first piece of a row alone; the outer loop loads ox again for the
      // next row.
      tx = 0;
    }
    py += ph;
    ty = 0;
  }
}

void bitmap_draw_gradient(BitmapHandle* bitmap, int x, int y, int width, int height, const GradientSpec* gradient) {
  if (!bitmap) {
    console_printf("ERROR! DRAWGRADIENT() CALLED WITH DST=NULL!\n");
    return;
  }
  ScopedLock lock(bitmap, 0);
  if (!lock || !gradient) return;
  // The gradient spans the whole rectangle; only the part on the bitmap is
  // written, with the colours it has in the whole.
  int vx = x, vy = y, vw = width, vh = height;
  if (!clip_one(vx, vy, lock->width, lock->height, vw, vh)) return;
  // The fill record keeps the uncut rectangle, since the colours are worked out over its full
  // extent.
  GradientFill fill{lock->pixels, lock->bytes_per_pixel, lock->format, x, y, width, height, lock->modulo, gradient};
  // The visible part is given relative to the rectangle: x -10 and width 100 on a wide enough
  // bitmap give an offset of 10 and a width of 90.
  pix_gradient_fill_part(&fill, vx - x, vy - y, vw, vh);
}

// Nothing is clipped here: the rectangle must already lie inside both buffers, and the modulos
// count pixels, not bytes.
void pix_copy_rect(const void* src, int sx, int sy, int smod, void* dst, int dx, int dy, int dmod, int w, int h,
                   int bpp) {
  if (bpp == 4)
    pix_copy_rect32(static_cast<const uint32_t*>(src), sx, sy, smod, static_cast<uint32_t*>(dst), dx, dy, dmod, w, h);
  else if (bpp == 2)
    pix_copy_rect16(static_cast<const uint16_t*>(src), sx, sy, smod, static_cast<uint16_t*>(dst), dx, dy, dmod, w, h);
}

void pix_copy_rect_masked(const void* src, int sx, int sy, int smod, void* dst, int dx, int dy, int dmod, int w,
                          int h, const uint8_t* mask, int mmod, int bpp) {
  if (bpp == 4)
    pix_copy_rect_masked32(static_cast<const uint32_t*>(src), sx, sy, smod, static_cast<uint32_t*>(dst), dx, dy, dmod,
                           w, h, mask, mmod);
  else if (bpp == 2)
    pix_copy_rect_masked16(static_cast<const uint16_t*>(src), sx, sy, smod, static_cast<uint16_t*>(dst), dx, dy, dmod,
                           w, h, mask, mmod);
}

void pix_blit_alpha(const AlphaBlit& blit, int kind, int bpp) { pix_blit_alpha_kernel(blit, kind, bpp); }

void pix_fill_rect(void* pixels, int x, int y, int modulo, int w, int h, uint32_t colour, int level, int format,
                   int bpp) {
  if (w <= 0 || h <= 0) return;
  // Only the low byte counts, so 256 acts as 0 and 511 as 255, the opaque fill.
  level &= 255;
  uint32_t r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  if (bpp == 4) {
    if (level == 255)
      fill_rect32(static_cast<uint32_t*>(pixels), x, y, modulo, w, h, argb_to_pixel(colour, format, 0));
    else
      pix_tint32(static_cast<uint32_t*>(pixels), x, y, modulo, w, h, r << 16 | g << 8 | b, level, format);
  } else if (bpp == 2) {
    // The opaque fill needs the colour in the final format, while the tint takes it packed as 565
    // together with the format.
    if (level == 255)
      fill_rect16(static_cast<uint16_t*>(pixels), x, y, modulo, w, h,
                  static_cast<uint16_t>(argb_to_pixel(colour, format, 0)));
    else
      pix_tint16(static_cast<uint16_t*>(pixels), x, y, modulo, w, h, rgb565_pack(r, g, b), level, format);
  }
}

void pix_draw_line(const PixelBuffer& target, int x1, int y1, int x2, int y2, uint32_t colour, int alpha) {
  // The pen is handed bytes_per_pixel as a plain number, so sizes other than 2 and 4 are turned
  // away here.
  if (target.bytes_per_pixel != 2 && target.bytes_per_pixel != 4) return;
  PenRecord pen{};
  pen.target = target.pixels;
  pen.target_modulo = target.modulo;
  pen.bytes_per_pixel = target.bytes_per_pixel;
  pen.target_width = target.width;
  pen.target_height = target.height;
  pen.format = target.format;
  // The pen carries the colour twice, as a finished pixel and as separate channels.
  pen.colour = argb_to_pixel(colour, target.format, 0);
  pen.red = static_cast<uint8_t>(colour >> 16);
  pen.green = static_cast<uint8_t>(colour >> 8);
  pen.blue = static_cast<uint8_t>(colour);
  pen.level = pen.base_level = alpha & 255;
  pix_pen_line(&pen, x1, y1, x2, y2);
}
