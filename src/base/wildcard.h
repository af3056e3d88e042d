// Wildcard patterns of file names: '*' any run, '?' one character, '#' one
// digit, "[...]" a class ('!' negates, "a-z" ranges), everything else itself
// (case matters). A list separates patterns with ';'.
#pragma once

#include <cstddef>

// 1 when pattern matches all of name, else 0. A class without its closing
// ']' matches nothing.
int wildcard_match(const char* pattern, const char* name);
// The same for the first length bytes of pattern.
int wildcard_match_n(const char* pattern, size_t length, const char* name);
// 1 when one of the ';'-separated patterns matches all of name. The list is
// used whole, however long.
int wildcard_match_list(const char* patterns, const char* name);
