// The screen record: a record of the display system standing for a screen
// that is drawn into directly rather than through the display's window.
// Nothing installs one in the player; while one is installed the slides,
// zoom-in and coin-flip transitions draw into the display's visible buffer
// and refresh what they changed (their adapter path).
#pragma once

#include <cstdint>

struct DisplayScreenRecord {
  uint32_t flags;  // the display system's own
};

// The installed record, or NULL (normally).
DisplayScreenRecord* display_screen_record();
// Installs record (NULL removes it); the record stays the caller's.
void display_set_screen_record(DisplayScreenRecord* record);
