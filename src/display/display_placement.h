// The window placement a "rememberposition" display keeps in the applet's
// preferences: written when its window closes, read by start-up for the
// declared displays (through the preloading's placement reader).
//
// The preferences hold a table "__placement" keyed by the display's id;
// each entry: "active" (1 when the display was windowed) and, for a windowed
// display, "x", "y", "width", "height", "scalewidth" and "scaleheight"
// (the scale size with the bars), "autoscale", "layerscale", "sizeable" and
// "osdata" (the window layer's placement bytes, "" when none).
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;

// Writes d's entry (a display with "rememberposition" and a numbered id
// only); its restore size becomes its size. The preferences' errors.
ErrorCode display_save_placement(VmState* vm, DisplayRecord* d);
// Installs the reader start-up uses for declared displays.
void display_placement_install();
