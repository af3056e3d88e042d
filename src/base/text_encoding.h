// Text encoding: every string of the system is a zero-terminated byte string
// in UTF-8 (TextMode 1, the default) or ISO-8859-1 (TextMode 0), chosen once
// per run. Character classes, case mapping and case-insensitive comparison go
// through the helpers here, which dispatch on the mode.
#pragma once

#include <cstddef>
#include <cstdint>

enum TextMode : int { TEXTMODE_LATIN1 = 0, TEXTMODE_UTF8 = 1 };

int text_mode();
void set_text_mode(int mode);
// The bytes of a text of length bytes to keep within most: in UTF-8 a
// character the cut would split goes whole (half of one is no valid text).
size_t text_cut_length(const char* text, size_t length, size_t most);

// ---- Mode-dispatching helpers ---------------------------------------------------
int char_isgraph(uint32_t code);
int char_isalpha(uint32_t code);
int char_isalnum(uint32_t code);
uint32_t char_to_lower(uint32_t code);
uint32_t char_to_upper(uint32_t code);
// Case change in place; in UTF-8 a character whose mapped form needs another
// number of bytes stays as it was, so the length never changes.
void lowercase_in_place(char* text);
void uppercase_in_place(char* text);
// UTF-8: -1/0/1 on case-folded code points; Latin-1: the difference of the
// first differing bytes mapped to upper case.
int text_compare_nocase(const char* a, const char* b);
int text_compare_nocase_n(const char* a, const char* b, size_t n);
// UTF-8: the user's collation (the installed TextCollator; byte order for
// texts that are no UTF-8); Latin-1: unsigned byte order -1/0/1 when
// case_sensitive, else text_compare_nocase.
int text_compare(const char* a, const char* b, int case_sensitive);
// The user's collation of UTF-8 texts, -1/0/1. It needs the operating
// system's locale, so the platform installs it when it starts; until then
// UTF-8 texts compare by code point (folded unless case_sensitive).
using TextCollator = int (*)(const char* a, const char* b, int case_sensitive);
void set_text_collator(TextCollator collate);
// Encodes one character and a terminator into buffer (5 bytes at most);
// returns the bytes written without the terminator.
int char_encode(char* buffer, uint32_t code);

// ---- ISO-8859-1 tables --------------------------------------------------------------
int latin1_isgraph(unsigned char c);
int latin1_isalpha(unsigned char c);
int latin1_islower(unsigned char c);
int latin1_isupper(unsigned char c);
unsigned char latin1_to_lower(unsigned char c);
unsigned char latin1_to_upper(unsigned char c);

// ---- Unicode classes ------------------------------------------------------------------
int unicode_isalpha(uint32_t c);
int unicode_islower(uint32_t c);
int unicode_isupper(uint32_t c);
int unicode_iscntrl(uint32_t c);
int unicode_isdigit(uint32_t c);
int unicode_isxdigit(uint32_t c);
int unicode_ispunct(uint32_t c);
int unicode_isspace(uint32_t c);
int unicode_isgraph(uint32_t c);  // not space and (visible or combining mark)
int unicode_isalnum(uint32_t c);  // letter or digit-like
int unicode_isprint(uint32_t c);  // 32 or graph
uint32_t unicode_to_lower(uint32_t c);
uint32_t unicode_to_upper(uint32_t c);
uint32_t unicode_fold(uint32_t c);

// ---- UTF-8 ----------------------------------------------------------------------------------
// 1 to 4 bytes and a terminator; above 0x10FFFF only the terminator. Returns
// the bytes written without the terminator.
int utf8_encode(char* buffer, uint32_t code);
// Decodes one character of [p, end): returns its length (0 when p >= end) and
// stores the code point. A lead byte whose continuation bytes are missing is
// returned alone as a one-byte character with its own value.
int utf8_decode(const char* p, const char* end, uint32_t* code);
// Decodes the character at text[*pos] (the lead byte and the continuation
// bytes that follow it, at most five) and advances *pos.
uint32_t utf8_decode_at(const char* text, size_t* pos);
// Byte offset of character n (characters as counted by utf8_char_count).
size_t utf8_offset_of_char(const char* text, size_t n);
// Characters in the first length bytes: a lead byte and at most three
// continuation bytes after it make one character.
size_t utf8_char_count(const char* text, size_t length);
const char* utf8_next(const char* p);
// Back to the nearest byte before p that is not a continuation byte, or start.
const char* utf8_prev(const char* start, const char* p);
size_t utf8_char_count_range(const char* start, const char* end);
// 1 when the length bytes are valid UTF-8, else 0; *count (may be NULL)
// receives the characters before the end or the first fault.
int utf8_validate(const char* text, size_t length, size_t* count);
// Character count, 0 and *error = 1 when invalid.
size_t utf8_length_checked(const char* text, int* error);
size_t utf8_length_checked_n(const char* text, size_t length, int* error);
int utf8_compare_nocase(const char* a, const char* b);
int utf8_compare_nocase_n(const char* a, const char* b, size_t n);    // each cut to n bytes
int utf8_compare_nocase_len(const char* a, const char* b, size_t n);  // both exactly n bytes

// ---- Conversions --------------------------------------------------------------------------
// buffer needs 2 * strlen(text) + 1 bytes; returns the bytes written.
size_t latin1_to_utf8(const char* text, char* buffer);
char* latin1_to_utf8_dup(const char* text);  // mem_alloc, NULL when out of memory
// Converts length source bytes (stopping early at a terminator) into buffer
// (at least length + 1 bytes) and terminates it; returns the output length.
// When *position points into the source and the walk reaches it, it is
// replaced by the matching output pointer.
size_t utf8_to_latin1(const char* text, char* buffer, size_t length, const char** position);
char* utf8_to_latin1_dup(const char* text);
// A new copy converted from one TextMode to the other; NULL for any other
// pair (also from == to) and when memory runs out.
char* text_convert_encoding(const char* text, int from, int to);
