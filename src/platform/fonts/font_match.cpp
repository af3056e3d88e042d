#include "platform/fonts/font_match.h"

#include <fontconfig/fontconfig.h>

bool system_font_match(const char* pattern, std::string* file, int* index)
{
  FcPattern* asked = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!asked) return false;
  FcConfigSubstitute(nullptr, asked, FcMatchPattern);
  FcDefaultSubstitute(asked);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, asked, &result);
  FcPatternDestroy(asked);
  bool ok = false;
  FcChar8* name = nullptr;
  if (found && FcPatternGetString(found, FC_FILE, 0, &name) == FcResultMatch && name) {
    file->assign(reinterpret_cast<const char*>(name));
    if (FcPatternGetInteger(found, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    ok = true;
  }
  if (found) FcPatternDestroy(found);
  return ok;
}

void system_fonts_release() { FcFini(); }
