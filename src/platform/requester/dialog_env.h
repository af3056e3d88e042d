// The dialog helper's environment: the player's own, but with a UTF-8
// character type, since the helper refuses non-ASCII arguments under any
// other (and every text it gets is UTF-8).
#pragma once

#include <string>
#include <vector>

// env: "NAME=value" entries. When the character type they select (LC_ALL,
// else LC_CTYPE, else LANG) names no UTF-8 encoding, LC_ALL=C.UTF-8 takes the
// place of any LC_ALL entry.
std::vector<std::string> dialog_environment(const std::vector<std::string>& env);
