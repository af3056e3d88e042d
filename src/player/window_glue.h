// The window layer's ties to the floors above it: its event sink (the event
// queue, menu selections, the size engine, catalog texts, the quit options)
// and the event hooks it serves (joysticks, file drops, the clipboard watch).
// Start-up fills them with platform_hooks_install.
#pragma once

void window_glue_install();
