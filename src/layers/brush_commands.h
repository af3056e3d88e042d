// The commands of the brush library and the helpers its source files share.
#pragma once

#include "core/args/command_args.h"
#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "layers/brush_store.h"

struct VmState;

// ---- Shared argument helpers ----
// The id of a creating command: a number, or nil for an automatic id.
ObjectRef arg_new_ref(VmState* s, int index);
// A brush argument: a number or an automatic handle.
ObjectRef arg_ref(VmState* s, int index);
// Frees a brush a creating command is about to replace (a numbered id only;
// a missing one is no error).
ErrorCode free_for_reuse(VmState* s, ObjectRef ref);
// The result of a creating command: the handle when the id was automatic.
int created(VmState* s, ObjectRef requested, ObjectRef made);
// A level argument: a number or a percentage of 255.
double arg_level(VmState* s, int index);
// The commands of one argument, the brush: found for modification, then op.
template <typename Op>
int on_brush(VmState* s, Op op)
{
  arg_check_count(s, 1, 1, 0, 0);
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find_modify(s, arg_ref(s, 1), &b);
  return code ? code : op(b);
}

// ---- Files, creation and copies ----
int cmd_create_brush(VmState* s);
int cmd_load_brush(VmState* s);
int cmd_copy_brush(VmState* s);
int cmd_free_brush(VmState* s);
int cmd_save_brush(VmState* s);
// LoadBrush's work without its status lines, for the player's own brushes
// (a backfill picture): the file under *ref, transparency the colour that
// becomes transparent (-1 none).
ErrorCode brush_load_file(VmState* s, ObjectRef* ref, const char* file, int transparency);

// ---- Drawing and output ----
int cmd_display_brush(VmState* s);
int cmd_display_brush_part(VmState* s);
int cmd_select_brush(VmState* s);
int cmd_select_mask(VmState* s);
int cmd_select_alpha_channel(VmState* s);
int cmd_set_mask_mode(VmState* s);
int cmd_set_alpha_intensity(VmState* s);
int cmd_begin_double_buffer(VmState* s);
int cmd_end_double_buffer(VmState* s);
int cmd_flip(VmState* s);

// ---- Masks and alpha planes ----
int cmd_set_brush_transparency(VmState* s);
int cmd_change_brush_transparency(VmState* s);
int cmd_delete_mask(VmState* s);
int cmd_delete_alpha_channel(VmState* s);
int cmd_invert_mask(VmState* s);
int cmd_invert_alpha_channel(VmState* s);
int cmd_reduce_alpha_channel(VmState* s);
int cmd_rasterize_brush(VmState* s);

// ---- Colour operations, effects, distortion, shadows ----
int cmd_tint_brush(VmState* s);
int cmd_invert_brush(VmState* s);
int cmd_flip_brush(VmState* s);
int cmd_mix_brush(VmState* s);
int cmd_brush_to_gray(VmState* s);
int cmd_replace_colors(VmState* s);
int cmd_blur_brush(VmState* s);
int cmd_emboss_brush(VmState* s);
int cmd_edge_brush(VmState* s);
int cmd_sharpen_brush(VmState* s);
int cmd_solarize_brush(VmState* s);
int cmd_gamma_brush(VmState* s);
int cmd_contrast_brush(VmState* s);
int cmd_modulate_brush(VmState* s);
int cmd_sepia_tone_brush(VmState* s);
int cmd_charcoal_brush(VmState* s);
int cmd_swirl_brush(VmState* s);
int cmd_pixelate_brush(VmState* s);
int cmd_brush_to_monochrome(VmState* s);
int cmd_water_ripple_brush(VmState* s);
int cmd_oil_paint_brush(VmState* s);
int cmd_quantize_brush(VmState* s);
int cmd_perspective_distort_brush(VmState* s);
int cmd_arc_distort_brush(VmState* s);
int cmd_polar_distort_brush(VmState* s);
int cmd_barrel_distort_brush(VmState* s);
int cmd_create_shadow_brush(VmState* s);
int cmd_create_border_brush(VmState* s);

// ---- Geometry and pixels ----
int cmd_scale_brush(VmState* s);
int cmd_rotate_brush(VmState* s);
int cmd_transform_brush(VmState* s);
int cmd_crop_brush(VmState* s);
int cmd_trim_brush(VmState* s);
int cmd_flood_fill(VmState* s);
int cmd_read_brush_pixel(VmState* s);
int cmd_write_brush_pixel(VmState* s);

// ---- Conversions and pixel arrays ----
int cmd_get_brush_link(VmState* s);
int cmd_convert_to_brush(VmState* s);
int cmd_grab_desktop(VmState* s);
int cmd_brush_to_rgb_array(VmState* s);
int cmd_rgb_array_to_brush(VmState* s);
int cmd_create_gradient_brush(VmState* s);
int cmd_create_textured_brush(VmState* s);
