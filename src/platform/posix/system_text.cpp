/*
 * Converts text to and from the system's encoding, refusing invalid UTF-8 on the way out unless
 * Latin-1 mode is on.
 */
#include "platform/system_text.h"

#include <cstring>

#include "base/text_encoding.h"
#include "platform/posix/fs_internal.h"

ErrorCode text_to_system(const char* text, std::string* out)
{
  if (!fs_posix::latin1_mode() && !utf8_validate(text, std::strlen(text), nullptr)) return ERR_TEXTCONVERT;
  *out = fs_posix::to_system(text, false, false);
  return ERR_NONE;
}

std::string text_from_system(const std::string& text) { return fs_posix::from_system(text, false); }
