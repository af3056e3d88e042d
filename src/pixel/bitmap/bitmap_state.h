// The bitmap layer's globals: the mask mode and the alpha intensity that the
// central blit reads (runtime tags 4 and 6), and the shutdown of the engine.
#pragma once

#include <cstdint>

struct VmState;

enum : int {
  RTTAG_MASK_MODE = 4,         // MaskMode, initially MASKVISIBLE
  RTTAG_ALPHA_INTENSITY = 6,   // VANILLACOPY -1 or 0..255, initially 128
};
constexpr int ALPHA_VANILLACOPY = -1;

int bitmap_mask_mode();
void bitmap_set_mask_mode(int mode);
int bitmap_alpha_intensity();
void bitmap_set_alpha_intensity(int intensity);

// The graphics library's runtime attribute handlers (for
// runtime_set_handler_add / runtime_get_handler_add): tag 4 the mask mode,
// tag 6 the alpha intensity; 1 when the tag was taken, 0 for other tags.
int graphics_attr_set(VmState* vm, int tag, int value);
int graphics_attr_get(VmState* vm, int tag, int32_t* out);

// Frees the picture cache and the engine's own buffers and puts the globals
// back to their start values. The graphics library's shutdown calls it.
void pixel_free_all();
