#include "layers/fill_objects.h"

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/gradient_args.h"
#include "pixel/bitmap/bitmap_blit.h"

namespace {

// A new plain brush of the bitmap (freed on failure).
int add_plain_brush(VmState* s, ObjectRef ref, BitmapHandle* bitmap, int width, int height)
{
  const ObjectRef requested = ref;
  ErrorCode code = brush_add_record(&ref, 0, width, height, width, 0, nullptr, bitmap, -1, nullptr, nullptr, nullptr,
                                    nullptr);
  if (code) {
    bitmap_free(bitmap);
    return code;
  }
  return created(s, requested, ref);
}

}  // namespace

int create_gradient_object(VmState* s, int brush, const GradientArgs& a)
{
  if (!brush) return ERR_UNIMPLCMD;
  ObjectRef ref = arg_new_ref(s, a.id);
  const int width = arg_check_int(s, a.width), height = arg_check_int(s, a.height);
  GradientSpec g{};
  g.style = arg_check_int(s, a.type);
  g.start_color = number_to_u32(arg_check_number(s, a.start)) & 0xFFFFFF;
  g.end_color = number_to_u32(arg_check_number(s, a.end)) & 0xFFFFFF;
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  if (g.style < 0 || g.style > GRADIENT_CONICAL) return ERR_WRONGUSAGE;
  ErrorCode code = read_gradient_args(s, a.angle, &g);
  if (code || (code = free_for_reuse(s, ref)) != ERR_NONE) return code;
  BitmapHandle* bitmap = bitmap_new(width, height, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  bitmap_draw_gradient(bitmap, 0, 0, width, height, &g);
  return add_plain_brush(s, ref, bitmap, width, height);
}

int create_textured_object(VmState* s, int brush)
{
  if (!brush) return ERR_UNIMPLCMD;
  ObjectRef ref = arg_new_ref(s, 1);
  const ObjectRef texture_ref = arg_ref(s, 2);
  const int width = arg_check_int(s, 3), height = arg_check_int(s, 4);
  const int offset_x = arg_opt_int(s, 5, 0), offset_y = arg_opt_int(s, 6, 0);
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  if (!is_automatic_request(ref) && object_ref_equal(ref, texture_ref)) return ERR_WRONGUSAGE;
  ErrorCode code = free_for_reuse(s, ref);
  if (code) return code;
  BrushRecord* texture = nullptr;
  if ((code = brush_find(s, texture_ref, &texture, 0)) != ERR_NONE) return code;
  BitmapHandle* bitmap = bitmap_new(width, height, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  bitmap_tile(bitmap, 0, 0, width, height, texture->bitmap, offset_x, offset_y, texture->width, texture->height, 0,
              0);
  return add_plain_brush(s, ref, bitmap, width, height);
}
