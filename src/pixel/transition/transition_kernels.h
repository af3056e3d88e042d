// The kernels behind the transition effects that reveal a new picture over
// an old one, and behind the matching brush effects: square pixelation, a
// dissolve mask from a random field, strips of a rolled-up picture, a water
// ripple and a swirl. The transition player computes each frame's
// parameters and calls a kernel once per frame; the kernels write pixels
// together with the destination's 1-bit mask or 8-bit alpha plane. Pixel
// buffers are 16- or 32-bit; every buffer comes as its first pixel (or
// byte) and its modulo (pixels for pixels, bytes for masks and planes).
#pragma once

#include <cmath>
#include <cstdint>

#include "base/error_codes.h"

// The pixels, masks and alpha planes of a source and a destination; a NULL
// mask or plane is absent.
struct TransitionPlanes {
  const void* src;
  int src_modulo;
  void* dst;
  int dst_modulo;
  const uint8_t* src_mask;
  int src_mask_modulo;
  uint8_t* dst_mask;
  int dst_mask_modulo;
  const uint8_t* src_alpha;
  int src_alpha_modulo;
  uint8_t* dst_alpha;
  int dst_alpha_modulo;
};

// ---- Pixelation ----------------------------------------------------------------------
// Blocks of block x block from the top-left (the last ones clipped). A block
// shows when its top-left source pixel does (its mask bit, else its alpha
// byte non-zero, else always): it is filled with that pixel and its mask bits
// set, or (no destination mask) its alpha bytes become the top-left alpha
// byte (0 without a source plane). A hidden block keeps its pixels and gets
// cleared bits or alpha bytes 0. A block below 1 counts as 1.
void pix_pixelate32(const TransitionPlanes* planes, int width, int height, int block);
void pix_pixelate16(const TransitionPlanes* planes, int width, int height, int block);

// ---- Dissolve --------------------------------------------------------------------------
// A pixel is hidden when (its random byte >= threshold) differs from invert.
// Alpha mode: hidden bytes become 0, shown ones the source byte (255 without
// a source). Mask mode: hidden bits are cleared, and so are those whose
// source bit (when a source mask is given) is clear; the others are set.
void pix_dissolve_mask(const uint8_t* src, uint8_t* dst, const uint8_t* random, int width, int height, int src_modulo,
                       int dst_modulo, int alpha, int invert, int threshold);

// ---- Masked copies and the roll ----------------------------------------------------------
// Copies a rectangle: with a source mask the pixels whose bit is set, the
// destination bits becoming the source bits; else with a source alpha plane
// where its byte is non-zero, pixel and byte, the destination byte becoming
// 0 elsewhere; else every pixel.
void pix_copy_masked_rect32(const TransitionPlanes* planes, int sx, int sy, int width, int height, int dx, int dy);
void pix_copy_masked_rect16(const TransitionPlanes* planes, int sx, int sy, int width, int height, int dx, int dy);

struct RollJob {
  TransitionPlanes planes;
  int length;  // n: the lines of the strip
  const double* angles;  // n angles
  int width, height;
  int columns;  // 1: the lines are columns, else rows
  int position;  // a
  int bytes_per_pixel;  // 2 or 4
  // Out: lines copied, the first destination line copied (-100000 when none).
  int lines_copied;
  int first_line;
};
// Destination line a - n + 1 + j receives source line a + trunc(angles[j] /
// (2 pi / n)), j = 0..n-1, where both lie inside the picture.
void pix_roll_copy(RollJob* job);

// ---- Water ripple and swirl ---------------------------------------------------------------
constexpr int TRANSITION_TABLE_SIZE = 6300;  // entry i: the function of i steps of 0.001

struct WaterJob {
  TransitionPlanes planes;  // src NULL: the destination itself, copied first
  const void* second;  // a picture to blend with, or NULL
  int second_modulo;
  int32_t* distances;  // width x height, filled by pix_water_init
  double* sines;  // TRANSITION_TABLE_SIZE
  double wave_length;  // lambda
  double amplitude, amplitude_factor;
  int half_frames;  // N
  int width, height;
  int format;  // PixelFormat
  int fade;  // 1: the alpha fades out with the frames
  int cx, cy, radius;
  int stored_frame;  // the frame a frame number of -1 redraws
  int32_t largest_distance;  // filled by pix_water_init
};
// Fills the sine table and the distance table isqrt((y - cy)² + (x - cx)²).
void pix_water_init(WaterJob* job);
// One ripple frame, f = 0..2N, or -1 for the stored frame. ERR_MEM, drawing
// nothing, when a copy cannot be had.
ErrorCode pix_water32(WaterJob* job, int frame);
ErrorCode pix_water16(WaterJob* job, int frame);

struct SwirlJob {
  TransitionPlanes planes;  // src NULL: the destination itself, copied first
  const void* second;
  int second_modulo;
  double* sines;  // TRANSITION_TABLE_SIZE each
  double* cosines;
  int width, height;
  int format;
  int fade;
};
void pix_swirl_init(SwirlJob* job);
// One swirl frame, f = 0..720 (turning up to 360, back down after); a
// negative frame turns the other way. ERR_MEM as for the water.
ErrorCode pix_swirl32(SwirlJob* job, int frame);
ErrorCode pix_swirl16(SwirlJob* job, int frame);

// Integer square root (floor); -1 for a negative argument. The double root
// of an int is within one of the floor; the two tests make it exact.
inline int isqrt(int x) {
  if (x < 0) return -1;
  int64_t g = static_cast<int64_t>(std::sqrt(static_cast<double>(x)));
  if (g * g > x) g--;
  if ((g + 1) * (g + 1) <= x) g++;
  return static_cast<int>(g);
}
