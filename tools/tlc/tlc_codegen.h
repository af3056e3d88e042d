// Code generator: syntax tree -> function records of the chunk builder.
#pragma once

#include <string>

#include "chunk_builder.h"
#include "tlc_ast.h"

// Compiles the main function; `source_name` becomes the chunk's source.
// Throws TlcFail on limits the machine cannot hold (registers, constants,
// jump distances) and on misplaced statements.
AsmFunction tlc_generate(const FuncBody& main, const std::string& source_name);
