// The "graphics" library's own commands besides pointers, clip regions,
// asynchronous drawing, attribute queries and snapshots: colours, frame
// timing, the refresh brackets, IsPicture, the drawing defaults and the
// small queries.
#pragma once

#include <cstdint>

struct VmState;

// The colour the screen's pixel format can show: at 15 bits five bits of
// each channel, at 16 bits five, six and five (the alpha byte dropped);
// any other depth, or no known screen format, keeps the colour.
uint32_t screen_real_color(uint32_t colour);

int cmd_red(VmState* s);
int cmd_green(VmState* s);
int cmd_blue(VmState* s);
int cmd_rgb(VmState* s);
int cmd_argb(VmState* s);
int cmd_get_real_color(VmState* s);
int cmd_mix_rgb(VmState* s);
int cmd_get_random_color(VmState* s);
int cmd_get_pen(VmState* s);
int cmd_vwait(VmState* s);
int cmd_set_fps_limit(VmState* s);
int cmd_get_fps_limit(VmState* s);
int cmd_is_picture(VmState* s);
int cmd_set_draw_tags_default(VmState* s);
int cmd_begin_refresh(VmState* s);
int cmd_end_refresh(VmState* s);
int cmd_dump_video_time(VmState* s);
int cmd_intersection(VmState* s);
