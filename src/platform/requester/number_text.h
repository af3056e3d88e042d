// What a number requester accepts while the user types.
#pragma once

#include <string_view>

// An optional '-', then digits with at most one '.' among them and nothing
// else. The unfinished inputs "", ".", "-" and "-." are valid too.
bool number_text_valid(std::string_view text);
