// Arguments the commands of the "sound" library share: the file and its
// "loader" and "adapter" options, creating ids, volumes and panning.
#pragma once

#include "pantomime/vm_api.h"

struct VmState;
struct FrameConvertOptions;

struct SoundFileArgs {
  char file[4096] = {};
  char loader[256] = {};
  char adapter[256] = {};
};
// The file name at file_index (a linked file's name when the applet links
// it) and, when a table lies at options_index, its "loader" and "adapter".
void read_sound_file_args(VmState* s, int file_index, int options_index, SoundFileArgs* a);

// The id of a creating command: nil asks for an automatic handle (true).
bool read_new_id(VmState* s, int index, ObjectRef* ref);
// Pushes the automatic handle of a new object: the command's results.
int push_new_id(VmState* s, bool automatic, void* record);

// A volume given as a number or a percentage of 64, clamped to 0..64.
int read_volume(VmState* s, int index);
// The options of a frame conversion ("loop", "offset", "start", "end") from
// the table at index.
void read_frame_options(VmState* s, int index, FrameConvertOptions* o);

// Panning with the special positions CENTER, LEFT and RIGHT, clamped to
// 0..255 (any other negative value is 0).
int panning_of(double value);
