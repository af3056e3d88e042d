// Commands whose kernels are still being built.
#include "layers/brush_commands.h"

// Every command here returns ERR_UNIMPLCMD at once: the VmState parameter stays unnamed, so no
// argument is checked, no brush is looked up and no result is pushed for the script.
int cmd_set_brush_transparency(VmState*) { return ERR_UNIMPLCMD; }
int cmd_flip_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_perspective_distort_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_arc_distort_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_polar_distort_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_barrel_distort_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_scale_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_rotate_brush(VmState*) { return ERR_UNIMPLCMD; }
int cmd_transform_brush(VmState*) { return ERR_UNIMPLCMD; }
