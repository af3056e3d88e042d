// Compiler of the test language (tools/tlc/README.md) to the script
// machine's binary chunks, and to ".pma" applets around them. Test tooling:
// the player itself only ever runs precompiled chunks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chunk_builder.h"

// Source name written into the chunk for a file: "@" + file name. The
// applet's source map uses the same text as its chunk name.
std::string tlc_source_name(const std::string& file_name);

// Compiles `source`; `file_name` names the file in messages. On failure
// returns false with "file:line: message" in `error`.
bool tlc_compile(std::string_view source, const std::string& file_name, AsmFunction& main, std::string& error);
bool tlc_compile_chunk(std::string_view source, const std::string& file_name, std::vector<uint8_t>& chunk,
                       std::string& error);
// A plain applet: version, UTF-8 encoding, a source map from the chunk's
// lines to `file_name`'s lines, then the code section.
bool tlc_compile_applet(std::string_view source, const std::string& file_name, std::vector<uint8_t>& applet,
                        std::string& error);

// Reads a file and compiles it (to an applet when `as_applet`, else to a chunk).
bool tlc_compile_file(const std::string& path, bool as_applet, std::vector<uint8_t>& out, std::string& error);
