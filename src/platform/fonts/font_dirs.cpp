#include "platform/fonts/font_dirs.h"

#include <fontconfig/fontconfig.h>

#include "platform/system_text.h"

std::vector<std::string> system_font_dirs()
{
  std::vector<std::string> dirs;
  // A configuration of our own, dropped again: the list reflects the files
  // as they are now, and no fontconfig state outlives the call.
  FcConfig* config = FcInitLoadConfig();
  if (!config) return dirs;
  // Subfolders are known only once the fonts have been scanned (or read
  // from fontconfig's cache).
  if (FcConfigBuildFonts(config)) {
    if (FcStrList* list = FcConfigGetFontDirs(config)) {
      while (FcChar8* dir = FcStrListNext(list)) dirs.push_back(text_from_system(reinterpret_cast<const char*>(dir)));
      FcStrListDone(list);
    }
  }
  FcConfigDestroy(config);
  return dirs;
}
