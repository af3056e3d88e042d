// The central blit: the one road by which drawing puts a bitmap rectangle
// into the current output. It clips the rectangle to both bitmaps and to the
// clip region, keeps the on-screen sprites above what it draws, applies the
// clip region's mask, and honours the OutputDevice: into a selected brush the
// colour is copied (through the source's mask or alpha plane), and the
// target's mask and alpha plane are written by the mask mode and the alpha
// intensity (SetMaskMode, SetAlphaIntensity) or, in SELMODE_COMBO, combined
// from the source's. A blit bound for the display itself goes into its
// visible back buffer (layers off), is recomposed from the layers (layers
// on), or goes straight to the window; the changed rectangle is then
// presented.
#pragma once

#include <cstddef>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;
struct ClipRegion;

// SafeBlitFlags.
enum : int {
  SBLIT_IGNORE_CLIP = 0x01,
  SBLIT_NO_SPRITES = 0x02,
  SBLIT_BACK_BUFFER = 0x04,  // layers off: into the visible back buffer
  SBLIT_LAYERS = 0x08,       // layers on: the object is a layer already; recompose
  SBLIT_KEEP_PLANES = 0x10,  // leave the output device's mask and alpha targets alone
  SBLIT_NO_PRESENT = 0x20,
  SBLIT_PRESENT = 0x40,      // into the visible back buffer and presented, whatever the layers flag
  SBLIT_HW_DBUF = 0x80,      // under hardware double buffering: straight to the display
};

// Copies the width x height rectangle at (srcx, srcy) of src (src_width x
// src_height) to (dstx, dsty) of dst (dst_width x dst_height); dst NULL means
// the current output. mask (a 1-bit mask) or else alpha (an alpha plane) of
// src makes the copy partial; clip is the region in force or NULL. A NULL
// src draws nothing. Returns the first failure's code (ERR_MEM when the clip
// mask's scratch cannot be had: nothing is drawn then), else 0.
ErrorCode safe_blit(VmState* vm, const BitmapHandle* src, int srcx, int srcy, BitmapHandle* dst, int dstx, int dsty,
                    int width, int height, int src_width, int src_height, int dst_width, int dst_height, int flags,
                    const BitmapHandle* mask, const BitmapHandle* alpha, const ClipRegion* clip);

// Frees the scratch of clip-mask blits (graphics_free_all).
void safe_blit_free_scratch();
// Tests: the scratch never grows past this many bytes (0: no limit).
void safe_blit_set_scratch_limit(size_t bytes);
