// What start-up needs of the platform and the file layer, in one place.
#pragma once

#include <cstddef>
#include <string>

// The entry point keeps the command line here; the parser fetches it.
void startup_keep_command_line(int argc, char** argv);
void startup_command_line(char* buffer, size_t size);
// Reads a whole file through the file layer; false when it cannot be opened.
bool startup_read_file(const char* path, std::string& out);
// The TEMPDIR folder, made absolute against the current directory.
void startup_set_temp_folder(const char* path);
void startup_set_debug_output(const char* device);
