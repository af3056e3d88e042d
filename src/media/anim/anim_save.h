// Saving anims: SaveAnim writes a whole anim; an anim stream (ANIMSTREAM)
// is an open output file that takes frames one at a time (BeginAnimStream,
// WriteAnimFrame, FinishAnimStream).
#pragma once

struct VmState;

int cmd_save_anim(VmState* s);
int cmd_begin_anim_stream(VmState* s);
int cmd_write_anim_frame(VmState* s);
int cmd_finish_anim_stream(VmState* s);

// Shutdown: every open stream is finished, so its file is whole.
void anim_streams_finish_all();
