/*
 * Tests message catalogs and the tables of language and country codes. Catalogs are built as bytes
 * in memory, as plain text or as an IFF form put together by iff(), opened with
 * catalog_from_memory() and then asked for strings by id; each lookup carries a default that comes
 * back when there is no such string. Where encoding matters, the test first sets the text mode,
 * which is process-wide and decides the encoding of the strings returned.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/catalog/catalog_text.h"
#include "core/catalog/language_tables.h"
#include "base/text_encoding.h"

namespace {

MessageCatalog* text_catalog(const std::string& s) { return catalog_from_memory(s.data(), s.size()); }

TEST(CatalogText, LinesCommentsAndEscapes)
{
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> strings;
  } cases[] = {
      {"blank lines do not count", "Oui\n\n   \nNon\n", {"Oui", "Non"}},
      {"comment lines do not count", "; header\nFichier\n", {"Fichier"}},
      {"a comment joins the next line", "Oui; yes\nNon\n", {"OuiNon"}},
      {"leading blanks stay", "  indented\n", {"  indented"}},
      {"carriage returns dropped", "a\r\nb\r\n", {"a", "b"}},
      {"escapes", "x\\ny\\tz\\;\\\"\\'\n", {"x\ny\tz;\"'"}},
      {"backslash at line end joins", "one\\\ntwo\n", {"onetwo"}},
      {"unknown escape keeps the backslash", "a\\qb\n", {"a\\b"}},
      {"no final newline", "last", {"last"}},
  };
  // A comment takes its newline with it, which is why "Oui; yes\nNon" gives one string, OuiNon,
  // and a line that is only a comment adds none.
  for (const Case& c : cases) {
    std::vector<std::string> out;
    catalog_parse_text(c.text, std::strlen(c.text), out);
    EXPECT_EQ(out, c.strings) << c.name;
  }
}

TEST(Catalog, TextCatalogGivesStringsByIndex)
{
  set_text_mode(TEXTMODE_UTF8);
  MessageCatalog* c = text_catalog("Pas d'erreur\n\n; comment\nInconnu\nFichier\n");
  ASSERT_NE(c, nullptr);
  // Blank and comment lines take no index: "Pas d'erreur" is 0, "Inconnu" 1 and "Fichier" 2, so 3
  // is the first index past the end.
  EXPECT_STREQ(catalog_get_string(c, 2, "File"), "Fichier");
  EXPECT_STREQ(catalog_get_string(c, 3, "default"), "default");
  EXPECT_STREQ(catalog_get_string(c, -1, "default"), "default");
  EXPECT_STREQ(catalog_get_string(nullptr, 2, "File"), "File");
  catalog_close(c);
  EXPECT_EQ(text_catalog("\n \n; nothing\n"), nullptr);  // no string: refused
}

TEST(Catalog, TextCatalogConvertsForLatin1Mode)
{
  set_text_mode(TEXTMODE_LATIN1);
  MessageCatalog* c = text_catalog("D\xC3\xA9j\xC3\xA0 \xE2\x82\xAC\n");
  ASSERT_NE(c, nullptr);
  const char* first = catalog_get_string(c, 0, "");
  // The two accented letters become one byte each, E9 and E0; the euro sign has no Latin-1 code
  // and becomes a question mark.
  EXPECT_STREQ(first, "D\xE9j\xE0 ?");
  EXPECT_EQ(catalog_get_string(c, 0, ""), first);  // cached
  catalog_close(c);
  set_text_mode(TEXTMODE_UTF8);
}

std::string be32(uint32_t v)
{
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}

// An IFF catalog: FORM, CTLG, FVER, then STRS with {id, length, padded text}.
std::string iff(const std::vector<std::pair<uint32_t, std::string>>& entries, int cut = 0)
{
  std::string strs;
  for (const auto& e : entries) {
    // The length counts the closing zero but not the padding: "second" is stored with length 7 in
    // 8 bytes.
    strs += be32(e.first) + be32(static_cast<uint32_t>(e.second.size() + 1)) + e.second;
    strs.push_back('\0');
    while (strs.size() % 4) strs.push_back('\0');
  }
  std::string fver = "FVER" + be32(40) + std::string(40, 'v');
  std::string body = "CTLG" + fver + "STRS" + be32(static_cast<uint32_t>(strs.size())) + strs;
  // The sizes are written before the cut, so a cut file still claims its full length.
  std::string f = "FORM" + be32(static_cast<uint32_t>(body.size())) + body;
  if (cut) f.resize(f.size() - cut);
  return f;
}

TEST(Catalog, IffCatalogFindsEntriesById)
{
  set_text_mode(TEXTMODE_UTF8);
  std::string data = iff({{0, "Aucune erreur"}, {194, "Fichier"}, {281, "Caf\xE9"}});
  MessageCatalog* c = catalog_from_memory(data.data(), data.size());
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(catalog_get_string(c, 194, "File"), "Fichier");
  EXPECT_STREQ(catalog_get_string(c, 92, "current line"), "current line");
  EXPECT_STREQ(catalog_get_string(c, 281, ""), "Caf\xC3\xA9");  // ISO-8859-1 made UTF-8
  catalog_close(c);
}

TEST(Catalog, IffLengthsAreCheckedAgainstTheFile)
{
  std::string data = iff({{1, std::string(60, 'x')}, {2, "second"}});
  // An entry whose length runs past the end of the file.
  std::string lying = data;
  // Skips the tag, the chunk size and the first entry's id, 4 bytes each, to reach that entry's
  // length.
  size_t at = lying.find("STRS") + 12;
  lying.replace(at, 4, be32(0x7FFFFFF0));
  MessageCatalog* c = catalog_from_memory(lying.data(), lying.size());
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(catalog_get_string(c, 1, "d"), "d");
  // The second entry is intact, but its place follows from the first one's length, so it is lost
  // too.
  EXPECT_STREQ(catalog_get_string(c, 2, "d"), "d");
  catalog_close(c);
  // Cut in the middle of the second entry.
  std::string cut = iff({{1, std::string(60, 'x')}, {2, "second"}}, 6);
  // The second entry's text takes 8 bytes with its zero and padding; the cut leaves 2 of them.
  c = catalog_from_memory(cut.data(), cut.size());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::string(catalog_get_string(c, 1, "d")), std::string(60, 'x'));
  EXPECT_STREQ(catalog_get_string(c, 2, "d"), "d");
  catalog_close(c);
  // Without CTLGFVER the form is refused.
  std::string bad = data;
  bad[8] = 'X';
  EXPECT_EQ(catalog_from_memory(bad.data(), bad.size()), nullptr);
}

TEST(Catalog, EnglishAndUnknownLocalesOpenNothing)
{
  const char* saved = std::getenv("LC_ALL");
  // Copied because setenv() may invalidate the pointer getenv() returned.
  std::string keep = saved ? saved : "";
  for (const char* locale : {"en_US.UTF-8", "C", "xx_YY"}) {
    setenv("LC_ALL", locale, 1);
    EXPECT_EQ(catalog_open("Pantomime.catalog"), nullptr) << locale;
  }
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(user_language_id(), 1);
  if (saved) setenv("LC_ALL", keep.c_str(), 1);
  else unsetenv("LC_ALL");
}

TEST(LanguageTables, CodesAndIds)
{
  struct {
    const char* code;
    int id;
  } countries[] = {{"UK", 0}, {"GB", 0}, {"GBR", 0}, {"GRE", 12}, {"US", 1}, {"ZM", 232}, {"QQ", 38}, {"", 38}};
  for (auto c : countries) EXPECT_EQ(country_id_of_code(c.code), c.id) << c.code;
  EXPECT_EQ(language_id_of_code("de"), 1);
  EXPECT_EQ(language_id_of_code("zu"), 183);
  EXPECT_EQ(language_id_of_code("DE"), 18);  // exact match only
  // The literal is split because a hex escape takes every hex digit after it, and the "a" of "ais"
  // would be one.
  EXPECT_STREQ(language_native_name(4), "fran\xC3\xA7" "ais");
  EXPECT_EQ(language_native_name(17), nullptr);
  EXPECT_STREQ(language_english_name(17), "russian");
  const char *code = nullptr, *english = nullptr;
  EXPECT_TRUE(language_info(13, &code, &english));
  EXPECT_STREQ(code, "el");
  EXPECT_FALSE(language_info(18, &code, &english));
  const char *c2 = nullptr, *c3 = nullptr;
  EXPECT_TRUE(country_info(12, &c2, &c3));
  EXPECT_STREQ(c3, "GRE");
  // "zu" has id 183 although there are 183 rows, so an id is not a zero-based row index;
  // language_info() knows no id 18.
  EXPECT_EQ(kLanguageRowCount, 183);
  EXPECT_EQ(kCountryRowCount, 233);
}

}  // namespace
