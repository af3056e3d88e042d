// The number syntax of Val and Eval: an optional '-', then "$" (itself
// optionally followed by '-') or "0x" and hexadecimal digits, "%" and binary
// digits, or a decimal number with optional fraction and exponent. Read
// independently of the C locale.
#pragma once

#include <cstddef>

// Reads a number at the start of [text, text + length). Returns the bytes
// used and stores the value; 0 when no number stands there, with *error set
// to ERR_SYNTAXERROR for "$" or "0x" without digits and ERR_VALUEEXPECTED
// otherwise. Hexadecimal and binary digits give an unsigned 32-bit value
// (larger values give 4294967295).
size_t number_text_read(const char* text, size_t length, double* value, int* error);
