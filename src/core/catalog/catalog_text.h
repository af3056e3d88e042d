// The text form of catalogs and the few text services the reader needs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Splits catalog text into its strings (blank lines skipped, ';' comments,
// backslash escapes and line joins); returns the number of strings.
size_t catalog_parse_text(const char* text, size_t size, std::vector<std::string>& out);

bool catalog_text_mode_utf8();
std::string catalog_latin1_to_utf8(const char* text, size_t n);
// Characters above 255 (and broken sequences) become '?'.
std::string catalog_utf8_to_latin1(const std::string& s);
// The folder of the running executable.
std::string catalog_program_dir();
