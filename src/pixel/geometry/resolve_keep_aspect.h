// Sizes given with #KEEPASPRAT on one side: that side follows from the other
// and the source's aspect ratio.
#pragma once

#include "base/error_codes.h"

// The script's KEEPASPRAT size code.
constexpr int KEEPASPRAT = 100000;

// w or h may be KEEPASPRAT (not both: ERR_WRONGUSAGE); the other side must be
// above 0 (ERR_BADDIMENSIONS), and so must the source size when a side is
// derived from it. w = h x source_w / source_h (or h likewise), rounded up
// from a fraction of .5; at least 1 pixel, and a result beyond the int range
// gives ERR_BADDIMENSIONS.
ErrorCode resolve_keep_aspect(int source_w, int source_h, int* w, int* h);
