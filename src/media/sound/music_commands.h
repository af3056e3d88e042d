// The music commands of the "sound" library; every module command is
// another name of one of them (LoadModule is OpenMusic, and so on).
#pragma once

struct VmState;

int cmd_open_music(VmState* s);
int cmd_close_music(VmState* s);
int cmd_play_music(VmState* s);
int cmd_stop_music(VmState* s);
int cmd_pause_music(VmState* s);
int cmd_resume_music(VmState* s);
int cmd_seek_music(VmState* s);
int cmd_set_music_volume(VmState* s);
int cmd_is_music_playing(VmState* s);
int cmd_play_subsong(VmState* s);
int cmd_get_pattern_position(VmState* s);
int cmd_get_song_position(VmState* s);
int cmd_wait_pattern_position(VmState* s);
int cmd_wait_song_position(VmState* s);
int cmd_create_music(VmState* s);
int cmd_fill_music_buffer(VmState* s);
int cmd_flush_music_buffer(VmState* s);

// GetAttribute's row of MUSIC objects.
int music_attribute_row(VmState* s, int attr);
