// The "brush" script library: its command and constant tables, its open
// and free functions, and the argument helpers its commands share.
#include "layers/brush_library.h"

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "display/output_state.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_picture_cache.h"
#include "pixel/kernels/mask_kernels.h"
#include "pixel/bitmap/picture.h"

// Reads the id for a new brush, where nil asks for an automatic one. The commands keep this
// request and hand it to free_for_reuse before the work and to created after it.
ObjectRef arg_new_ref(VmState* s, int index)
{
  IntOrNil id;
  arg_int_or_nil(&id, s, index);
  return id.was_nil ? automatic_ref() : ObjectRef{id.value, nullptr};
}

// Reads a reference to an existing object. Nil has no special meaning here as it has in
// arg_new_ref, so commands use this one for the brush they work on.
ObjectRef arg_ref(VmState* s, int index)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return ref;
}

// An automatic request names no existing brush, so there is nothing to free and it succeeds at
// once. With a given id the old brush is removed to make room for the new one.
ErrorCode free_for_reuse(VmState* s, ObjectRef ref) { return is_automatic_request(ref) ? 0 : brush_free(s, ref, 0); }

// Gives the number of script results. The test looks at the request and not at the finished brush:
// a nil id gets the new reference pushed, while with an id such as 5 the script already knows it
// and gets nothing.
int created(VmState* s, ObjectRef requested, ObjectRef made)
{
  return is_automatic_request(requested) ? push_object_ref(s, made) : 0;
}

// Percentages are taken of 255, so 100% means 255. The result stays a double and is not limited
// here, which leaves the range check and the conversion to the caller.
double arg_level(VmState* s, int index) { return arg_number_or_percent(s, index, 255, 0, nullptr); }


// Links the script names to their functions. The row of nulls ends the table, so a new command has
// to stand before it.
const CommandTable kBrushCommands[] = {
    {"CreateBrush", cmd_create_brush},
    {"LoadBrush", cmd_load_brush},
    {"CopyBrush", cmd_copy_brush},
    {"FreeBrush", cmd_free_brush},
    {"SaveBrush", cmd_save_brush},
    {"DisplayBrush", cmd_display_brush},
    {"DisplayBrushPart", cmd_display_brush_part},
    {"SelectBrush", cmd_select_brush},
    {"SelectMask", cmd_select_mask},
    {"SelectAlphaChannel", cmd_select_alpha_channel},
    {"SetMaskMode", cmd_set_mask_mode},
    {"SetAlphaIntensity", cmd_set_alpha_intensity},
    {"BeginDoubleBuffer", cmd_begin_double_buffer},
    {"EndDoubleBuffer", cmd_end_double_buffer},
    {"Flip", cmd_flip},
    {"SetBrushTransparency", cmd_set_brush_transparency},
    {"ChangeBrushTransparency", cmd_change_brush_transparency},
    {"DeleteMask", cmd_delete_mask},
    {"DeleteAlphaChannel", cmd_delete_alpha_channel},
    {"InvertMask", cmd_invert_mask},
    {"InvertAlphaChannel", cmd_invert_alpha_channel},
    {"ReduceAlphaChannel", cmd_reduce_alpha_channel},
    {"RasterizeBrush", cmd_rasterize_brush},
    {"TintBrush", cmd_tint_brush},
    {"InvertBrush", cmd_invert_brush},
    {"FlipBrush", cmd_flip_brush},
    {"MixBrush", cmd_mix_brush},
    {"BrushToGray", cmd_brush_to_gray},
    {"ReplaceColors", cmd_replace_colors},
    {"BlurBrush", cmd_blur_brush},
    {"EmbossBrush", cmd_emboss_brush},
    {"EdgeBrush", cmd_edge_brush},
    {"SharpenBrush", cmd_sharpen_brush},
    {"SolarizeBrush", cmd_solarize_brush},
    {"GammaBrush", cmd_gamma_brush},
    {"ContrastBrush", cmd_contrast_brush},
    {"ModulateBrush", cmd_modulate_brush},
    {"SepiaToneBrush", cmd_sepia_tone_brush},
    {"CharcoalBrush", cmd_charcoal_brush},
    {"SwirlBrush", cmd_swirl_brush},
    {"PixelateBrush", cmd_pixelate_brush},
    {"BrushToMonochrome", cmd_brush_to_monochrome},
    {"WaterRippleBrush", cmd_water_ripple_brush},
    {"OilPaintBrush", cmd_oil_paint_brush},
    {"QuantizeBrush", cmd_quantize_brush},
    {"PerspectiveDistortBrush", cmd_perspective_distort_brush},
    {"ArcDistortBrush", cmd_arc_distort_brush},
    {"PolarDistortBrush", cmd_polar_distort_brush},
    {"BarrelDistortBrush", cmd_barrel_distort_brush},
    {"CreateShadowBrush", cmd_create_shadow_brush},
    {"CreateBorderBrush", cmd_create_border_brush},
    {"ScaleBrush", cmd_scale_brush},
    {"RotateBrush", cmd_rotate_brush},
    {"TransformBrush", cmd_transform_brush},
    {"CropBrush", cmd_crop_brush},
    {"TrimBrush", cmd_trim_brush},
    {"FloodFill", cmd_flood_fill},
    {"ReadBrushPixel", cmd_read_brush_pixel},
    {"WriteBrushPixel", cmd_write_brush_pixel},
    {"GetBrushLink", cmd_get_brush_link},
    {"ConvertToBrush", cmd_convert_to_brush},
    {"GrabDesktop", cmd_grab_desktop},
    {"BrushToRGBArray", cmd_brush_to_rgb_array},
    {"RGBArrayToBrush", cmd_rgb_array_to_brush},
    {"CreateGradientBrush", cmd_create_gradient_brush},
    {"CreateTexturedBrush", cmd_create_textured_brush},
    {nullptr, nullptr},
};

