// The system's fonts, found through fontconfig.
#pragma once

#include <string>
#include <vector>

// The file and face index fontconfig matches for a pattern ("sans-serif",
// "DejaVu Sans:bold"); false when it gives none that is a file.
bool system_font_match(const char* pattern, std::string* file, int* index);

// A face of the system as fontconfig matched it.
struct SystemFontFace {
  std::string file;
  int index;
  std::vector<std::string> families;  // every family name, in the current TextMode
  int weight;   // 100 (thin) to 900 (black), the OpenType scale
  bool italic;  // italic or oblique
};
// The best face of family (in the current TextMode) at weight (the OpenType
// scale) and slant, on the user's configuration. False unless one of the
// match's family names equals family without regard to case: fontconfig
// always offers some face, and a substitute must never stand in for the
// family asked for.
bool system_font_match(const char* family, int weight, bool italic, SystemFontFace* out);

// Shutdown, once every user is done (the font engines close with the
// libraries, the menu strip with the windows): fontconfig's configuration
// and caches go. The next use loads them again.
void system_fonts_release();
