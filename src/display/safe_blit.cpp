#include "display/safe_blit.h"

#include "core/objects/object_registry.h"
#include "base/mem.h"
#include "display/clip_region.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_heap.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/bitmap_state.h"
#include "pixel/kernels/clip_blit_rect.h"
#include "pixel/kernels/mask_kernels.h"

namespace {

// The one scratch of clip-mask blits: it only grows, and one such blit runs
// at a time. It is wrapped as a plane or mask handle of the source's size.
struct Scratch {
  uint8_t* memory = nullptr;
  size_t capacity = 0;
  size_t limit = 0;
  BitmapHandle handle{};
  HeapBitmap store{};
} g_scratch;

uint8_t* scratch_reserve(size_t bytes)
{
  if (bytes <= g_scratch.capacity) return g_scratch.memory;
  if (g_scratch.limit && bytes > g_scratch.limit) return nullptr;
  auto* grown = static_cast<uint8_t*>(mem_alloc(bytes, 0));
  if (!grown) return nullptr;
  mem_free(g_scratch.memory);
  g_scratch.memory = grown;
  g_scratch.capacity = bytes;
  return grown;
}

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

// The back buffer's picture is stretched into the window: what is drawn into
// the visible back buffer also goes into the work buffer, which is presented.
bool stretched(const DisplayRecord* d) { return d->autoscale && d->scale_width && d->scale_height; }

// The display the blit draws on: the current one, while its output is the
// current output (not before displays exist).
DisplayRecord* blit_display(const OutputState* out)
{
  DisplayRecord* d = display_current();
  return d && &d->output == out ? d : nullptr;
}

// Shows the rectangle of the visible back buffer (of the work buffer when the
// display is stretched) in the window.
void present_back(DisplayRecord* d, int x, int y, int width, int height)
{
  const BitmapHandle* from = stretched(d) ? d->work_buffer : d->base_buffer;
  display_present_rect(from, x, y, d, x, y, width, height, DREFRESH_SCALE);
}

// A clip-mask plane in an adapter's own bitmap: made for one blit, freed after.
struct OwnedPlane {
  BitmapHandle* handle = nullptr;
  ~OwnedPlane() { plane_free(handle); }
};

struct PlaneLock {
  BitmapLock lock{};
  explicit PlaneLock(const BitmapHandle* plane, int flags = BMLOCK_READ_ONLY)
  {
    if (plane) bitmap_lock(plane, flags, &lock);
  }
  ~PlaneLock() { bitmap_unlock(&lock); }
  uint8_t* bits() const { return lock.token ? static_cast<uint8_t*>(lock.pixels) : nullptr; }
};

// Combines the clip region's mask with the source's mask or alpha plane into
// a plane covering src_width x (sy + height) (a mask, or an alpha plane when
// the source has only alpha), which then stands for it. False without
// memory for the plane.
bool clip_with_mask(const BitmapHandle* src, int sx, int sy, int dx, int dy, int width, int height, int src_width,
                    const ClipRegion* clip, const BitmapHandle** mask, const BitmapHandle** alpha, OwnedPlane* owned)
{
  const bool to_alpha = !*mask && *alpha;
  const int rows = sy + height;
  int64_t row_pixels = bitmap_query(src, BMATTR_ROW_PIXELS);
  if (row_pixels < src_width) row_pixels = src_width;
  const int64_t row_bytes = to_alpha ? alpha_row_bytes(src_width) : mask_row_bytes(row_pixels);
  const int64_t bytes = plane_block_bytes(rows, row_bytes);
  if (row_bytes <= 0 || bytes <= 0) return false;
  const BitmapHandle* plane = nullptr;
  if (display_adapter_flags() & ADAPTER_OWN_BITMAPS) {
    owned->handle = to_alpha ? alpha_plane_new(src_width, rows, 1, nullptr, 0)
                             : mask_new(src, src_width, rows, 1, nullptr, 0);
    plane = owned->handle;
  } else if (uint8_t* memory = scratch_reserve(static_cast<size_t>(bytes))) {
    plane_wrap(&g_scratch.handle, &g_scratch.store, to_alpha ? BITMAP_ALPHA : BITMAP_MASK, memory, src_width, rows,
               static_cast<int>(row_bytes));
    plane = &g_scratch.handle;
  }
  if (!plane) return false;
  PlaneLock out(plane, 0), region(clip->mask), src_mask(*mask), src_alpha(*alpha);
  if (!out.bits() || !region.bits()) return false;
  ClipMaskCombine a{};
  a.region = region.bits();
  a.region_modulo = region.lock.modulo;
  a.region_x = clip->x;
  a.region_y = clip->y;
  a.scratch = out.bits();
  a.scratch_modulo = out.lock.modulo;
  a.src_mask = src_mask.bits();
  a.src_mask_modulo = src_mask.lock.modulo;
  a.src_alpha = to_alpha ? src_alpha.bits() : nullptr;
  a.src_alpha_modulo = src_alpha.lock.modulo;
  a.sx = sx, a.sy = sy, a.dx = dx, a.dy = dy, a.width = width, a.height = height;
  pix_mask_to_plane(a);
  if (to_alpha)
    *alpha = plane;
  else
    *mask = plane;
  return true;
}

// The colour, mask and alpha steps into one target (dst may be NULL: only
// the output device's planes are written).
struct Draw {
  const BitmapHandle* src;
  int sx, sy, dx, dy, width, height, src_w, src_h, dst_w, dst_h;
  const BitmapHandle* mask;
  const BitmapHandle* alpha;

