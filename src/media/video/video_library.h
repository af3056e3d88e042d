// The "video" script library: video files as VIDEO objects played on
// displays (drawn straight into them, or as layers), paused, resumed,
// sought, sized, moved, their sound's volume set, single frames grabbed
// into brushes or shown as layers, and their frames and sound dumped.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;

extern const CommandTable kVideoCommands[];

// Makes the video-list lock (ERR_SEMAPHORE stops start-up), registers the
// commands, the library name, the video list and the GetAttribute row, and
// fills the seams of the displays, channels, native player and layers.
ErrorCode video_library_open(VmState* vm);
// Shutdown's last step for videos (videos_stop_all, video_record.h, comes
// first): every record, the lock and the list's registration.
void video_library_free(VmState* vm);
