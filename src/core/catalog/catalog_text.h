// The text form of catalogs, and where the program's own catalogs lie.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Splits catalog text into its strings (blank lines skipped, ';' comments,
// backslash escapes and line joins); returns the number of strings.
size_t catalog_parse_text(const char* text, size_t size, std::vector<std::string>& out);

// The folder of the running executable.
std::string catalog_program_dir();
