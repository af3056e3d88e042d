// Conversions between the system's narrow strings (in the current TextMode)
// and UTF-16, for services that speak UTF-16. Every conversion follows
// TextMode; the _forced variants take utf8 != 0 to select UTF-8 regardless.
// Narrow -> UTF-16 fails on invalid UTF-8; UTF-16 -> Latin-1 turns units
// above 255 into '?'; UTF-16 -> UTF-8 turns unpaired surrogates into U+FFFD.
#pragma once

#include <cstddef>

// UTF-8: bytes without the terminator; Latin-1: units.
size_t narrow_length(const char16_t* wide);
// At most size - 1 units (units < 0: up to the terminator) into buffer,
// always terminated; returns the bytes written.
size_t wide_to_latin1_n(const char16_t* wide, char* buffer, int units, size_t size);
// 1, or 0 on invalid UTF-8. Writes at most units - 1 units and a terminator;
// *out_count (may be NULL) = units written with the terminator.
int to_wide_buf_forced(const char* text, char16_t* buffer, size_t units, size_t* out_count, int utf8);
int to_wide_buf(const char* text, char16_t* buffer, size_t units, size_t* out_count);
// At most bytes - 1 bytes and a terminator; never cuts a character in half.
void to_narrow_buf_forced(const char16_t* wide, char* buffer, size_t bytes, int utf8);
void to_narrow_buf(const char16_t* wide, char* buffer, size_t bytes);
// New strings (mem_alloc); NULL on invalid UTF-8 or without memory.
char16_t* to_wide_new_forced(const char* text, int utf8);
char16_t* to_wide_new(const char* text);
char* to_narrow_new(const char16_t* wide);

// Compares two UTF-8 texts in the user's collation (LC_COLLATE through
// newlocale; the process locale is never changed): -1, 0 or 1, the code
// points folded first unless case_sensitive. When either text is not valid
// UTF-8, byte order decides.
int compare_text_locale(const char* a, const char* b, int case_sensitive);
