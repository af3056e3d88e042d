/*
 * Finds font files through fontconfig, either from a pattern string or from a family with weight
 * and slant. Both forms build a pattern, let best_match pick the closest font and read its path
 * with file_of. The pattern form accepts whatever comes back, while the family form succeeds only
 * when the font bears the requested name.
 */
#include "platform/fonts/font_match.h"

#include <fontconfig/fontconfig.h>

#include "platform/fonts/fontconfig_state.h"
#include "platform/system_text.h"

namespace {

// FcFontMatch on the current configuration; the caller destroys the result.
FcPattern* best_match(FcPattern* asked)
{
  // FcFontMatch expects both substitutions to have been made: the configuration's rules first,
  // then defaults for what is still unset.
  FcConfigSubstitute(nullptr, asked, FcMatchPattern);
  FcDefaultSubstitute(asked);
  FcResult result = FcResultNoMatch;
  return FcFontMatch(nullptr, asked, &result);
}

bool file_of(FcPattern* found, std::string* file, int* index)
{
  FcChar8* name = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &name) != FcResultMatch || !name) return false;
  // The string belongs to the pattern, so it is copied before the caller destroys that.
  file->assign(reinterpret_cast<const char*>(name));
  if (FcPatternGetInteger(found, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
  return true;
}

}  // namespace

bool system_font_match(const char* pattern, std::string* file, int* index)
{
  if (!fontconfig_ready()) return false;
  FcPattern* asked = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!asked) return false;
  FcPattern* found = best_match(asked);
  FcPatternDestroy(asked);
  const bool ok = found && file_of(found, file, index);
  if (found) FcPatternDestroy(found);
  return ok;
}

bool system_font_match(const char* family, int weight, bool italic, SystemFontFace* out)
{
  std::string wanted;
  if (!fontconfig_ready() || text_to_system(family, &wanted) != ERR_NONE) return false;
  FcPattern* asked = FcPatternCreate();
  if (!asked) return false;
  FcPatternAddString(asked, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  // The weight comes in on the OpenType scale, where 400 is regular; fontconfig has its own, where
  // regular is 80.
  FcPatternAddInteger(asked, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(asked, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(asked, FC_SCALABLE, FcTrue);
  FcPattern* found = best_match(asked);
  FcPatternDestroy(asked);
  if (!found) return false;
  *out = SystemFontFace{};
  bool named = false;
  FcChar8* name = nullptr;
  // A font can carry several family names, and a match with any one is enough.
  for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; i++) {
    out->families.push_back(text_from_system(reinterpret_cast<const char*>(name)));
    // Compared as the system's text: case folding of UTF-8 as fontconfig does it.
    named = named || FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0;
  }
  int fc_weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(found, FC_WEIGHT, 0, &fc_weight);
  FcPatternGetInteger(found, FC_SLANT, 0, &slant);
  out->weight = FcWeightToOpenType(fc_weight);
  // Oblique counts as italic too.
  out->italic = slant != FC_SLANT_ROMAN;
  // fontconfig offers a substitute for an unknown family, which named rejects. On that path out
  // already holds the substitute's families, weight and slant, but no file.
  const bool ok = named && file_of(found, &out->file, &out->index);
  FcPatternDestroy(found);
  return ok;
}
