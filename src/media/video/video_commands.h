// The commands of the "video" library.
#pragma once

struct VmState;

// Errors and result counts share the int: a failing command returns its ErrorCode, while
// cmd_is_video and cmd_is_video_playing return 1 for the boolean they pushed.
int cmd_open_video(VmState* s);
int cmd_close_video(VmState* s);
int cmd_play_video(VmState* s);
int cmd_stop_video(VmState* s);
int cmd_pause_video(VmState* s);
int cmd_resume_video(VmState* s);
int cmd_seek_video(VmState* s);
int cmd_is_video(VmState* s);
int cmd_set_video_size(VmState* s);
int cmd_set_video_position(VmState* s);
int cmd_set_video_volume(VmState* s);
int cmd_get_video_frame(VmState* s);
int cmd_is_video_playing(VmState* s);
int cmd_force_video_driver(VmState* s);
int cmd_dump_video(VmState* s);
int cmd_display_video_frame(VmState* s);