  [[gnu::always_inline]] void colour(const OutputState* out, BitmapHandle* dst, BitmapHandle* talpha) const
  {
    if (!dst) return;
    if (mask) {
      bitmap_blit_masked(src, sx, sy, dst, dx, dy, width, height, mask);
    } else if (alpha) {
      const int combo = out->combo_alpha_mode;
      if (talpha && combo == 0)
        bitmap_blit_direct(src, sx, sy, dst, dx, dy, width, height);
      else if (talpha && combo == 1)
        bitmap_alpha_blit_sw(src, sx, sy, dst, dx, dy, width, height, alpha, nullptr, 1);
      else if (talpha && combo == 2)
        bitmap_alpha_blit_sw(src, sx, sy, dst, dx, dy, width, height, alpha, talpha, 2);
      else
        bitmap_alpha_blit(src, sx, sy, dst, dx, dy, width, height, alpha);
    } else {
      bitmap_blit_direct(src, sx, sy, dst, dx, dy, width, height);
    }
  }

  void planes(const OutputState* out, const BitmapHandle* dst, BitmapHandle* tmask, BitmapHandle* talpha) const
  {
    if (mask) {
      if (tmask) mask_copy_rect(mask, sx, sy, tmask, dx, dy, width, height, mask_target_mode(dst), nullptr, 0);
      if (talpha) mask_set_alpha(mask, sx, sy, talpha, dx, dy, width, height, alpha_target_level(dst));
    } else if (alpha) {
      if (tmask) alpha_to_mask(alpha, sx, sy, tmask, dx, dy, width, height, mask_target_mode(dst));
      if (talpha) {
        const int combo = out->combo_alpha_mode;
        const int intensity = bitmap_alpha_intensity();
        int mode = combo == 1 ? ALPHA_COPY_NONZERO : combo == 2 ? ALPHA_OVER : ALPHA_COPY;
        int level = 0;
        if (!dst && intensity != ALPHA_VANILLACOPY) mode = ALPHA_LEVEL_NONZERO, level = intensity;
        alpha_copy_clipped(alpha, sx, sy, talpha, dx, dy, width, height, src_w, src_h, dst_w, dst_h, mode, level);
      }
    } else {
      if (tmask) mask_fill_rect(tmask, dx, dy, width, height, mask_target_mode(dst));
      if (talpha) alpha_fill_rect(talpha, dx, dy, width, height, alpha_target_level(dst));
    }
  }
};

ErrorCode compose(VmState* vm, DisplayRecord* d, int x, int y, int width, int height, int mode)
{
  const DisplayClient& c = display_client();
  return c.compose_rect ? c.compose_rect(vm, d, x, y, width, height, mode) : ERR_NONE;
}

// An on-screen sprite meets the rectangle: the sprites stay above what is
// drawn, and the rectangle is recomposed and shown from the work buffer.
[[gnu::noinline]] ErrorCode blit_under_sprites(VmState* vm, DisplayRecord* d, const Draw& b, BitmapHandle* dst, int flags,
                             const ClipRegion* clip)
{
  const BgPicRecord* p = d->output.current_bgpic;
  ErrorCode code;
  if (flags & SBLIT_BACK_BUFFER) {
    code = safe_blit(vm, b.src, b.sx, b.sy, d->base_buffer, b.dx, b.dy, b.width, b.height, b.src_w, b.src_h,
                     p->cur_width, p->cur_height, SBLIT_NO_SPRITES, b.mask, b.alpha, clip);
    if (!code) code = compose(vm, d, b.dx, b.dy, b.width, b.height, 0);
  } else {
    code = compose(vm, d, b.dx, b.dy, b.width, b.height, 1);
    if (!code)
      code = safe_blit(vm, b.src, b.sx, b.sy, d->work_buffer, b.dx, b.dy, b.width, b.height, b.src_w, b.src_h,
                       p->cur_width, p->cur_height, SBLIT_NO_SPRITES, b.mask, b.alpha, clip);
    if (!code) code = compose(vm, d, b.dx, b.dy, b.width, b.height, 2);
  }
  if (code || (flags & SBLIT_NO_PRESENT) || !d->work_buffer) return code;
  return safe_blit(vm, d->work_buffer, b.dx, b.dy, dst, b.dx, b.dy, b.width, b.height, d->work_buffer->width,
                   d->work_buffer->height, b.dst_w, b.dst_h, SBLIT_IGNORE_CLIP | SBLIT_NO_SPRITES, nullptr, nullptr,
                   nullptr);
}

// Steps after the clip-region mask: where a display-bound blit goes, the
// colour and the output device's planes, the present.
[[gnu::always_inline]] inline ErrorCode draw(VmState* vm, DisplayRecord* d, OutputState* out, Draw& b, BitmapHandle* dst,
                                             int flags)
{
  const OutputDevice& dev = out->device;
  bool present_after = false;
  if (!dst && dev.kind == OBJ_DISPLAY) {
    if (!d) return ERR_NONE;  // no display yet: the display output has no pixels
    if (((flags & SBLIT_BACK_BUFFER) && !out->layers_on) || (flags & SBLIT_PRESENT)) {
      dst = d->base_buffer;
      present_after = !(flags & SBLIT_NO_PRESENT);
    } else if (out->layers_on && (flags & SBLIT_LAYERS)) {
      // The object is a layer already: its rectangle is recomposed, not blitted.
      ErrorCode code = compose(vm, d, b.dx, b.dy, b.width, b.height, 0);
      if (!code && !(flags & SBLIT_NO_PRESENT))
        display_present_rect(d->work_buffer, b.dx, b.dy, d, b.dx, b.dy, b.width, b.height, DREFRESH_SCALE);
      return code;
    } else if (!b.mask && !b.alpha) {
      // Straight to the window; a back buffer of a stretched display is stretched.
      const bool back = b.src == d->base_buffer || b.src == d->work_buffer;
      const int scale = back && !(flags & SBLIT_KEEP_PLANES) && stretched(d) ? DREFRESH_SCALE : 0;
      display_present_rect(b.src, b.sx, b.sy, d, b.dx, b.dy, b.width, b.height, scale);
      return ERR_NONE;
    } else {
      return ERR_NONE;
    }
  }

  const bool planes = !(flags & SBLIT_KEEP_PLANES);
  BitmapHandle* tmask = planes ? dev.target_mask : nullptr;
  BitmapHandle* talpha = planes ? dev.target_alpha : nullptr;
  b.colour(out, dst, talpha);
  if (d && dst && dst == d->base_buffer && planes && stretched(d)) b.colour(out, d->work_buffer, talpha);
  if (tmask || talpha) b.planes(out, dst, tmask, talpha);
  if (present_after) present_back(d, b.dx, b.dy, b.width, b.height);
  return ERR_NONE;
}

// The clip region's mask combined with the source's planes stands in for
// them; kept out of the plain path, which needs no scratch.
[[gnu::noinline]] ErrorCode draw_clip_masked(VmState* vm, DisplayRecord* d, OutputState* out, Draw& b,
                                             BitmapHandle* dst, int flags, const ClipRegion* clip)
{
  OwnedPlane owned;
  if (!clip_with_mask(b.src, b.sx, b.sy, b.dx, b.dy, b.width, b.height, b.src_w, clip, &b.mask, &b.alpha, &owned))
    return ERR_MEM;
  return draw(vm, d, out, b, dst, flags);
}

// True when the rectangle lies wholly inside both bitmaps and the clip box
// (the source start is known not to be negative): clipping would leave it as
// it is, so the common blit skips it.
[[gnu::always_inline]] inline bool wholly_inside(const ClipRegion* clip, int sx, int sy, int dx, int dy, int width,
                                                 int height, int src_width, int src_height, int dst_width,
                                                 int dst_height)
{
  const int64_t right = int64_t{dx} + width, bottom = int64_t{dy} + height;
  const bool inside = (dx | dy) >= 0 && width > 0 && height > 0 && int64_t{sx} + width <= src_width &&
                      int64_t{sy} + height <= src_height && right <= dst_width && bottom <= dst_height;
  if (!clip || !inside) return inside;
  return dx >= clip->x && dy >= clip->y && right <= int64_t{clip->x} + clip->width &&
         bottom <= int64_t{clip->y} + clip->height;
}

}  // namespace

