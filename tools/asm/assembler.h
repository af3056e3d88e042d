// Text assembler: a readable listing -> binary chunk bytes.
// The listing syntax is described in tools/asm/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chunk_builder.h"

// Assembles a listing into chunk bytes. On failure returns false, leaves `out`
// untouched and puts "line N: message" into `error`.
bool asm_assemble(std::string_view text, std::vector<uint8_t>& out, std::string& error);

// The same, stopping at the records (the main function and the header).
bool asm_parse(std::string_view text, AsmFunction& main, AsmChunkFormat& format, std::string& error);

// Writes a string literal of the listing syntax: printable ASCII as is,
// '"' and '\\' escaped, everything else as \n, \t, \r, \0 or \xHH.
std::string asm_quote(std::string_view bytes);
// Writes a number literal that reads back to the same bits.
std::string asm_number_literal(double value);
