// A brush's pixels changed by a colour operation or an effect, and shadow
// and border brushes made from another brush. Each command checks what its
// arguments alone decide, finds the brush for modification, checks what
// depends on the brush and runs one effect operation over the whole brush.
#include <algorithm>
#include <cstdint>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_distort.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/geometry/distort_mapping.h"
#include "pixel/effects/effect_ops.h"
#include "pixel/effects/filter_convolve.h"
#include "pixel/effects/quantize.h"

namespace {

// Keeps a level in the byte range: -5 gives 0 and 300 gives 255.
int clamp_level(double level) { return number_to_i32(std::clamp(level, 0.0, 255.0)); }  // NaN gives 0

// The brush of argument 1, found for modification.
ErrorCode modify(VmState* s, BrushRecord** b) { return brush_find_modify(s, arg_ref(s, 1), b); }

// BlurBrush, EmbossBrush, EdgeBrush and SharpenBrush: (id [, radius [, sigma]]).
int convolve(VmState* s, int kind, double fixed_sigma, bool sigma_argument)
{
  // The flag sets both the argument limit and where sigma comes from. Without it a third argument
  // is refused and fixed_sigma is used; with it sigma defaults to a third of the radius, so radius
  // 6 gives 2.
  arg_check_count(s, 1, sigma_argument ? 3 : 2, 0, 0);
  const double radius = arg_opt_number(s, 2, 0);
  const double sigma = sigma_argument ? arg_opt_number(s, 3, radius / 3) : fixed_sigma;
  if (radius < 0) return ERR_WRONGUSAGE;
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  if (code) return code;
  // The alpha plane is passed along with the pixels, but the mask is not, so a masked brush keeps
  // its outline.
  return bitmap_convolve(kind, b->bitmap, b->alpha, b->width, b->height, radius, sigma, nullptr);
}

// CreateShadowBrush and CreateBorderBrush: (id|nil, source, colour [, size [, sigma]]).
int shadow_border(VmState* s, bool shadow)
{
  // Both commands build a new brush that is larger than the source by size on every side. The
  // source is only read; its planes give the shape and the colour fills the whole bitmap.
  arg_check_count(s, 3, 5, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const ObjectRef source = arg_ref(s, 2);
  const uint32_t colour = number_to_u32(arg_check_number(s, 3));
  const int size = arg_opt_int(s, 4, 5);
  const double sigma = arg_opt_number(s, 5, size / 3.0);
  if (size < 1) return ERR_WRONGUSAGE;
  // A numbered target equal to the source is refused, because the free below would destroy the
  // source before it is read. An automatic request names no existing brush and cannot clash.
  if (!is_automatic_request(ref) && object_ref_equal(ref, source)) return ERR_WRONGUSAGE;
  ErrorCode code = free_for_reuse(s, ref);
  if (code) return code;
  // Looked up only after the free, so the pointer is not held across it.
  BrushRecord* from = nullptr;
  if ((code = brush_find(s, source, &from, 0)) != ERR_NONE) return code;
  // The grown size in 64 bits: a size past an int is no size.
  const int64_t w = int64_t{from->width} + 2 * int64_t{size}, h = int64_t{from->height} + 2 * int64_t{size};
  if (w > INT32_MAX || h > INT32_MAX) return ERR_BADDIMENSIONS;
  BitmapHandle* bitmap = bitmap_new(static_cast<int>(w), static_cast<int>(h), 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  // The bitmap is one flat colour from the low 24 bits; the visible shape comes entirely from the
  // alpha plane made next.
  bitmap_fill_rect(bitmap, 0, 0, static_cast<int>(w), static_cast<int>(h), colour & 0xFFFFFF);
  BitmapHandle* alpha = nullptr;
  // A shadow always needs an alpha plane. A border needs one only if the source has a mask or
  // alpha; around a fully opaque source the result is a plain filled rectangle, size larger on
  // each side, such as 110 by 60 for 100 by 50 and size 5.
  if (shadow || from->alpha || from->mask) {
    // The colour's top byte counts as transparency and is inverted into an opacity: 0 gives 255
    // and 0x40 gives 191.
    alpha = shadow_alpha_new(from->alpha, from->mask, 0, 0, from->width, from->height, size, sigma,
                             255 - static_cast<int>(colour >> 24), shadow ? 0 : 1, size >= 4);
    if (!alpha) {
      bitmap_free(bitmap);
      return ERR_MEM;
    }
  }
  const ObjectRef requested = ref;
  code = brush_add_record(&ref, 0, static_cast<int>(w), static_cast<int>(h), static_cast<int>(w), 0, nullptr, bitmap,
                          -1, nullptr, alpha, nullptr, nullptr);
  // The record was not made, so the bitmap and the alpha plane still belong to this function.
  if (code) {
    bitmap_free(bitmap);
    plane_free(alpha);
    return ERR_MEM;
  }
  return created(s, requested, ref);
}

}  // namespace

// ---- Colour operations ----

int cmd_tint_brush(VmState* s)
{
  // The colour and level are read before the brush is looked up, so a bad argument is reported
  // before a missing brush.
  arg_check_count(s, 3, 3, 0, 0);
  const uint32_t colour = number_to_u32(arg_check_number(s, 2));
  const int level = clamp_level(arg_level(s, 3));
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code : bitmap_tint(b->bitmap, 0, 0, b->width, b->height, colour, level);
}

int cmd_invert_brush(VmState* s)
{
  // Only the pixels are handed over, so mask and alpha plane stay as they were.
  return on_brush(s, [](BrushRecord* b) { return bitmap_invert(b->bitmap, b->width, b->height, nullptr); });
}

// Mixes the second brush into the first, which is the one changed. The second is only read, so it
// is found with the plain lookup rather than for modification.
int cmd_mix_brush(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  const ObjectRef source = arg_ref(s, 2);
  const int level = clamp_level(arg_level(s, 3));
  BrushRecord *b = nullptr, *from = nullptr;
  ErrorCode code = modify(s, &b);
  if (code || (code = brush_find(s, source, &from, 0)) != ERR_NONE) return code;
  // Both brushes are aligned at their top-left corners and only the common area is mixed: 100 by
  // 40 with 60 by 80 touches 60 by 40. The source's mask and alpha are passed, with its full size
  // beside the cut one.
  return bitmap_mix(b->bitmap, from->bitmap, from->mask, 0, 0, 0, 0, std::min(b->width, from->width),
                    std::min(b->height, from->height), level, from->alpha, from->width, from->height);
}

int cmd_brush_to_gray(VmState* s)
{
  return on_brush(s, [](BrushRecord* b) { return bitmap_to_grey(b->bitmap, b->width, b->height, 0, nullptr); });
}

// ---- Effects ----

int cmd_blur_brush(VmState* s) { return convolve(s, 'b', 0, true); }
// These three take a radius but no sigma, so a third argument is an error; the letter selects the
// kernel in bitmap_convolve.
int cmd_emboss_brush(VmState* s) { return convolve(s, 'e', 1.0, false); }
int cmd_edge_brush(VmState* s) { return convolve(s, 'g', 0.0, false); }
int cmd_sharpen_brush(VmState* s) { return convolve(s, 's', 1.0, false); }

int cmd_solarize_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  // Unlike the tint and mix levels, the threshold is not clamped to 0 to 255 here.
  const int threshold = number_to_i32(arg_level(s, 2));
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code : bitmap_solarize(b->bitmap, b->width, b->height, threshold);
}

int cmd_gamma_brush(VmState* s)
{
  arg_check_count(s, 4, 4, 0, 0);
  // One factor per colour channel, all three required.
  const double red = arg_check_number(s, 2), green = arg_check_number(s, 3), blue = arg_check_number(s, 4);
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code : bitmap_gamma(b->bitmap, b->width, b->height, red, green, blue);
}

int cmd_contrast_brush(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  const int direction = arg_check_int(s, 2);
  const int count = arg_opt_int(s, 3, 1);
  // The count defaults to 1, and zero or less is refused before the brush is looked up.
  if (count <= 0) return ERR_WRONGUSAGE;
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code : bitmap_contrast(b->bitmap, b->width, b->height, direction, count, nullptr);
}

int cmd_modulate_brush(VmState* s)
{
  arg_check_count(s, 4, 4, 0, 0);
  const double brightness = arg_check_number(s, 2), saturation = arg_check_number(s, 3), hue = arg_check_number(s, 4);
  // Negative factors are refused for all three values, hue included.
  if (brightness < 0 || saturation < 0 || hue < 0) return ERR_WRONGUSAGE;
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code : bitmap_modulate(b->bitmap, b->width, b->height, brightness, saturation, hue);
}

int cmd_sepia_tone_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  // Kept as a double, so a percentage is not rounded to a whole level.
  const double threshold = arg_level(s, 2);
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code : bitmap_sepia(b->bitmap, b->width, b->height, threshold);
}

