// Conversions of the inbuilt engine's doubles to FreeType's fixed point.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

// Pixels to 26.6 by truncation. Far values clamp to 2^24 pixels, where the
// rasteriser's sums still fit; a value that is not a number becomes 0.
inline FT_Pos to_26_6(double pixels)
{
  if (!std::isfinite(pixels)) return 0;
  constexpr double kFar = 16777216.0;
  return FT_Pos(std::trunc(std::clamp(pixels, -kFar, kFar) * 64));
}

inline FT_Vector point_26_6(double x, double y) { return FT_Vector{to_26_6(x), to_26_6(y)}; }

// A factor to 16.16 by truncation, within the range FT_MulFix keeps.
inline FT_Fixed to_16_16(double factor)
{
  if (!std::isfinite(factor)) return 0;
  return FT_Fixed(std::trunc(std::clamp(factor, -32767.0, 32767.0) * 65536));
}

inline bool matrix_is_identity(const double* m) { return !m || (m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1); }

// m is xx, yx, xy, yy (a vector (u, v) goes to (u xx + v xy, u yx + v yy)).
inline void outline_apply_matrix(FT_Outline* outline, const double* m)
{
  if (matrix_is_identity(m)) return;
  FT_Matrix f{to_16_16(m[0]), to_16_16(m[2]), to_16_16(m[1]), to_16_16(m[3])};
  FT_Outline_Transform(outline, &f);
}
