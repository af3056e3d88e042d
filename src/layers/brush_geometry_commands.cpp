// The size and shape of a brush: scaling, turning, transforming, cropping
// and trimming to its visible part.
#include <algorithm>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "base/affine_matrix.h"
#include "core/vm/vm.h"
#include "display/coordinates.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/brush_transform.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/geometry/resolve_keep_aspect.h"

namespace {

// Replaces the brush by the rectangle of itself (mask and alpha only where it has them).
ErrorCode keep_rectangle(BrushRecord* b, int x, int y, int width, int height)
{
  // The new planes are built completely before brush_replace_planes takes them over, so a failed
  // copy leaves the brush as it was.
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  ErrorCode code =
      bitmap_copy_convert(b->bitmap, b->mask, b->alpha, x, y, width, height, 0, nullptr, nullptr, &bitmap, &mask, &alpha);
  if (code) return code;
  brush_replace_planes(b, bitmap, mask, alpha, width, height);
  return ERR_NONE;
}

// Both corners are inclusive. The start values describe an empty box: x1 stays -1 until the first
// add, which is how the trim command recognises that nothing was visible.
struct Box {
  int x0 = 100000, y0 = 100000, x1 = -1, y1 = -1;
  void add(int x, int y)
  {
    x0 = std::min(x0, x), y0 = std::min(y0, y);
    x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
};

// The box of the visible pixels: set mask bits, else non-zero alpha, else all.
ErrorCode visible_box(const BrushRecord* b, Box* box)
{
  if (!b->mask && !b->alpha) {
    // Two opposite corners are enough to span the whole brush. For an empty brush nothing is added
    // and the box stays empty.
    if (b->width > 0 && b->height > 0) box->add(0, 0), box->add(b->width - 1, b->height - 1);
    return ERR_NONE;
  }
  // One plane decides. A mask takes precedence over alpha, and the loop below has to choose its
  // test in the same way as this lock.
  ScopedLock plane(b->mask ? b->mask : b->alpha, BMLOCK_READ_ONLY);
  if (!plane) return ERR_LOCKBMAP;
  for (int y = 0; y < b->height; y++) {
    const uint8_t* row = row_at(plane.pixels<const uint8_t>(), plane->modulo, y);
    for (int x = 0; x < b->width; x++)
      if (b->mask ? mask_bit(row, x) : row[x] != 0) box->add(x, y);
  }
  return ERR_NONE;
}

}  // namespace

int cmd_crop_brush(VmState* s)
{
  arg_check_count(s, 5, 5, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int rx = arg_check_int(s, 2), ry = arg_check_int(s, 3);
  int width = arg_check_int(s, 4), height = arg_check_int(s, 5);
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find_modify(s, ref, &b);
  if (code) return code;
  // Special positions are resolved with the requested size, before clipping, so the checks below
  // work on real pixel coordinates.
  const int x = resolve_x_coordinate(rx, width, b->width, 0), y = resolve_y_coordinate(ry, height, b->height, 0);
  if (x < 0 || y < 0) return ERR_NEGCOORDS;
  if (x >= b->width || y >= b->height) return ERR_COORDSRANGE;
  // The position is already known to be inside, so at least one pixel remains. At x 80 in a brush
  // 100 wide, a width of 50 becomes 20.
  width = std::min(width, b->width - x);
  height = std::min(height, b->height - y);
  return keep_rectangle(b, x, y, width, height);
}

// Cuts the brush down to its visible box and returns the box's top left corner, so a script can
// shift its drawing position by what was cut away.
int cmd_trim_brush(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find_modify(s, arg_ref(s, 1), &b);
  if (code) return code;
  Box box;
  if ((code = visible_box(b, &box)) != ERR_NONE) return code;
  if (box.x1 < 0) return ERR_TRANSBRUSH;
  // The corners are inclusive, hence the + 1: x0 10 and x1 19 make a width of 10.
  const int w = box.x1 - box.x0 + 1, h = box.y1 - box.y0 + 1;
  // A box of the full size is the brush itself, so the copy is skipped and the offsets returned
  // are 0 and 0.
  if ((w != b->width || h != b->height) && (code = keep_rectangle(b, box.x0, box.y0, w, h)) != ERR_NONE)
    return code;
  vm_push_number(s, box.x0);
  vm_push_number(s, box.y0);
  return 2;
}

int cmd_scale_brush(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int smooth = arg_opt_int(s, 4, 0);
  if (brush_is_drawing_target(ref)) return ERR_MODIFYABR;
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, ref, &b, LOOKUP_MODIFY | LOOKUP_HARDWARE);
  if (code) return code;
  // Percentages refer to the present size of the brush, which is why the sizes are read after the
  // lookup: 50% of a width of 200 is 100.
  int width = number_to_i32(arg_number_or_percent(s, 2, b->width, 1, nullptr));
  int height = number_to_i32(arg_number_or_percent(s, 3, b->height, 1, nullptr));
  // Every size goes through the aspect rule, so a size below 1 is refused
  // before anything is scaled.
  if ((code = resolve_keep_aspect(b->width, b->height, &width, &height)) != ERR_NONE) return code;
  if (width == b->width && height == b->height) return 0;
  return brush_scale_to(b, width, height, smooth);
}

int cmd_rotate_brush(VmState* s)
{
  arg_check_count(s, 2, 5, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const double angle = arg_check_number(s, 2);
  const double sx = arg_opt_number(s, 3, 1.0), sy = arg_opt_number(s, 4, 1.0);
  const int smooth = arg_opt_int(s, 5, 0);
  // A zero factor would flatten the brush to nothing and leave a matrix that cannot be inverted.
  // Negative factors pass.
  if (sx == 0 || sy == 0) return ERR_WRONGUSAGE;
  double m[4];
  make_scale_rotate_matrix(m, 0, 0, 1, 1, sx, sy, angle, nullptr);
  return brush_transform_in_place(s, ref, m, smooth);
}

int cmd_transform_brush(VmState* s)
{
  arg_check_count(s, 5, 6, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const double m[4] = {arg_check_number(s, 2), arg_check_number(s, 3), arg_check_number(s, 4), arg_check_number(s, 5)};
  const int smooth = arg_opt_int(s, 6, 0);
  // Both diagonal entries must be non-zero, whatever the other two hold: 0, 1, -1, 0 is refused
  // although it has an inverse.
  if (m[0] == 0 || m[3] == 0) return ERR_WRONGUSAGE;
  return brush_transform_in_place(s, ref, m, smooth);
}
