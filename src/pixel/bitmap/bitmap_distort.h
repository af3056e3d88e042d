// Geometric distortion of a bitmap with its mask or alpha plane into new
// handles: perspective, arc, polar and barrel (the kinds of distort_mapping.h).
// Every destination pixel is traced back into the source; with smoothing the
// source is averaged over an ellipse that follows the mapping (EWA), else
// the nearest pixel is taken.
#pragma once

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// The result carries a mask when the source has one, an alpha plane when it
// has one, and for a source with neither a mask (plain) or an alpha plane
// (smooth); what traces outside the source is transparent. Fails with
// ERR_WRONGUSAGE for bad numbers, ERR_BITMAP for a box that cannot be made,
// and the allocation and lock codes; nothing is set then.
ErrorCode bitmap_distort(const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha, int w, int h,
                         int kind, int count, const double* arguments, int smooth, BitmapHandle** out_bitmap,
                         BitmapHandle** out_mask, BitmapHandle** out_alpha, int* out_width, int* out_height);
