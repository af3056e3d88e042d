#include "platform/fonts/font_dirs.h"

#include <fontconfig/fontconfig.h>

#include "platform/fonts/fontconfig_state.h"
#include "platform/system_text.h"

std::vector<std::string> system_font_dirs()
{
  std::vector<std::string> dirs;
  if (!fontconfig_ready()) return dirs;
  // Folders added since the configuration was loaded join once fontconfig's
  // rescan interval has passed.
  FcInitBringUptoDate();
  // Subfolders are known once the fonts have been scanned (or read from
  // fontconfig's cache), which loading the configuration did.
  if (FcStrList* list = FcConfigGetFontDirs(nullptr)) {
    while (FcChar8* dir = FcStrListNext(list)) dirs.push_back(text_from_system(reinterpret_cast<const char*>(dir)));
    FcStrListDone(list);
  }
  return dirs;
}
