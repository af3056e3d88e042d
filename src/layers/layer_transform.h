// Transform helpers of the layer system that drawing without layers needs
// too: splitting a turning matrix into its x and y scales, and flagging a
// transform whose scales differ (text is then rendered at a uniform scale
// only when they agree).
#pragma once

struct TransformRecord;

// The x and y scales of a matrix that turns by a whole number of degrees:
// the first table angle whose cosine has the sign of m00 and whose sine and
// cosine are in the ratio of m00 and m01 (compared as cross products, values
// within 1e-9 of 0 counting as 0) gives the x scale as the length of that
// row, and likewise m10 and m11 the y scale. False when either has no angle.
bool matrix_decompose(const double m[4], double* scale_x, double* scale_y);
// A matrix without turn or shear is left alone. Otherwise the non-uniform
// flag is set and, when the matrix decomposes, the scales are stored and the
// flag cleared again if they are within 0.01 of each other.
void transform_check_uniform(TransformRecord* t);
