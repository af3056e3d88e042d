// The commands of the anim library (anim_library.cpp holds their table).
#pragma once

struct VmState;

int cmd_load_anim(VmState* s);
int cmd_create_anim(VmState* s);
int cmd_copy_anim(VmState* s);
int cmd_free_anim(VmState* s);
int cmd_scale_anim(VmState* s);
int cmd_modify_anim_frames(VmState* s);
int cmd_set_anim_frame_delay(VmState* s);
int cmd_get_anim_frame(VmState* s);
int cmd_load_anim_frame(VmState* s);
int cmd_display_anim_frame(VmState* s);
int cmd_select_anim(VmState* s);
int cmd_is_anim(VmState* s);
