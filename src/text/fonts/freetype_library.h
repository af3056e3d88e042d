// The one FreeType library instance of the program: the TrueType engine and
// the vector engines share it.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/error_codes.h"

// Once, before the first font is opened; ERR_FT2 when FreeType cannot start.
ErrorCode freetype_init();
// Ends the library when it exists (the font front end's close).
void freetype_done();
// The library, or none before freetype_init.
FT_Library freetype_library();
