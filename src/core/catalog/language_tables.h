// Language and country tables: the ids are the values of the LANGUAGE_ and
// COUNTRY_ script constants.
#pragma once

struct LanguageRow {
  const char* code;     // ISO 639-1
  const char* native;   // NULL when the table has no native name
  const char* english;  // lower case, no blanks
  int id;
};
struct CountryRow {
  const char* code2;  // ISO 3166 two-letter code
  const char* code3;
  int id;
};
extern const LanguageRow kLanguageRows[];
extern const int kLanguageRowCount;
extern const CountryRow kCountryRows[];
extern const int kCountryRowCount;

inline constexpr int LANGUAGE_ENGLISH_ID = 0;
inline constexpr int LANGUAGE_UNKNOWN_ID = 18;
inline constexpr int COUNTRY_UNKNOWN_ID = 38;

int language_id_of_code(const char* code);        // 18 when unknown
int country_id_of_code(const char* code);         // 38 when unknown
const char* language_native_name(int id);         // NULL when none
const char* language_english_name(int id);        // NULL when unknown id
int language_info(int id, const char** code, const char** english);
int country_info(int id, const char** code2, const char** code3);
// The language of the user's locale (the first two letters of the message
// locale, lower-cased); 18 when unknown.
int user_language_id();
// The country of the user's locale (its territory, "de_AT" gives AT); 38 when unknown.
int user_country_id();
