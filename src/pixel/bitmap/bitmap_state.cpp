/*
 * Holds the current mask mode and alpha intensity as globals, reached through plain accessors or
 * by attribute tag, and provides the clean-up that resets them along with the picture cache and
 * the scale tables.
 */
#include "pixel/bitmap/bitmap_state.h"

#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_picture_cache.h"
#include "pixel/kernels/mask_kernels.h"

namespace {

int g_mask_mode = MASKVISIBLE;
int g_alpha_intensity = 128;

}  // namespace

int bitmap_mask_mode() { return g_mask_mode; }
void bitmap_set_mask_mode(int mode) { g_mask_mode = mode; }
int bitmap_alpha_intensity() { return g_alpha_intensity; }
void bitmap_set_alpha_intensity(int intensity) { g_alpha_intensity = intensity; }

// Returns 1 when the tag is one of these two settings, 0 to tell the caller it is not handled
// here.
int graphics_attr_set(VmState*, int tag, int value) {
  switch (tag) {
    case RTTAG_MASK_MODE: g_mask_mode = value; return 1;
    case RTTAG_ALPHA_INTENSITY: g_alpha_intensity = value; return 1;
    default: return 0;
  }
}

int graphics_attr_get(VmState*, int tag, int32_t* out) {
  switch (tag) {
    case RTTAG_MASK_MODE: *out = g_mask_mode; return 1;
    case RTTAG_ALPHA_INTENSITY: *out = g_alpha_intensity; return 1;
    default: return 0;
  }
}

void pixel_free_all() {
  image_cache_free();
  bitmap_scale_tables_free();
  // Same values as the initialisers above; keep both in step.
  g_mask_mode = MASKVISIBLE;
  g_alpha_intensity = 128;
}
