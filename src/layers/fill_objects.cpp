/*
 * Builds a bitmap from a gradient or a tiled brush and stores it as a new brush or background
 * picture. Both entry points read and check their arguments first, then free the object that holds
 * the requested id, then make the bitmap and hand it to a common step that adds the record. That
 * step frees the bitmap on failure, so callers must not free it again afterwards. A picture is
 * stored together with the fill description, a brush without it.
 */
#include "layers/fill_objects.h"

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/gradient_args.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"

namespace {

// The new object of the bitmap (freed on failure): a plain brush, or a
// picture that its fill makes again at every size.
int add_filled(VmState* s, int brush, ObjectRef ref, BitmapHandle* bitmap, int width, int height, FillStyle* fill)
{
  // The add call gets the address of ref and may write the id it chose there, so the request is
  // kept aside for created, which takes both.
  const ObjectRef requested = ref;
  ErrorCode code;
  if (brush) {
    code = brush_add_record(&ref, 0, width, height, width, 0, nullptr, bitmap, -1, nullptr, nullptr, nullptr, nullptr);
  } else {
    fill->tail.backfill.generated = 1;
    code = bgpic_add_record(&ref, IMAGETYPE_VECTOR, width, height, width, nullptr, bitmap, nullptr, NOTRANSPARENCY,
                            nullptr, nullptr, fill, nullptr);
  }
  if (code) {
    bitmap_free(bitmap);
    return code;
  }
  return created(s, requested, ref);
}

// A picture's size arguments default to the size of the picture drawing
// goes into (0 without one); a brush's are required.
void read_size(VmState* s, int brush, int width_arg, int height_arg, int* width, int* height)
{
  if (brush) {
    *width = arg_check_int(s, width_arg);
    *height = arg_check_int(s, height_arg);
    return;
  }
  // Without a current picture an omitted size is 0, which the callers then turn down as
  // ERR_BADDIMENSIONS.
  const BgPicRecord* p = current_bgpic();
  *width = arg_opt_int(s, width_arg, p ? p->width : 0);
  *height = arg_opt_int(s, height_arg, p ? p->height : 0);
}

ErrorCode free_old(VmState* s, int brush, ObjectRef ref)
{
  // An automatic request names no existing object, so there is nothing to free.
  if (is_automatic_request(ref)) return ERR_NONE;
  return brush ? brush_free(s, ref, 0) : bgpic_free(s, ref, 0);
}

}  // namespace

int create_gradient_object(VmState* s, int brush, const GradientArgs& a)
{
  ObjectRef ref = arg_new_ref(s, a.id);
  int width = 0, height = 0;
  // Read before free_old runs, so that the default size comes from the picture that is current
  // when the command starts.
  read_size(s, brush, a.width, a.height, &width, &height);
  FillStyle fill{};
  GradientSpec& g = fill.gradient;
  g.style = arg_check_int(s, a.type);
  g.start_color = number_to_u32(arg_check_number(s, a.start)) & 0xFFFFFF;
  g.end_color = number_to_u32(arg_check_number(s, a.end)) & 0xFFFFFF;
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  if (g.style < 0 || g.style > GRADIENT_CONICAL) return ERR_WRONGUSAGE;
  ErrorCode code = read_gradient_args(s, a.angle, &g);
  // The old object goes only once every argument has been accepted, so a bad argument leaves it
  // untouched. The second half assigns code as well as testing it, and is skipped when the
  // gradient arguments failed.
  if (code || (code = free_old(s, brush, ref)) != ERR_NONE) return code;
  BitmapHandle* bitmap = bitmap_new(width, height, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  bitmap_draw_gradient(bitmap, 0, 0, width, height, &g);
  fill.fill_type = FILLGRADIENT;
  return add_filled(s, brush, ref, bitmap, width, height, &fill);
}

int create_textured_object(VmState* s, int brush)
{
  ObjectRef ref = arg_new_ref(s, 1);
  const ObjectRef texture_ref = arg_ref(s, 2);
  int width = 0, height = 0;
  read_size(s, brush, 3, 4, &width, &height);
  const int offset_x = arg_opt_int(s, 5, 0), offset_y = arg_opt_int(s, 6, 0);
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  // A brush that used itself as texture would be freed by free_old before its pixels could be
  // tiled. Pictures skip the test because their id and the texture's belong to different kinds of
  // object.
  if (brush && !is_automatic_request(ref) && object_ref_equal(ref, texture_ref)) return ERR_WRONGUSAGE;
  ErrorCode code = free_old(s, brush, ref);
  if (code) return code;
  BrushRecord* texture = nullptr;
  if ((code = brush_find(s, texture_ref, &texture, 0)) != ERR_NONE) return code;
  BitmapHandle* bitmap = bitmap_new(width, height, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  bitmap_tile(bitmap, 0, 0, width, height, texture->bitmap, offset_x, offset_y, texture->width, texture->height, 0,
              0);
  FillStyle fill{};
  fill.fill_type = FILLTEXTURE;
  fill.texture = texture_ref;
  gradient_defaults(&fill.gradient, 0);
  BackfillTail& t = fill.tail.backfill;
  t.texture_x = offset_x;
  t.texture_y = offset_y;
  // These are the measures of the texture, not of the new object; they describe the cached copy
  // made below.
  t.cache_width = texture->width;
  t.cache_height = texture->height;
  if (!brush) {
    // The picture keeps the texture's pixels to tile again at every size.
    BitmapHandle *no_mask = nullptr, *no_alpha = nullptr;
    code = bitmap_copy_convert(texture->bitmap, nullptr, nullptr, 0, 0, texture->width, texture->height, 0, nullptr,
                               nullptr, &t.texture_cache, &no_mask, &no_alpha);
    if (code) {
      // The bitmap has not reached add_filled yet, so it is still this function's to free.
      bitmap_free(bitmap);
      return code;
    }
  }
  const int result = add_filled(s, brush, ref, bitmap, width, height, &fill);
  // add_filled frees the main bitmap when it fails but knows nothing of the texture cache, which
  // is released here. Results from ERR_MEM upwards are error codes; smaller ones are ordinary
  // command results and leave the cache with the picture.
  if (!brush && result >= ERR_MEM) bitmap_free(t.texture_cache);
  return result;
}
