// The font commands of the "text" library.
#pragma once

struct VmState;

int cmd_set_font(VmState* s);
int cmd_open_font(VmState* s);
int cmd_use_font(VmState* s);
int cmd_close_font(VmState* s);
int cmd_add_font_path(VmState* s);
int cmd_free_glyph_cache(VmState* s);
int cmd_get_available_fonts(VmState* s);
