// UnicodeApiTable: the player's UTF-8 and Unicode helpers.
#include <cstring>

#include "base/text_encoding.h"
#include "plugins/api/api_tables.h"

namespace {

int api_utf8_char_count(const char* text)
{
  if (!text) return 0;
  size_t count = 0;
  return utf8_validate(text, std::strlen(text), &count) ? static_cast<int>(count) : -1;
}

int api_utf8_validate(const char* text, size_t length) { return text && utf8_validate(text, length, nullptr); }
size_t api_utf8_offset(const char* text, size_t characters) { return text ? utf8_offset_of_char(text, characters) : 0; }
size_t api_utf8_length(const char* text, size_t bytes) { return text ? utf8_char_count(text, bytes) : 0; }

uint32_t api_utf8_decode(const char* text, int* bytes)
{
  size_t pos = 0;
  const uint32_t code = text ? utf8_decode_at(text, &pos) : 0;
  if (bytes) *bytes = static_cast<int>(pos);
  return code;
}

int api_utf8_encode(char* buffer, uint32_t code) { return buffer ? utf8_encode(buffer, code) : 0; }

int api_isalnum(uint32_t c) { return unicode_isalnum(c); }

const UnicodeApiTable kTable = {
    .api_utf8_char_count = api_utf8_char_count,
    .api_utf8_stricmp = utf8_compare_nocase,
    .api_utf8_strnicmp = utf8_compare_nocase_n,
    .api_unicode_tolower = unicode_to_lower,
    .api_unicode_toupper = unicode_to_upper,
    .api_unicode_isalnum = api_isalnum,
    .api_unicode_isalpha = unicode_isalpha,
    .api_unicode_iscntrl = unicode_iscntrl,
    .api_unicode_isdigit = unicode_isdigit,
    .api_unicode_isgraph = unicode_isgraph,
    .api_unicode_islower = unicode_islower,
    .api_unicode_isprint = unicode_isprint,
    .api_unicode_ispunct = unicode_ispunct,
    .api_unicode_isspace = unicode_isspace,
    .api_unicode_isxdigit = unicode_isxdigit,
    .api_unicode_isupper = unicode_isupper,
    .api_utf8_validate = api_utf8_validate,
    .api_utf8_offset = api_utf8_offset,
    .api_utf8_length = api_utf8_length,
    .api_utf8_decode = api_utf8_decode,
    .api_utf8_encode = api_utf8_encode,
    .null21 = nullptr,
};

}  // namespace

const UnicodeApiTable* unicode_api_table() { return &kTable; }
