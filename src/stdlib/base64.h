// Base64 text (the standard alphabet with '=' padding) for serialised tables
// and functions, the string library and plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct FileHandle;
struct VmBuffer;

// Characters a file line holds before a line break is written.
constexpr size_t BASE64_LINE_LENGTH = 72;

// The line break of Base64 text written to files (and of WriteLine): "\r\n"
// while on (the default), "\n" when off.
void base64_set_carriage_return(int on);
int base64_carriage_return();
const char* base64_line_break();

// Characters of the encoding of length bytes without line breaks.
inline size_t base64_encoded_size(size_t length) { return (length + 2) / 3 * 4; }
// Bytes that decoding length characters can yield at most.
inline size_t base64_decoded_max(size_t length) { return (length + 3) / 4 * 3; }

// Encodes data into exactly one destination: a file (lines of 72 characters
// unless no_line_breaks; ERR_WRITE on a short write), a script string buffer,
// or memory (base64_encoded_size bytes; no terminator). *out_count (may be
// NULL) receives the characters written, line breaks included.
ErrorCode base64_encode(FileHandle* file, VmBuffer* string_buffer, uint8_t* memory,
                        const uint8_t* data, size_t length, size_t* out_count,
                        int no_line_breaks);

// Decodes length characters of text into memory (base64_decoded_max bytes)
// or a script string buffer. Bytes below '!' are skipped anywhere; a padded
// group ends the text. 0, or ERR_BADBASE64 for a character outside the
// alphabet or a text that ends inside a group. *out_count may be NULL.
ErrorCode base64_decode(const char* text, uint8_t* memory, VmBuffer* string_buffer,
                        size_t length, size_t* out_count);
