// Characters of the string library: the encoding argument, stepping through
// a text by bytes or by UTF-8 characters, case mapping and character classes
// in both encodings. Shared by the string commands and the pattern matcher.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/text_encoding.h"

struct VmState;

constexpr int ENCODING_BYTES = 0;
constexpr int ENCODING_UTF8 = 1;

// The encoding an absent encoding argument selects. Until the text library
// sets one (SetDefaultEncoding) it follows TextMode, so that an applet the
// reader switches to ISO 8859-1 after the libraries opened counts bytes.
// ENCODING_FOLLOW_TEXTMODE restores that.
constexpr int ENCODING_FOLLOW_TEXTMODE = -1;
int string_default_encoding();
void string_set_default_encoding(int encoding);

// The encoding argument at index: absent gives the default, 1 UTF-8, any other
// value bytes.
int arg_encoding(VmState* s, int index);

// A string argument read for characters. In UTF-8 mode it was checked to be
// valid UTF-8 (else ERR_INVALIDUTF8ARG naming the argument was raised), so
// every lead byte is followed by its continuation bytes.
struct CharText {
  const char* p;
  size_t bytes;
  size_t chars;
  int utf8;
  const char* end() const { return p + bytes; }
};
CharText arg_char_text(VmState* s, int index, int encoding);

// A flag argument: absent gives def, else the number read is tested for 0.
bool arg_flag(VmState* s, int index, bool def);

inline bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the character at p (p < end) into *code; returns its byte length.
inline int char_decode(const char* p, const char* end, int utf8, uint32_t* code)
{
  unsigned char c = static_cast<unsigned char>(*p);
  if (!utf8 || c < 0x80) {
    *code = c;
    return 1;
  }
  return utf8_decode(p, end, code);
}

// The byte length of the character at p (p < end).
inline size_t char_length(const char* p, const char* end, int utf8)
{
  if (!utf8) return 1;
  const char* q = p + 1;
  while (q < end && is_continuation(static_cast<unsigned char>(*q))) q++;
  return static_cast<size_t>(q - p);
}

// The start of the character before p (p > start).
inline const char* char_before(const char* start, const char* p, int utf8)
{
  --p;
  if (utf8)
    while (p > start && is_continuation(static_cast<unsigned char>(*p))) --p;
  return p;
}

// Characters in [p, end).
size_t char_count(const char* p, const char* end, int utf8);
// The byte offset of character n of t, clamped to its length.
size_t char_offset(const CharText& t, size_t n);

// Case mapping by the rules of the encoding: Unicode tables in UTF-8, the
// ISO 8859-1 tables for bytes.
uint32_t char_lower(uint32_t code, int utf8);
uint32_t char_upper(uint32_t code, int utf8);

// The pattern classes: letter is one of a c d g l p s u w x z (lower case);
// returns -1 for any other letter. In UTF-8 the Unicode tables decide; for
// bytes a g l u w follow the ISO 8859-1 tables and c d p s x the ASCII ones.
int char_in_class(int letter, uint32_t code, int utf8);
// The byte-mode classes as one bit per class for every byte, so that the
// matcher tests a class with one load: byte_class_bit gives the bit of a
// class letter (0 for a letter that names no class).
enum : uint16_t {
  BYTE_ALPHA = 1 << 0,
  BYTE_CNTRL = 1 << 1,
  BYTE_DIGIT = 1 << 2,
  BYTE_GRAPH = 1 << 3,
  BYTE_LOWER = 1 << 4,
  BYTE_PUNCT = 1 << 5,
  BYTE_SPACE = 1 << 6,
  BYTE_UPPER = 1 << 7,
  BYTE_ALNUM = 1 << 8,
  BYTE_XDIGIT = 1 << 9,
  BYTE_ZERO = 1 << 10,
};
extern const uint16_t* const byte_class_bits;
inline uint16_t byte_class_bit(uint32_t letter)
{
  switch (letter) {
    case 'a': return BYTE_ALPHA;
    case 'c': return BYTE_CNTRL;
    case 'd': return BYTE_DIGIT;
    case 'g': return BYTE_GRAPH;
    case 'l': return BYTE_LOWER;
    case 'p': return BYTE_PUNCT;
    case 's': return BYTE_SPACE;
    case 'u': return BYTE_UPPER;
    case 'w': return BYTE_ALNUM;
    case 'x': return BYTE_XDIGIT;
    case 'z': return BYTE_ZERO;
    default: return 0;
  }
}

// The blank or a visible character.
int char_is_print(uint32_t code, int utf8);

// Appends the encoding of code (UTF-8) or its low byte to out (5 bytes);
// returns the bytes written; 0 when UTF-8 cannot encode it.
int char_put(char* out, uint32_t code, int utf8);
