// The outline of an ellipse, or of a pie slice of it, in whole degrees.
#pragma once

#include "pixel/kernels/polygon_clip.h"

// Vertices of the ellipse in the box (0, 0)-(2 rx, 2 ry): point(i) =
// (rx + (2 rx + 1) cos i / 2048, ry + (2 ry + 1) sin i / 2048) from the
// x1024 tables (integer division toward zero; any angle, negative ones
// included, is read modulo 360) for i = start, then start + 1 to end. Unless
// start is 0 and end 360, the centre (rx, ry) and the first point again close
// a pie slice. Returns the number of points, or 0 without writing when they
// would not fit in capacity.
int ellipse_sector_points(PolyPoint* points, int capacity, int rx, int ry, int start, int end);
