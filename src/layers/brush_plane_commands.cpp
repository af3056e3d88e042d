// A brush's transparency: its mask and alpha plane made, converted,
// inverted, scaled and removed.
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/kernels/pixel_format_kernels.h"
#include "pixel/bitmap/picture.h"

namespace {

// The brush of argument 1, found for modification.
ErrorCode modify(VmState* s, BrushRecord** b) { return brush_find_modify(s, arg_ref(s, 1), b); }

void drop_mask(BrushRecord* b)
{
  plane_free(b->mask);
  b->mask = nullptr;
  // The colour only describes how the mask was made, so it is reset with it; -1 is the value that
  // stands for no colour.
  b->transparent_color = -1;
}

void drop_alpha(BrushRecord* b)
{
  plane_free(b->alpha);
  b->alpha = nullptr;
}

// Every byte of a plane's rows complemented (a mask's padding bits too).
ErrorCode invert_plane(BitmapHandle* plane)
{
  // The lock has to outlive the kernel call, because the pixel pointer, the height and the row
  // length all come from it.
  ScopedLock lock(plane, 0);
  if (!lock) return ERR_LOCKBMAP;
  pix_invert_plane(lock.pixels<uint8_t>(), lock->height, lock->modulo);
  return ERR_NONE;
}

}  // namespace

// Asking for a plane the brush already has falls through both branches and succeeds without a
// change. Otherwise the new plane is filled from the other one, or made fully visible when there
// is none.
int cmd_change_brush_transparency(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const int kind = arg_check_int(s, 2);
  if (kind != -1 && kind != OBJ_MASK && kind != OBJ_ALPHACHANNEL) return ERR_WRONGUSAGE;
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  if (code) return code;
  if (kind == -1) {
    drop_mask(b);
    drop_alpha(b);
  } else if (kind == OBJ_MASK && !b->mask) {
    BitmapHandle* mask = mask_new(b->bitmap, b->width, b->height, 1, nullptr, 0);
    if (!mask) return ERR_ALLOCMASK;
    if (b->alpha)
      alpha_to_mask(b->alpha, 0, 0, mask, 0, 0, b->width, b->height, MASKVANILLACOPY);
    else
      mask_fill_rect(mask, 0, 0, b->width, b->height, MASKVISIBLE);
    // The alpha plane is the source of the conversion, so it goes only now. A failed allocation
    // has returned earlier, with the old plane still attached.
    drop_alpha(b);
    b->mask = mask;
  } else if (kind == OBJ_ALPHACHANNEL && !b->alpha) {
    BitmapHandle* alpha = alpha_plane_new(b->width, b->height, 1, nullptr, 0);
    if (!alpha) return ERR_ALLOCALPHA;
    if (b->mask)
      mask_to_alpha(b->mask, 0, 0, alpha, 0, 0, b->width, b->height, 255);
    else
      alpha_fill_rect(alpha, 0, 0, b->width, b->height, 255);
    // Besides the mask, which has been read by now, this clears the transparent colour.
    drop_mask(b);
    b->alpha = alpha;
  }
  return 0;
}

int cmd_delete_mask(VmState* s)
{
  return on_brush(s, [](BrushRecord* b) {
    drop_mask(b);
    return ERR_NONE;
  });
}

int cmd_delete_alpha_channel(VmState* s)
{
  return on_brush(s, [](BrushRecord* b) {
    drop_alpha(b);
    return ERR_NONE;
  });
}

int cmd_invert_mask(VmState* s)
{
  // There must be a mask to invert; a brush without one gets ERR_WRONGUSAGE, not a new plane.
  return on_brush(s, [](BrushRecord* b) { return b->mask ? invert_plane(b->mask) : ERR_WRONGUSAGE; });
}

int cmd_invert_alpha_channel(VmState* s)
{
  return on_brush(s, [](BrushRecord* b) { return b->alpha ? invert_plane(b->alpha) : ERR_WRONGUSAGE; });
}

int cmd_reduce_alpha_channel(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const double level = arg_level(s, 2);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too. It
  // runs before modify, so a bad level never triggers the copy made for layers.
  if (!(level >= 0 && level <= 255)) return ERR_WRONGUSAGE;
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  if (code) return code;
  if (!b->alpha) return ERR_WRONGUSAGE;
  // Source and destination are the same plane, so the scaling happens in place and repeated calls
  // build on each other.
  alpha_copy_scaled(b->alpha, b->alpha, b->height, number_to_i32(level));
  return 0;
}

int cmd_rasterize_brush(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  // The drawing target test is repeated here because brush_find_modify cannot be used: its
  // LOOKUP_RASTER flag would refuse the vector brush this command is for.
  if (brush_is_drawing_target(ref)) return ERR_MODIFYABR;
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, ref, &b, LOOKUP_MODIFY);
  if (code) return code;
  if (b->image_type != 1) return ERR_WRONGUSAGE;
  b->image_type = 0;
  b->vector_transformed = 0;
  // Gives up this brush's reference only; copies sharing the picture hold their own. The bitmap
  // already rendered stays as the brush's pixels.
  picture_unref(b->picture);
  b->picture = nullptr;
  return 0;
}

int cmd_set_brush_transparency(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  // As a signed value 0xFFFFFFFF becomes -1, which asks for no transparency at all: both planes go
  // and no mask is built.
  const int32_t colour = static_cast<int32_t>(number_to_u32(arg_check_number(s, 2)));
  BrushRecord* b = nullptr;
  ErrorCode code = modify(s, &b);
  if (code) return code;
  BitmapHandle* mask = nullptr;
  if (colour != -1 && !(mask = mask_from_color_key(b->bitmap, b->width, b->height, static_cast<uint32_t>(colour))))
    return ERR_MEM;
  // The old planes are freed only once the new mask exists, so ERR_MEM leaves the brush as it was.
  plane_free(b->mask);
  plane_free(b->alpha);
  b->mask = mask;
  b->alpha = nullptr;
  b->transparent_color = colour;
  return 0;
}
