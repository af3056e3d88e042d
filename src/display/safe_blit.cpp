#include "display/safe_blit.h"

#include "core/objects/object_registry.h"
#include "display/output_state.h"
#include "pixel/bitmap_blit.h"
#include "pixel/bitmap_planes.h"
#include "pixel/bitmap_state.h"
#include "pixel/clip_blit_rect.h"

namespace {

// The mask mode a mask target is written with: a given destination copies,
// the mask output itself follows SetMaskMode.
int mask_target_mode(const BitmapHandle* dst) { return dst ? MASKVANILLACOPY : bitmap_mask_mode(); }

// The byte an alpha target gets where the source is visible.
uint8_t alpha_target_level(const BitmapHandle* dst)
{
  int intensity = bitmap_alpha_intensity();
  if (dst || intensity == ALPHA_VANILLACOPY) return 255;
  return static_cast<uint8_t>(intensity < 0 ? 0 : intensity > 255 ? 255 : intensity);
}

}  // namespace

ErrorCode safe_blit(VmState*, const BitmapHandle* src, int srcx, int srcy, BitmapHandle* dst, int dstx, int dsty,
                    int width, int height, int src_width, int src_height, int dst_width, int dst_height, int flags,
                    const BitmapHandle* mask, const BitmapHandle* alpha, const ClipRegion*)
{
  if (srcx < 0 || srcy < 0) return ERR_NONE;
  if (!clip_blit_rect(nullptr, &srcx, &srcy, &dstx, &dsty, &width, &height, src_width, src_height, dst_width,
                      dst_height, 0))
    return ERR_NONE;
  OutputState* out = output_current();
  const OutputDevice& dev = out->device;
  // A blit bound for the display itself reaches a window only.
  if (!dst && dev.kind == OBJ_DISPLAY) return ERR_NONE;
  const bool planes = !(flags & SBLIT_KEEP_PLANES);
  BitmapHandle* tmask = planes ? dev.target_mask : nullptr;
  BitmapHandle* talpha = planes ? dev.target_alpha : nullptr;

  if (mask) {
    if (dst) bitmap_blit_masked(src, srcx, srcy, dst, dstx, dsty, width, height, mask);
    if (tmask)
      mask_copy_rect(mask, srcx, srcy, tmask, dstx, dsty, width, height, mask_target_mode(dst), nullptr, 0);
    if (talpha) mask_set_alpha(mask, srcx, srcy, talpha, dstx, dsty, width, height, alpha_target_level(dst));
  } else if (alpha) {
    const int combo = out->combo_alpha_mode;
    if (dst) {
      if (talpha && combo == 0)
        bitmap_blit(src, srcx, srcy, dst, dstx, dsty, width, height);
      else if (talpha && combo == 1)
        bitmap_alpha_blit_sw(src, srcx, srcy, dst, dstx, dsty, width, height, alpha, nullptr, 1);
      else if (talpha && combo == 2)
        bitmap_alpha_blit_sw(src, srcx, srcy, dst, dstx, dsty, width, height, alpha, talpha, 2);
      else
        bitmap_alpha_blit(src, srcx, srcy, dst, dstx, dsty, width, height, alpha);
    }
    if (tmask) alpha_to_mask(alpha, srcx, srcy, tmask, dstx, dsty, width, height, mask_target_mode(dst));
    if (talpha) {
      const int intensity = bitmap_alpha_intensity();
      int mode = combo == 1 ? ALPHA_COPY_NONZERO : combo == 2 ? ALPHA_OVER : ALPHA_COPY;
      int level = 0;
      if (!dst && intensity != ALPHA_VANILLACOPY) mode = ALPHA_LEVEL_NONZERO, level = intensity;
      alpha_copy_clipped(alpha, srcx, srcy, talpha, dstx, dsty, width, height, src_width, src_height, dst_width,
                         dst_height, mode, level);
    }
  } else {
    if (dst) bitmap_blit(src, srcx, srcy, dst, dstx, dsty, width, height);
    if (tmask) mask_fill_rect(tmask, dstx, dsty, width, height, mask_target_mode(dst));
    if (talpha) alpha_fill_rect(talpha, dstx, dsty, width, height, alpha_target_level(dst));
  }
  return ERR_NONE;
}
