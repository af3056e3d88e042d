// Texts between the script's TextMode and the system's encoding (UTF-8).
#pragma once

#include <string>

#include "base/error_codes.h"

// A script text for the system; ERR_TEXTCONVERT for invalid UTF-8 in UTF-8
// mode (a Latin-1 text always converts).
ErrorCode text_to_system(const char* text, std::string* out);
// A system text in the current TextMode (Latin-1: characters above 255 become '?').
std::string text_from_system(const std::string& text);
