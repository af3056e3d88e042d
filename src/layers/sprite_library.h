// The "sprite" library: its command table, its GetAttribute row and its
// object list, and what sprites lend the rest of the player at start-up
// (the display client's sprite entries, the compositor's sprite step, the
// anim builder's sprite seam).
#pragma once

#include "base/error_codes.h"

struct DisplayClient;
struct VmState;

ErrorCode sprite_library_open(VmState* vm);
// Fills the display client's sprite entries and installs the painter and
// the seam; run once at start-up, after the layer system's install.
void sprite_client_install(DisplayClient* client);
