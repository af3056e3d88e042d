// Commands whose kernels are still being built.
#include "layers/brush_commands.h"

int cmd_save_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_set_brush_transparency(VmState*) { return ERR_UNIMPLCMD; }
int cmd_tint_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_invert_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_flip_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_mix_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_brush_to_gray(VmState*) { return ERR_UNIMPLCMD; }
int cmd_blur_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_emboss_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_edge_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_sharpen_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_solarize_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_gamma_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_contrast_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_modulate_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_sepia_tone_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_charcoal_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_swirl_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_pixelate_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_brush_to_monochrome(VmState*) { return ERR_UNIMPLCMD; }
int cmd_water_ripple_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_oil_paint_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_quantize_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_perspective_distort_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_arc_distort_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_polar_distort_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_barrel_distort_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_create_shadow_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_create_border_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_scale_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_rotate_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_transform_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_create_gradient_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_create_textured_brush(VmState*) { return ERR_UNIMPLCMD; }
