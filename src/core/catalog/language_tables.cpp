#include "core/catalog/language_tables.h"

#include <cstdlib>
#include <cstring>

namespace {

const LanguageRow* language_row(int id)
{
  for (int i = 0; i < kLanguageRowCount; i++)
    if (kLanguageRows[i].id == id) return &kLanguageRows[i];
  return nullptr;
}

}  // namespace

int language_id_of_code(const char* code)
{
  if (!code) return LANGUAGE_UNKNOWN_ID;
  for (int i = 0; i < kLanguageRowCount; i++)
    if (std::strcmp(kLanguageRows[i].code, code) == 0) return kLanguageRows[i].id;
  return LANGUAGE_UNKNOWN_ID;
}

int country_id_of_code(const char* code)
{
  if (!code) return COUNTRY_UNKNOWN_ID;
  bool three = std::strlen(code) == 3;
  for (int i = 0; i < kCountryRowCount; i++) {
    const char* c = three ? kCountryRows[i].code3 : kCountryRows[i].code2;
    if (std::strcmp(c, code) == 0) return kCountryRows[i].id;
  }
  return COUNTRY_UNKNOWN_ID;
}

const char* language_native_name(int id)
{
  const LanguageRow* r = language_row(id);
  return r ? r->native : nullptr;
}

const char* language_english_name(int id)
{
  const LanguageRow* r = language_row(id);
  return r ? r->english : nullptr;
}

int language_info(int id, const char** code, const char** english)
{
  const LanguageRow* r = language_row(id);
  if (!r) return 0;
  if (code) *code = r->code;
  if (english) *english = r->english;
  return 1;
}

int country_info(int id, const char** code2, const char** code3)
{
  for (int i = 0; i < kCountryRowCount; i++) {
    if (kCountryRows[i].id != id) continue;
    if (code2) *code2 = kCountryRows[i].code2;
    if (code3) *code3 = kCountryRows[i].code3;
    return 1;
  }
  return 0;
}

namespace {
// The message locale as the C library would choose it ("" when none is set).
const char* user_locale_name()
{
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* n : names) {
    const char* v = std::getenv(n);
    if (v && *v) return v;
  }
  return "";
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

int user_language_id()
{
  const char* v = user_locale_name();
  if (!is_letter(v[0]) || !is_letter(v[1])) return LANGUAGE_UNKNOWN_ID;
  char code[3] = {static_cast<char>(v[0] | 0x20), static_cast<char>(v[1] | 0x20), 0};
  return language_id_of_code(code);
}

int user_country_id()
{
  // language[_territory][.codeset][@modifier]
  const char* v = user_locale_name();
  const char* under = std::strchr(v, '_');
  if (!under || !is_letter(under[1]) || !is_letter(under[2]) || is_letter(under[3])) return COUNTRY_UNKNOWN_ID;
  char code[3] = {static_cast<char>(under[1] & ~0x20), static_cast<char>(under[2] & ~0x20), 0};
  return country_id_of_code(code);
}
