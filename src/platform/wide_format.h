// A bounded UTF-16 formatter for the services that speak UTF-16.
#pragma once

#include <cstddef>

// Formats a narrow text (printf rules, the result in the current TextMode)
// into a UTF-16 buffer of units, always terminated when units > 0; a cut
// never splits a surrogate pair. Returns the units written without the
// terminator, or, when the text did not fit or units is 0, the units the
// whole text needs; -1 when the formatted text is not valid UTF-8.
int wide_sprintf(char16_t* buffer, size_t units, const char* format, ...) __attribute__((format(printf, 3, 4)));
