// The geometry of the four distortions: the coefficients of each kind from
// the command's numbers, the box the result covers, and for each
// destination pixel the source point it comes from with the local
// derivatives of the mapping (which size the smoothing ellipse).
#pragma once

#include "base/error_codes.h"

enum DistortKind : int {
  DISTORT_PERSPECTIVE = 4,
  DISTORT_ARC = 9,
  DISTORT_POLAR = 10,
  DISTORT_BARREL = 12,
};

struct DistortMapping {
  int kind;
  int count;  // numbers given
  double c[10];  // the kind's coefficients
  int src_w, src_h;
  int out_x, out_y, out_w, out_h;  // the destination box
};

// Coefficients and bounds. Bad counts or values give ERR_WRONGUSAGE; a box
// that is not finite or does not fit an int gives ERR_BITMAP.
ErrorCode distort_setup(int kind, int count, const double* args, int w, int h, DistortMapping* out);

struct DistortPoint {
  bool valid;  // false: the pixel stays transparent
  double u, v;  // the source point, not yet lowered by half a pixel
  double d[4];  // du/dx, du/dy, dv/dx, dv/dy
};
// The source of destination pixel (j, i), counted from the box's top left.
void distort_map(const DistortMapping& m, int i, int j, DistortPoint* p);
