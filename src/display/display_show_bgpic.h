// The display's half of showing another background picture (DisplayBGPic,
// and the "bgpic" key of the display attribute change): what ends with the
// old picture, the new one taken at the display's size and scale, the
// window following the new size, and the pictures freed while shown that
// nothing shows any more.
#pragma once

#include "base/error_codes.h"
#include "display/flags.h"

struct VmState;
struct DisplayRecord;
struct BgPicRecord;

// Shows picture on d. ERR_MULTIBGPIC when another display shows it. Videos
// on d stop, double buffering and a Select* output end, the picture's
// sprites go, the text cursor and margins go home; an unscaled display takes
// the picture's size. x and y place the window (DISPLAY_POSITION_UNSET: see
// above). A window whose old or new picture is shaped (mask or alpha) opens
// again; any other moves, resizes and redraws. The display no longer owns
// a picture; orphans are freed.
ErrorCode display_show_bgpic(VmState* vm, DisplayRecord* d, BgPicRecord* picture, int x, int y);