int cmd_charcoal_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const double radius = arg_check_number(s, 2);
  if (radius < 0) return ERR_WRONGUSAGE;
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  // The script sets only the radius; the last value is fixed at 1.0.
  return code ? code : bitmap_charcoal(b->bitmap, b->alpha, b->width, b->height, radius, 1.0);
}

int cmd_swirl_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const int degrees = arg_check_int(s, 2);
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  // A swirl moves pixels, so mask and alpha go along; otherwise the outline would no longer match
  // the picture.
  return code ? code : bitmap_swirl(b->bitmap, b->mask, b->alpha, b->width, b->height, degrees);
}

int cmd_pixelate_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const int size = arg_check_int(s, 2);
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  if (code) return code;
  // The upper limit depends on the brush, so this check has to follow the lookup. A block may not
  // exceed the shorter side: a 40 by 30 brush accepts 1 to 30.
  if (size < 1 || size > std::min(b->width, b->height)) return ERR_WRONGUSAGE;
  return bitmap_pixelate(b->bitmap, b->mask, b->alpha, b->width, b->height, size);
}

int cmd_brush_to_monochrome(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  // Dithering is on unless the script passes 0.
  const int dither = arg_opt_int(s, 2, 1);
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code : bitmap_monochrome(b->bitmap, b->width, b->height, dither);
}

