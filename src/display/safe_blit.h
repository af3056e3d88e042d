// The central blit: the one road by which drawing puts a bitmap rectangle
// into the current output. It clips the rectangle to both bitmaps and
// honours the OutputDevice: into a selected brush the colour is copied
// (through the source's mask or alpha plane), and the target's mask and
// alpha plane are written by the mask mode and the alpha intensity (SetMaskMode,
// SetAlphaIntensity) or, in SELMODE_COMBO, combined from the source's.
//
// This form serves the targets that exist without a window: given bitmaps
// and selected brush targets. Normal output to a display draws nothing
// here, and clip regions are not applied.
#pragma once

#include "core/error/error_codes.h"
#include "pixel/bitmap_handle.h"

struct VmState;
struct ClipRegion;

// SafeBlitFlags.
enum : int {
  SBLIT_IGNORE_CLIP = 0x01,
  SBLIT_NO_SPRITES = 0x02,
  SBLIT_BACK_BUFFER = 0x04,
  SBLIT_LAYERS = 0x08,
  SBLIT_KEEP_PLANES = 0x10,  // leave the output device's mask and alpha targets alone
  SBLIT_NO_PRESENT = 0x20,
  SBLIT_PRESENT = 0x40,
  SBLIT_HW_DBUF = 0x80,
};

// Copies the width x height rectangle at (srcx, srcy) of src (src_width x
// src_height) to (dstx, dsty) of dst (dst_width x dst_height); dst NULL means
// the current output. mask (a 1-bit mask) or else alpha (an alpha plane) of
// src makes the copy partial. Returns the first failure's code, else 0.
ErrorCode safe_blit(VmState* vm, const BitmapHandle* src, int srcx, int srcy, BitmapHandle* dst, int dstx, int dsty,
                    int width, int height, int src_width, int src_height, int dst_width, int dst_height, int flags,
                    const BitmapHandle* mask, const BitmapHandle* alpha, const ClipRegion* clip);