// The constants scripts pass as mask modes and selection modes. As with the commands, the last row
// marks the end and must stay last.
const ConstantTable kBrushConstants[] = {
    {"MASKVISIBLE", nullptr, MASKVISIBLE},
    {"MASKINVISIBLE", nullptr, MASKINVISIBLE},
    {"MASKVANILLACOPY", nullptr, MASKVANILLACOPY},
    {"MASKXOR", nullptr, MASKXOR},
    {"MASKAND", nullptr, MASKAND},
    {"MASKOR", nullptr, MASKOR},
    {"VANILLACOPY", nullptr, -1},
    {"SELMODE_NORMAL", nullptr, SELMODE_NORMAL},
    {"SELMODE_COMBO", nullptr, SELMODE_COMBO},
    {"SELMODE_LAYERS", nullptr, SELMODE_LAYERS},
    {nullptr, nullptr, 0},
};

namespace {

// The picture cache keeps its pictures as void pointers. These two functions cast them back, so
// that the cache can count references without knowing the picture type.
void cache_ref(void* picture) { picture_ref(static_cast<PictureHandle*>(picture)); }
void cache_unref(void* picture) { picture_unref(static_cast<PictureHandle*>(picture)); }
// The cache is given the address of this table, so it has to be static and not a local of the open
// function.
const PictureRefOps kPictureRefs = {cache_ref, cache_unref};

}  // namespace

ErrorCode brush_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kBrushCommands, 0);
  // The same table is used twice: the call above makes the commands callable from scripts, and
  // this one enters them as the library named brush.
  ErrorCode code = register_library(kBrushCommands, "brush");
  if (code) return code;
  register_constants(vm, kBrushConstants, 0);
  // The cache needs these functions before a picture is put into it, so they are set while the
  // library opens, ahead of any load.
  image_cache_set_picture_ops(&kPictureRefs);
  brush_attributes_install();
  // Adding the brush list to the object lists is the last step, and its result is the result of
  // the whole open.
  return register_object_list(&brush_list);
}

void brush_library_free(VmState* vm)
{
  // The selection ends first, while the brush that may be selected for drawing still exists.
  // Freeing the brushes before this would leave the output pointing at a freed record.
  end_select(vm, output_current(), 1);
  brush_free_all(vm);
  image_cache_free();  // the pictures declared brushes shared
  output_windowless_reset();
}
