/*
 * Draws a polygon or line by describing the targets in a PenRecord and letting the pen kernels
 * write the pixels. Targets come from locked handles or raw buffers; the clip, its mask and the
 * fill bitmap then each narrow one clip rectangle. Thin lines go directly to the pen, while other
 * shapes are drawn into a coverage image first and plotted from there. The pen must be complete
 * before either path starts, and the locks last until the function returns.
 */
#include "layers/raster_polygon.h"

#include <algorithm>

#include "layers/shape_coverage.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/kernels/pen_kernels.h"
#include "pixel/kernels/pixel_format.h"

namespace {

// Sums are formed in 64 bits and pinned to the int range here, so a far-off coordinate stays far
// off instead of wrapping round to the other side.
int saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Cuts the pen's clip rectangle to (x, y, width, height), turning clipping on.
void clip_to(PenRecord* pen, int64_t x, int64_t y, int64_t width, int64_t height)
{
  // The first rectangle is taken whole: until the flag is set the stored fields are zero, and
  // intersecting with them would leave nothing.
  if (!pen->clip) {
    pen->clip = 1;
    pen->clip_x = saturate(x), pen->clip_y = saturate(y);
    pen->clip_width = saturate(width), pen->clip_height = saturate(height);
    return;
  }
  // A clip at x 10 of width 50 cut to a fill spanning 0 to 25 gives x0 10, x1 25 and width 15. A
  // fill ending at 8 would give -2, which becomes an empty width of 0.
  const int64_t x0 = std::max<int64_t>(pen->clip_x, x), y0 = std::max<int64_t>(pen->clip_y, y);
  const int64_t x1 = std::min<int64_t>(int64_t{pen->clip_x} + pen->clip_width, x + width);
  const int64_t y1 = std::min<int64_t>(int64_t{pen->clip_y} + pen->clip_height, y + height);
  pen->clip_x = saturate(x0), pen->clip_y = saturate(y0);
  pen->clip_width = saturate(std::max<int64_t>(x1 - x0, 0)), pen->clip_height = saturate(std::max<int64_t>(y1 - y0, 0));
}

// Needs the pen's format and bytes_per_pixel, so it must run after the target has been described.
void set_colour(PenRecord* pen, uint32_t colour)
{
  pen->colour = argb_to_pixel(colour & 0xFFFFFF, pen->format, 0);
  // Blends mix the channels the format keeps, widened to 8 bits.
  const uint32_t kept = pen->bytes_per_pixel == 2 ? pixel_to_argb(pen->colour, pen->format, 0) : colour;
  pen->red = static_cast<uint8_t>(kept >> 16);
  pen->green = static_cast<uint8_t>(kept >> 8);
  pen->blue = static_cast<uint8_t>(kept);
}

}  // namespace

