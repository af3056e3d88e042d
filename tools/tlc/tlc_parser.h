// Parser of the test language: tokens -> syntax tree of the main function.
#pragma once

#include <memory>
#include <string_view>

#include "tlc_ast.h"

// Parses a whole source text; throws TlcFail with the line of the first error.
std::unique_ptr<FuncBody> tlc_parse(std::string_view source);