int cmd_water_ripple_brush(VmState* s)
{
  arg_check_count(s, 1, 6, 0, 0);
  // Everything but the brush is optional. The centre defaults to 0.5, 0.5, and frame picks the
  // step of the ripple, so a script can animate it by changing that number.
  const int wave = arg_opt_int(s, 2, 32), ripple = arg_opt_int(s, 3, 1), frame = arg_opt_int(s, 4, 0);
  const double cx = arg_opt_number(s, 5, 0.5), cy = arg_opt_number(s, 6, 0.5);
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code
              : bitmap_water_ripple(b->bitmap, b->mask, b->alpha, b->width, b->height, wave, ripple, frame, cx, cy);
}

int cmd_oil_paint_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const double radius = arg_check_number(s, 2);
  // Zero is accepted; only a negative radius is refused.
  if (radius < 0) return ERR_WRONGUSAGE;
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  return code ? code : bitmap_oil_paint(b->bitmap, b->width, b->height, radius);
}

int cmd_quantize_brush(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  const int colours = arg_opt_int(s, 2, 256), dither = arg_opt_int(s, 3, 1);
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  if (code) return code;
  // Checked after the lookup, so with a missing brush and a bad colour count the script gets the
  // lookup's error.
  if (colours < 1 || colours > 256) return ERR_WRONGUSAGE;
  return bitmap_quantize(b->bitmap, b->width, b->height, colours, dither);
}

