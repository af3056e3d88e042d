// The one fontconfig configuration every user in this folder shares (the
// font engines, the font-folder list, the menu strip's face): loaded once on
// first use, dropped by system_fonts_release.
#pragma once

// True when fontconfig runs; loads its configuration and font lists on the
// first call, from any thread.
bool fontconfig_ready();