ErrorCode safe_blit(VmState* vm, const BitmapHandle* src, int srcx, int srcy, BitmapHandle* dst, int dstx, int dsty,
                    int width, int height, int src_width, int src_height, int dst_width, int dst_height, int flags,
                    const BitmapHandle* mask, const BitmapHandle* alpha, const ClipRegion* clip)
{
  if (!src || srcx < 0 || srcy < 0) return ERR_NONE;
  if (flags & SBLIT_IGNORE_CLIP) clip = nullptr;
  if (!wholly_inside(clip, srcx, srcy, dstx, dsty, width, height, src_width, src_height, dst_width, dst_height)) {
    const ClipBox box = clip ? ClipBox{clip->x, clip->y, clip->width, clip->height} : ClipBox{};
    if (!clip_blit_rect(clip ? &box : nullptr, &srcx, &srcy, &dstx, &dsty, &width, &height, src_width, src_height,
                        dst_width, dst_height, clip != nullptr))
      return ERR_NONE;
  }
  OutputState* out = output_current();
  DisplayRecord* d = blit_display(out);

  if ((flags & SBLIT_HW_DBUF) && d && out->dbuf_hardware) {
    display_blit(src, srcx, srcy, d, dstx, dsty, width, height, 0, 0, 0, mask, alpha);
    return ERR_NONE;
  }

  Draw b{src, srcx, srcy, dstx, dsty, width, height, src_width, src_height, dst_width, dst_height, mask, alpha};
  const DisplayClient& c = display_client();
  if (!(flags & SBLIT_NO_SPRITES) && d && c.sprite_overlaps && out->current_bgpic &&
      c.sprite_overlaps(out->current_bgpic, dstx, dsty, width, height))
    return blit_under_sprites(vm, d, b, dst, flags, clip);
  if (clip && clip->mask) return draw_clip_masked(vm, d, out, b, dst, flags, clip);
  return draw(vm, d, out, b, dst, flags);
}

void safe_blit_free_scratch()
{
  mem_free(g_scratch.memory);
  g_scratch.memory = nullptr;
  g_scratch.capacity = 0;
}

void safe_blit_set_scratch_limit(size_t bytes) { g_scratch.limit = bytes; }