// ---- Shadow and border brushes ----

int cmd_create_shadow_brush(VmState* s) { return shadow_border(s, true); }
// The false turns the alpha plane into an optional one, as the border of an opaque source needs
// none.
int cmd_create_border_brush(VmState* s) { return shadow_border(s, false); }

int cmd_flip_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const int direction = arg_check_int(s, 2);
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  // Any nonzero direction counts as 1. All three planes are flipped together so that they stay
  // aligned.
  return code ? code : bitmap_flip(b->bitmap, b->mask, b->alpha, b->width, b->height, direction != 0);
}

// ---- Distortion ----

namespace {

// (id, numbers up to count [, flag]): the flag stands at count + 2.
int distort(VmState* s, int method, int count)
{
  const ObjectRef ref = arg_ref(s, 1);
  // The flag has a fixed place even when numbers before it are left out: for an arc with count 4
  // it is argument 6, so a script must fill the gap with nil to reach it.
  const int smooth = arg_opt_int(s, count + 2, 0);
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find_modify(s, ref, &b);
  if (code) return code;
  double numbers[16] = {};
  int given = 0;
  // Reading ends at the first absent number, so later ones after a gap are ignored. given tells
  // bitmap_distort how many were supplied, which lets it tell a missing value from a zero.
  while (given < count && !arg_is_absent(s, 2 + given)) {
    numbers[given] = arg_check_number(s, 2 + given);
    given++;
  }
  if (method == DISTORT_PERSPECTIVE) {
    // The destinations of the corners top-left, top-right, bottom-right,
    // bottom-left, each after its source corner.
    const double corners[4][2] = {{0, 0}, {double(b->width), 0}, {double(b->width), double(b->height)},
                                  {0, double(b->height)}};
    // Each corner becomes four values: source x, source y, destination x, destination y. For a 100
    // by 50 brush the third corner fills pairs 8 to 11 with 100, 50 and the script's fifth and
    // sixth numbers. A separate array is needed because writing into numbers directly would
    // overwrite destinations not yet read.
    double pairs[16];
    for (int i = 0; i < 4; i++) {
      pairs[i * 4] = corners[i][0];
      pairs[i * 4 + 1] = corners[i][1];
      pairs[i * 4 + 2] = numbers[i * 2];
      pairs[i * 4 + 3] = numbers[i * 2 + 1];
    }
    std::copy(pairs, pairs + 16, numbers);
    given = 16;
  }
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  int w = 0, h = 0;
  code = bitmap_distort(b->bitmap, b->mask, b->alpha, b->width, b->height, method, given, numbers, smooth, &bitmap,
                        &mask, &alpha, &w, &h);
  // On failure the brush keeps its old planes and size.
  if (code) return code;
  // Planes and size are replaced in one call, as a distorted picture need not have the old
  // dimensions.
  brush_replace_planes(b, bitmap, mask, alpha, w, h);
  return 0;
}

}  // namespace

int cmd_perspective_distort_brush(VmState* s)
{
  // The id and all eight corner coordinates are required; only the smooth flag may be left out.
  arg_check_count(s, 9, 10, 0, 0);
  return distort(s, DISTORT_PERSPECTIVE, 8);
}

int cmd_arc_distort_brush(VmState* s)
{
  arg_check_count(s, 2, 6, 0, 0);
  return distort(s, DISTORT_ARC, 4);
}

int cmd_polar_distort_brush(VmState* s)
{
  // All six numbers may be omitted, so the id alone is a valid call.
  arg_check_count(s, 1, 8, 0, 0);
  return distort(s, DISTORT_POLAR, 6);
}

int cmd_barrel_distort_brush(VmState* s)
{
  // At least three numbers are required and ten are allowed, which puts the flag at argument 12.
  arg_check_count(s, 4, 12, 0, 0);
  return distort(s, DISTORT_BARREL, 10);
}
