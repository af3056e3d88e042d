// Disassembler: chunk records -> the listing syntax of tools/asm, so that
// assembling the listing gives back the same chunk bytes.
#pragma once

#include <cstdint>
#include <string>

#include "asm/chunk_builder.h"

std::string asm_disassemble(const AsmFunction& main, const AsmChunkFormat& format);

// Decodes a chunk and disassembles it. False (with a message naming the byte
// offset) when the bytes are not a chunk the decoder understands.
bool asm_disassemble_chunk(const uint8_t* data, size_t size, std::string& listing, std::string& error);
