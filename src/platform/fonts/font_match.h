// The system's fonts, found through fontconfig.
#pragma once

#include <string>

// The file and face index fontconfig matches for a pattern ("sans-serif",
// "DejaVu Sans:bold"); false when it gives none that is a file.
bool system_font_match(const char* pattern, std::string* file, int* index);
// Shutdown: fontconfig's configuration and caches go.
void system_fonts_release();
