// Bounded string copies and small path and text helpers.
#pragma once

#include <cstddef>

// Copies at most size - 1 bytes and always terminates; 1 when the text fitted
// whole. size 0 writes nothing and gives 0.
int text_copy_bounded(char* buffer, size_t size, const char* text);
// Appends within size bytes (the buffer's whole size), always terminated;
// 1 when it fitted whole. size 0 gives 0.
int text_append_bounded(char* buffer, size_t size, const char* text);
// A whole copy (mem_alloc); NULL for NULL or when memory runs out.
char* text_duplicate(const char* text);

// A new copy (mem_alloc) with every '%' doubled; NULL when the text holds no
// '%' (the caller keeps its own text) or memory runs out.
char* text_escape_percent(const char* text);

// After skipping leading '/': the position of the last '/' or '\', or the
// position just behind the last ':' when that comes later; the start when
// there is neither.
const char* path_part_end(const char* path);

// The file name part of a plain path: a name of at most one character as it
// stands, else the text after the last '/' or '\', without either the text
// after the first ':', else the name.
const char* path_file_part(const char* path);

// 0 when equal: both cut to 1023 bytes, '\' taken as '/', compared without
// regard to case in the current TextMode.
int path_compare(const char* a, const char* b);
