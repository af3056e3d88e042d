// Serialised tables and script functions: the byte form of a table's pairs
// (the body of "PMT0" files and of preference files) and function records.
//
// Pairs: key (2 + big-endian double, or 3 + 32-bit length + bytes), value
// (2 double, 3 string, 4 nested pairs, 5 function record), then a 0 byte.
// Function record: 32-bit length and a binary chunk of the machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct FileHandle;
struct VmState;

// Nesting that the readers and writers follow before they give ERR_STACK
// (a table that holds itself, a file of nested tables).
constexpr int SERIAL_MAX_DEPTH = 400;

// Writes the pairs of the table at index into exactly one destination: a
// file, a memory cursor (advanced past what is written; the room must be
// what counting mode reported), or a counter that only grows by the bytes
// the form takes. ERR_WRONGUSAGE for a key that is neither number nor
// string, ERR_WRITE, ERR_STACK, ERR_NOPMFUNC for a native function.
ErrorCode table_write(VmState* s, int index, FileHandle* file, uint8_t** cursor, uint64_t* counter);

// Reads pairs from a file or from memory [*cursor, end) into a new table
// that it pushes, or with fill set into the table on the top. ERR_READ,
// ERR_FILEFORMAT, ERR_STACK, or the loader's code for a function.
ErrorCode table_read(VmState* s, FileHandle* file, const uint8_t** cursor, const uint8_t* end, int fill);

// Writes the function at index as a record (32-bit length and chunk), or
// with base64 as 8 hexadecimal digits of the character count and the Base64
// text of the chunk (line breaks unless no_breaks). Destinations as for
// table_write; counting adds 4 (8 with base64) and the chunk size.
ErrorCode function_dump(VmState* s, FileHandle* file, int index, int base64, int no_breaks,
                        uint8_t** cursor, uint64_t* counter);

// Reads a record written by function_dump and pushes the function.
ErrorCode function_undump(VmState* s, FileHandle* file, int base64, const uint8_t** cursor,
                          const uint8_t* end);

// The characters base64_encode writes to a file for length bytes.
uint64_t base64_file_chars(uint64_t length, int no_breaks);

// The four commands.
int cmd_write_table(VmState* s);
int cmd_read_table(VmState* s);
int cmd_write_function(VmState* s);
int cmd_read_function(VmState* s);
