// Sampling a locked source at a real-valued point for the distortions:
// nearest, bilinear, and an elliptical weighted average (EWA) whose ellipse
// follows the local derivatives of the mapping, so that a strongly shrunk
// area is averaged instead of aliased.
#pragma once

#include <cstdint>

#include "pixel/bitmap/bitmap_handle.h"

// A locked source picture with its optional planes.
struct DistortSource {
  const BitmapLock* colour;
  const uint8_t* mask;  // or NULL
  int mask_modulo;
  const uint8_t* alpha;  // or NULL
  int alpha_modulo;
  int width, height;
};

struct Rgba {
  int r, g, b, a;
};

// The colour and alpha of a source pixel: outside the source, and where the
// mask is clear, transparent black; the alpha plane's byte, else 255.
Rgba distort_source_pixel(const DistortSource& s, int64_t x, int64_t y);

// Bilinear mix of the 2 x 2 pixels around (u, v), rounded.
Rgba distort_bilinear(const DistortSource& s, double u, double v);

struct ResampleFilter {
  int width, height;
  double area;
  double table[1024];  // table[i] = exp(-i 4 ln 2 / 1024): 1/16 at the ellipse's edge
  double qa, qb, qc;  // Q = qa du^2 + qb du dv + qc dv^2, 1024 at the edge
  double ulimit, vlimit, uwidth, slope;
  int interpolate, too_large;
};
void resample_filter_init(ResampleFilter* f, int width, int height);
// Shapes the ellipse from the derivatives du/dx, du/dy, dv/dx, dv/dy.
void resample_filter_scale(ResampleFilter* f, const double d[4]);
// The weighted mean of the pixels inside the ellipse around (u, v) (the
// point already lowered by half a pixel); bilinear when the ellipse is
// tiny, huge or too thinly covered.
Rgba resample_filter_sample(const ResampleFilter& f, const DistortSource& s, double u, double v);
