/*
 * Starts the shared FreeType instance at the first freetype_init, leaves it alone on repeated
 * calls, and can start it again after freetype_done.
 */
#include "text/fonts/freetype_library.h"

namespace {
FT_Library g_library = nullptr;
}

ErrorCode freetype_init()
{
  if (g_library) return ERR_NONE;
  if (FT_Init_FreeType(&g_library) != 0) {
    g_library = nullptr;
    return ERR_FT2;
  }
  return ERR_NONE;
}

void freetype_done()
{
  if (g_library) FT_Done_FreeType(g_library);
  g_library = nullptr;
}

FT_Library freetype_library() { return g_library; }
