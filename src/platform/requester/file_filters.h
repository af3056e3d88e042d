// The file requester's filters from a script pattern: '|'-separated
// extensions ("png|.jpg"), each matched without regard to case.
#pragma once

#include <string>
#include <vector>

// The "--file-filter" values, "NAME | GLOB GLOB ...": for "png|.jpg" first
// "Files (*.png;*.jpg) | *.[pP][nN][gG] *.[jJ][pP][gG]", then always
// "All files | *". No pattern, "*", "*.*" and "#?" give only the second.
std::vector<std::string> file_filters(const std::string& pattern);
