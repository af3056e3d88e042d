// Scan fill of a polygon into a 1-bit mask (clip regions, masked shapes).
#pragma once

#include <cstdint>

#include "base/error_codes.h"

// Fills the polygon of count integer points (x, y pairs) into a mask of
// width x height bits with rows of modulo bytes; nothing outside the mask is
// touched. Row by row, every non-horizontal edge from point k - 1 to point k
// (point -1 being the last) whose y range holds the row (y_a <= y < y_b, and
// y_a < y <= y_b on the last row) crosses it at
// trunc(x_a + 0.5 + (x_b - x_a)(y - y_a) / (y_b - y_a)); the sorted crossings
// are filled pairwise, both ends included. A row with an odd number of
// crossings drops its last one. scratch holds at least count ints; NULL makes
// the fill take its own (ERR_MEM when that fails).
ErrorCode pix_fill_polygon_mask(uint8_t* mask, int modulo, int width, int height, int* scratch, const int* points,
                                int count);
