// The folders that hold the system's fonts, as fontconfig knows them.
#pragma once

#include <string>
#include <vector>

// Every folder fontconfig scans, subfolders included, in its order and in
// the current TextMode; empty when fontconfig cannot start. Honours
// FONTCONFIG_FILE, so tests can point it at a folder of their own.
std::vector<std::string> system_font_dirs();
