/*
 * Carries out the character operations that depend on the encoding: choosing it, measuring text,
 * mapping case and testing classes. An encoding argument is resolved once and then travels as the
 * utf8 flag, which picks Unicode tables or Latin-1 and ASCII rules in each helper. Byte classes
 * come from a 256-entry bit table filled at program start, while UTF-8 classes are asked of the
 * Unicode functions per character. The only state that changes is the process-wide default
 * encoding.
 */
#include "stdlib/string/string_chars.h"

#include "core/args/command_args.h"

namespace {

int g_default_encoding = ENCODING_FOLLOW_TEXTMODE;

struct ByteClasses {
  uint16_t bits[256];
  ByteClasses() : bits()
  {
    for (int c = 0; c < 256; c++) {
      auto b = static_cast<unsigned char>(c);
      uint16_t m = 0;
      bool digit = c >= '0' && c <= '9';
      if (latin1_isalpha(b)) m |= BYTE_ALPHA | BYTE_ALNUM;
      if (digit) m |= BYTE_DIGIT | BYTE_ALNUM | BYTE_XDIGIT;
      if (latin1_isgraph(b)) m |= BYTE_GRAPH;
      if (latin1_islower(b)) m |= BYTE_LOWER;
      if (latin1_isupper(b)) m |= BYTE_UPPER;
      if (c < 32 || c == 127) m |= BYTE_CNTRL;
      // The four ASCII ranges around the digits and letters: '_' (95) lies in 91..96 and counts as
      // punctuation, while no byte above 126 does.
      if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126))
        m |= BYTE_PUNCT;
      if ((c >= 9 && c <= 13) || c == ' ') m |= BYTE_SPACE;
      if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) m |= BYTE_XDIGIT;
      if (c == 0) m |= BYTE_ZERO;
      bits[c] = m;
    }
  }
};

// Filled by a constructor, so a static initialiser in another file could still read zeros through
// byte_class_bits.
const ByteClasses g_byte_classes;

int unicode_class(int letter, uint32_t c)
{
  switch (letter) {
    case 'a': return unicode_isalpha(c);
    case 'c': return unicode_iscntrl(c);
    case 'd': return unicode_isdigit(c);
    case 'g': return unicode_isgraph(c);
    case 'l': return unicode_islower(c);
    case 'p': return unicode_ispunct(c);
    case 's': return unicode_isspace(c);
    case 'u': return unicode_isupper(c);
    case 'w': return unicode_isalnum(c);
    case 'x': return unicode_isxdigit(c);
    case 'z': return c == 0;
    default: return -1;
  }
}

}  // namespace

const uint16_t* const byte_class_bits = g_byte_classes.bits;

int string_default_encoding()
{
  if (g_default_encoding != ENCODING_FOLLOW_TEXTMODE) return g_default_encoding;
  return text_mode() == TEXTMODE_UTF8 ? ENCODING_UTF8 : ENCODING_BYTES;
}

void string_set_default_encoding(int encoding)
{
  // Normalises the value, so the variable only ever holds -1, 0 or 1; an unknown encoding such as
  // 7 becomes bytes.
  g_default_encoding = encoding == ENCODING_FOLLOW_TEXTMODE ? encoding : encoding == ENCODING_UTF8 ? 1 : 0;
}

int arg_encoding(VmState* s, int index)
{
  if (arg_is_absent(s, index)) return string_default_encoding();
  return arg_check_int(s, index) == ENCODING_UTF8 ? ENCODING_UTF8 : ENCODING_BYTES;
}

CharText arg_char_text(VmState* s, int index, int encoding)
{
  CharText t{};
  t.utf8 = encoding == ENCODING_UTF8;
  t.p = arg_check_string_chars(s, index, &t.chars, t.utf8, &t.bytes);
  return t;
}

bool arg_flag(VmState* s, int index, bool def)
{
  return arg_is_absent(s, index) ? def : arg_check_number(s, index) != 0;
}

size_t char_count(const char* p, const char* end, int utf8)
{
  if (!utf8) return static_cast<size_t>(end - p);
  size_t n = 0;
  // Counts the bytes that begin a character: C3 A9 61 gives 2, since A9 is a continuation byte.
  for (; p < end; p++) n += !is_continuation(static_cast<unsigned char>(*p));
  return n;
}

size_t char_offset(const CharText& t, size_t n)
{
  if (!t.utf8) return n < t.bytes ? n : t.bytes;
  const char* p = t.p;
  const char* end = t.end();
  // UTF-8 has no index to jump by, so the cost grows with n; a loop calling this for each position
  // is quadratic.
  while (n > 0 && p < end) {
    p += char_length(p, end, 1);
    n--;
  }
  return static_cast<size_t>(p - t.p);
}

uint32_t char_lower(uint32_t code, int utf8)
{
  if (utf8) return unicode_to_lower(code);
  return latin1_to_lower(static_cast<unsigned char>(code));
}

uint32_t char_upper(uint32_t code, int utf8)
{
  if (utf8) return unicode_to_upper(code);
  return latin1_to_upper(static_cast<unsigned char>(code));
}

int char_in_class(int letter, uint32_t code, int utf8)
{
  if (utf8) return unicode_class(letter, code);
  uint16_t bit = byte_class_bit(static_cast<uint32_t>(letter));
  // Same answer as unicode_class for an unknown letter. As -1 is nonzero, callers must test for >
  // 0.
  if (!bit) return -1;
  // The range test comes first because it guards the table index.
  return code < 256 && (byte_class_bits[code] & bit) != 0;
}

int char_is_print(uint32_t code, int utf8)
{
  if (utf8) return unicode_isprint(code);
  return code == ' ' || (code < 256 && latin1_isgraph(static_cast<unsigned char>(code)));
}

int char_put(char* out, uint32_t code, int utf8)
{
  if (!utf8) {
    out[0] = static_cast<char>(code & 0xFF);
    return 1;
  }
  // Code 0 reports 0 bytes here, though byte mode writes it; callers that want a zero byte must
  // add it themselves.
  if (code == 0 || code > 0x10FFFF) return 0;
  return utf8_encode(out, code);
}
