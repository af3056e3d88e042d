// Gradient fills: a rectangle of 16- or 32-bit pixels painted with a linear
// (at an angle), radial (from a centre) or conical (around a centre)
// gradient between two colours or through up to 64 colour stops. Each row is
// one span: every pixel centre maps to a 16.16 position (0x10000 = 1.0) whose
// colour the colour-stop walker interpolates.
#pragma once

#include <cstdint>

// ---- The description (the gradient part of a fill style) -----------------------
enum GradientStyle : int32_t { GRADIENT_LINEAR = 2, GRADIENT_RADIAL = 3, GRADIENT_CONICAL = 4 };
constexpr int GRADIENT_MAX_STOPS = 64;

struct GradientColourStop {
  uint32_t colour;  // 0xRRGGBB
  double position;  // 0..1
};

struct GradientSpec {
  int32_t style;  // GradientStyle
  uint32_t start_color, end_color;  // 0xRRGGBB
  int32_t stop_count;  // 0, or stops in use (in the order given)
  int32_t angle;  // degrees (LINEAR and CONICAL)
  GradientColourStop stops[GRADIENT_MAX_STOPS];
  double center_x, center_y;  // fractions of the size (RADIAL, CONICAL)
  double balance;  // where the start colour sits (CONICAL)
  double border;  // the part of the radius left out (RADIAL)
};

// Style LINEAR, centre and balance 0.5, border 0; unless keep, also no
// colour stops and angle 0. The colours are left as they are.
void gradient_defaults(GradientSpec* gradient, int keep);

// ---- The colour-stop walker ------------------------------------------------------
struct GradientStop {
  int32_t position;  // 16.16
  uint16_t red, green, blue, alpha;  // an 8-bit channel c stored as c * 257; alpha unused (0)
};

enum GradientRepeat : int { GRADIENT_PAD = 2, GRADIENT_REFLECT = 3 };

// The segment the last position fell into. Positions are kept in 64 bits:
// the pad sentinels are INT32_MIN and INT32_MAX and a reflected segment may
// lie beyond them.
struct GradientWalker {
  uint32_t left_green, right_green;  // 8-bit
  uint32_t left_rb, right_rb;  // (red << 16) | blue, 8-bit each
  int64_t left_x, right_x;
  int64_t stepper;
  int stop_count;
  const GradientStop* stops;
  int repeat;  // GradientRepeat
  int reset;  // 1: the next position looks its segment up
};

void gradient_walker_init(GradientWalker* walker, const GradientStop* stops, int count, int repeat);
void gradient_walker_reset(GradientWalker* walker, int64_t position);
// The native colour of a 16.16 position: 0x00RRGGBB, and RGB565.
uint32_t gradient_walker_colour32(GradientWalker* walker, int64_t position);
uint16_t gradient_walker_colour16(GradientWalker* walker, int64_t position);

// ---- Span kernels --------------------------------------------------------------------
// What the span kernels of one fill read.
struct GradientParams {
  int style;  // GradientStyle
  GradientStop stops[GRADIENT_MAX_STOPS + 1];
  int stop_count;
  int32_t x1, y1, x2, y2;  // LINEAR: end points, 16.16
  int32_t cx, cy, r1;  // RADIAL: first circle; CONICAL: centre (16.16)
  double cdx, cdy, dr, a;  // RADIAL: differences to the second circle (pixels), A = cdx² + cdy² − dr²
  int64_t angle;  // CONICAL: degrees in 16.16
};

// Write count pixels for x, x + 1, ... of row y (bytes_per_pixel 2 or 4).
void pix_gradient_linear_span(const GradientParams* params, int x, int y, int count, void* out, int bytes_per_pixel,
                              int format);
void pix_gradient_radial_span(const GradientParams* params, int x, int y, int count, void* out, int bytes_per_pixel,
                              int format);
void pix_gradient_conical_span(const GradientParams* params, int x, int y, int count, void* out, int bytes_per_pixel,
                               int format);

// The span parameters that a fill of width x height derives from the description.
void gradient_params_setup(GradientParams* params, const GradientSpec* gradient, int width, int height);

// ---- The fill ----------------------------------------------------------------------------
struct GradientFill {
  void* pixels;  // the buffer origin
  int bytes_per_pixel;  // 2 or 4; other sizes are left alone
  int format;  // PixelFormat
  int x, y, width, height;  // the rectangle the gradient spans
  int modulo;  // pixels per row
  const GradientSpec* gradient;
};
void pix_gradient_fill(const GradientFill* fill);
// Only the part (vx, vy, vw, vh) of the rectangle, in rectangle coordinates,
// with the colours the whole fill gives there.
void pix_gradient_fill_part(const GradientFill* fill, int vx, int vy, int vw, int vh);
