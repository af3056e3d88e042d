// The sample and channel commands of the "sound" library, and the library
// state they share (NOSOUND, the lazily opened device).
#pragma once

struct VmState;

// NOSOUND (runtime tag 2): the sound commands do nothing.
void sound_set_nosound(int on);
int sound_nosound();
// The lazy opening every creating command begins with: false under NOSOUND
// or when the device cannot be opened (which sets NOSOUND).
bool sound_device_ready(VmState* s);

int cmd_load_sample(VmState* s);
int cmd_create_sample(VmState* s);
int cmd_mix_sample(VmState* s);
int cmd_copy_sample(VmState* s);
int cmd_insert_sample(VmState* s);
int cmd_free_sample(VmState* s);
int cmd_play_sample(VmState* s);
int cmd_stop_sample(VmState* s);
int cmd_set_volume(VmState* s);
int cmd_set_pitch(VmState* s);
int cmd_set_panning(VmState* s);
int cmd_wait_sample_end(VmState* s);
int cmd_is_sample_playing(VmState* s);
int cmd_is_sound(VmState* s);
int cmd_get_sample_data(VmState* s);
int cmd_save_sample(VmState* s);
int cmd_set_master_volume(VmState* s);
int cmd_is_channel_playing(VmState* s);
int cmd_have_free_channel(VmState* s);
int cmd_stop_channel(VmState* s);
int cmd_get_channels(VmState* s);
int cmd_set_channel_volume(VmState* s);

// GetAttribute's row of SAMPLE objects.
int sample_attribute_row(VmState* s, int attr);
