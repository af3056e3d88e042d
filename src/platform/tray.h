// The tray icon. SDL2 (2.26) has no tray, and the panels that show one want
// a StatusNotifierItem or an XEmbed window: no icon can be added, and
// SetTrayIcon fails at once instead of retrying for a tray that never comes.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

// With pixels: ERR_ADDAPPICON. Without (removing the icon): 0. GUI request 5.
ErrorCode set_tray_icon(const uint32_t* pixels, int width, int height, const char* tool_tip);
