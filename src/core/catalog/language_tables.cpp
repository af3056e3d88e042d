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

int user_language_id()
{
  // The message locale as the C library would choose it.
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* n : names) {
    const char* v = std::getenv(n);
    if (!v || !*v) continue;
    if (!v[0] || !v[1]) return LANGUAGE_UNKNOWN_ID;
    char code[3] = {static_cast<char>(v[0] | 0x20), static_cast<char>(v[1] | 0x20), 0};
    if (code[0] < 'a' || code[0] > 'z' || code[1] < 'a' || code[1] > 'z') return LANGUAGE_UNKNOWN_ID;
    return language_id_of_code(code);
  }
  return LANGUAGE_UNKNOWN_ID;
}
