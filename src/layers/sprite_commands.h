// The commands of the "sprite" library.
#pragma once

// Declares the sprite commands that the library's command table binds to script names; each takes
// its arguments from the VM.
struct VmState;

int cmd_create_sprite(VmState* s);
int cmd_load_sprite(VmState* s);
int cmd_free_sprite(VmState* s);
int cmd_display_sprite(VmState* s);
int cmd_remove_sprite(VmState* s);
int cmd_remove_sprites(VmState* s);
int cmd_scale_sprite(VmState* s);
int cmd_copy_sprite(VmState* s);
int cmd_flip_sprite(VmState* s);
int cmd_set_sprite_zpos(VmState* s);
