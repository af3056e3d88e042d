// Texts between the script's TextMode and the dialogs' UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A script text for a dialog: Latin-1 texts are converted; in UTF-8 mode a
// text that is no valid UTF-8 gives false.
bool text_to_dialog(const std::string& text, bool latin1, std::string* out);
// A dialog's answer for the script: UTF-8 mode keeps the bytes as they are
// (file names need not be valid UTF-8); Latin-1 mode gives false for a
// character above 255 or bytes that are no UTF-8.
bool text_from_dialog(const std::string& text, bool latin1, std::string* out);
// The first count characters (bytes in Latin-1 mode; in UTF-8 mode a byte
// that starts no valid sequence counts as one character).
std::string cut_characters(const std::string& text, size_t count, bool latin1);
// At most max_bytes bytes, never ending inside a UTF-8 sequence.
std::string cut_bytes(const std::string& text, size_t max_bytes, bool latin1);
// Equal when ASCII letters are compared without regard to case.
bool ascii_same_nocase(std::string_view a, std::string_view b);
