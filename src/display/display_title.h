// A display's title: at most 255 bytes kept. In UTF-8 mode a cut never
// splits a character (the window system would refuse the whole title), so
// it backs up to the start of the character the limit falls into.
#pragma once

#include <cstddef>

// Copies text (length bytes) into out (256 bytes), NUL-terminated.
void display_title_copy(char* out, const char* text, size_t length);