ErrorCode raster_polygon(const RasterPolygon& j)
{
  const RasterRawTargets* raw = j.raw;
  // When raw buffers are given the handles are ignored, and these locks hold nothing.
  ScopedLock colour(raw ? nullptr : j.bitmap, 0), mask(raw ? nullptr : j.mask, 0),
      alpha(raw ? nullptr : j.alpha, 0);
  ScopedLock fill(j.fill, BMLOCK_READ_ONLY), clip_mask(j.clip ? j.clip->mask : nullptr, BMLOCK_READ_ONLY);
  // A target that cannot be reached draws nothing.
  if (!raw && ((j.bitmap && !colour) || (j.mask && !mask) || (j.alpha && !alpha))) return ERR_NONE;
  // Without its fill or clip mask the shape would come out in the wrong colour or outside the
  // clip, so nothing is drawn.
  if ((j.fill && !fill) || (j.clip && j.clip->mask && !clip_mask)) return ERR_NONE;

  // Zeroed so that absent planes stay NULL and clipping starts switched off.
  PenRecord pen{};
  if (raw) {
    pen.target = raw->pixels.pixels;
    pen.target_modulo = raw->pixels.modulo;
    pen.bytes_per_pixel = raw->pixels.pixels ? raw->pixels.bytes_per_pixel : 0;
    pen.format = raw->pixels.format;
    pen.target_width = raw->pixels.width, pen.target_height = raw->pixels.height;
    pen.mask = raw->mask, pen.mask_modulo = raw->mask_row_bytes;
    pen.alpha = raw->alpha, pen.alpha_modulo = raw->alpha_row_bytes;
  } else {
    // The size starts from the first target present and shrinks to the smallest: colour 100 wide
    // with a mask 96 wide limits the pen to 96.
    const ScopedLock& sized = colour ? colour : mask ? mask : alpha;
    if (!sized) return ERR_NONE;
    pen.target_width = sized->width, pen.target_height = sized->height;
    if (colour) {
      pen.target = colour->pixels;
      pen.target_modulo = colour->modulo;
      pen.bytes_per_pixel = colour->bytes_per_pixel;
      pen.format = colour->format;
    }
    if (mask) {
      pen.mask = mask.pixels<uint8_t>(), pen.mask_modulo = mask->modulo;
      pen.target_width = std::min(pen.target_width, mask->width);
      pen.target_height = std::min(pen.target_height, mask->height);
    }
    if (alpha) {
      pen.alpha = alpha.pixels<uint8_t>(), pen.alpha_modulo = alpha->modulo;
      pen.target_width = std::min(pen.target_width, alpha->width);
      pen.target_height = std::min(pen.target_height, alpha->height);
    }
  }
  pen.mask_mode = j.mask_mode;
  set_colour(&pen, j.colour);
  // Transparency 55 gives level 200; values outside 0..255 are clamped first, so -5 is fully
  // opaque.
  pen.level = pen.base_level = 255 - std::clamp(j.transparency, 0, 255);
  if (j.clip) {
    clip_to(&pen, j.clip->x, j.clip->y, j.clip->width, j.clip->height);
    if (clip_mask) {
      pen.clip_mask = clip_mask.pixels<const uint8_t>();
      pen.clip_mask_modulo = clip_mask->modulo;
      clip_to(&pen, j.clip->x, j.clip->y, clip_mask->width, clip_mask->height);  // never read past the mask
    }
  }
  // A fill with another pixel size is ignored and the shape is drawn in the plain colour.
  if (fill && fill->bytes_per_pixel == pen.bytes_per_pixel) {
    // The colour source is read where the pen plots: only where it reaches.
    pen.texture = fill->pixels;
    pen.texture_modulo = fill->modulo;
    clip_to(&pen, 0, 0, fill->width, fill->height);
  }

  // This path never uses the job's width and height, and a thickness of zero or less also counts
  // as thin.
  if (j.line && j.line_thickness <= 1) {
    const int x1 = saturate(int64_t{j.x} + j.line->x1), y1 = saturate(int64_t{j.y} + j.line->y1);
    const int x2 = saturate(int64_t{j.x} + j.line->x2), y2 = saturate(int64_t{j.y} + j.line->y2);
    if (j.antialias) {
      pix_pen_line(&pen, x1, y1, x2, y2);
    } else {
      pen.thickness = 1;
      pix_pen_thick_line(&pen, x1, y1, x2, y2);
    }
    return ERR_NONE;
  }

  ScopedCoverage coverage;
  // Shapes are drawn relative to the coverage's own origin; x and y are added only when the pen
  // plots it.
  ErrorCode code = coverage.create(j.width, j.height);
  if (!code) {
    if (j.line)
      code = cv_draw_line(coverage.get(), j.line->x1, j.line->y1, j.line->x2, j.line->y2, j.antialias,
                          j.line_thickness);
    else
      code = cv_draw_points(coverage.get(), j.points, j.count, j.filled ? 0 : j.antialias,
                            j.filled ? 0 : j.outline_thickness);
  }
  // A failed create or drawing call ends here, so an incomplete coverage is never plotted.
  if (code) return coverage_stop(code);
  pix_pen_coverage(coverage->data, j.x, j.y, &pen, coverage->width, coverage->height, coverage->step, !j.antialias);
  return ERR_NONE;
}
