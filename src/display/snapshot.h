// SaveSnapshot(file [, type, format, options]): the current display's window
// or picture, or its monitor's desktop, saved as a picture file.
#pragma once

struct VmState;

enum SnapshotType : int { SNAPWINDOW = 0, SNAPDISPLAY = 1, SNAPDESKTOP = 2 };

int cmd_save_snapshot(VmState* s);
