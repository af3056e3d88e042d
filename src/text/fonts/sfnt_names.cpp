// The family and style of an sfnt face from its 'name' table, and the style
// words that give a face its weight and slant.
#include <cstring>

#include "base/text_encoding.h"
#include "core/applet/byte_reader.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "text/fonts/font_registry.h"

namespace {

// Reads an sfnt face's family and style strings, and looks style words up in a fixed table of
// weights and slants. sfnt_read_family_style walks the table directory from the file's current
// position to the name table, then passes the records that record_used accepts to keep_name until
// both strings are filled. Reads are made in groups before the reader's ok() is tested. The word
// lookups touch no file and ignore case.
constexpr uint32_t kVersionTrueType = 0x00010000, kVersionOtto = 0x4F54544F, kVersionTrue = 0x74727565;
constexpr uint16_t kPlatformMac = 1, kPlatformWindows = 3;
constexpr uint16_t kEnglishLanguages[] = {1033, 2057, 3081, 4105, 5129, 6153, 7177, 16393};
// A name record this long or longer fails the whole face.
constexpr uint16_t kNameTooLong = 512;

// Id 1 is the family and 2 the style. Mac records count only in language 0, Windows ones only in
// the listed languages.
bool record_used(uint16_t platform, uint16_t language, uint16_t id)
{
  if (id != 1 && id != 2) return false;
  if (platform == kPlatformMac) return language == 0;
  if (platform == kPlatformWindows) {
    for (uint16_t l : kEnglishLanguages)
      if (language == l) return true;
    return false;
  }
  // Other platforms, such as Unicode's 0, pass whatever their language.
  return true;
}

// The string's bytes without its zero bytes (UTF-16 text of codes below 256
// becomes 8-bit text), cut to 255.
void keep_name(const uint8_t* bytes, size_t n, char out[256])
{
  // Stopping at 255 leaves room for the terminator. The bytes 00 41 00 72 become "Ar".
  size_t k = 0;
  for (size_t i = 0; i < n && k < 255; i++)
    if (bytes[i]) out[k++] = static_cast<char>(bytes[i]);
  out[k] = '\0';
}

}  // namespace

int sfnt_read_family_style(FileHandle* file, char family[256], char style[256], uint32_t base)
{
  // Both start empty, so a failure in the header leaves no old text behind.
  family[0] = style[0] = '\0';
  const int64_t start = vfs_seek(file, 0, VFS_SEEK_CURRENT);
  if (start < 0) return 0;
  ByteReader r(vfs_byte_source(file), static_cast<uint64_t>(start));
  const uint32_t version = r.u32();
  const uint16_t tables = r.u16();
  if (!r.ok() || (version != kVersionTrueType && version != kVersionOtto && version != kVersionTrue)) return 0;
  r.skip(6);
  bool found = false;
  // On a match the loop ends with the reader just past the tag; otherwise the checksum, offset and
  // length, 12 bytes, are skipped.
  for (uint16_t i = 0; i < tables && r.ok() && !found; i++) {
    char tag[5] = {};
    r.read(tag, 4);
    if (text_compare_nocase(tag, "name") == 0)
      found = true;
    else
      r.skip(12);
  }
  if (!found || !r.ok()) return 0;
  r.skip(4);  // checksum
  // Table offsets count from base, not from where the header was read; the two differ for a face
  // inside a collection.
  const uint64_t table = uint64_t{base} + r.u32();
  const uint32_t table_length = r.u32();
  r.seek(table + 2);  // past the format
  const uint16_t count = r.u16();
  const uint16_t storage = r.u16();
  // Each name record takes 12 bytes, so a count that the file cannot hold is refused before the
  // loop.
  if (!r.ok() || !r.room_for(count, 12)) return 0;
  for (uint16_t i = 0; i < count; i++) {
    const uint16_t platform = r.u16();
    r.skip(2);  // the encoding
    const uint16_t language = r.u16(), id = r.u16(), length = r.u16(), offset = r.u16();
    if (!r.ok()) return 0;
    if (!record_used(platform, language, id)) continue;
    // This also bounds the read into the buffer below. It comes after record_used, so a long
    // string in an unused record does no harm.
    if (length >= kNameTooLong) return 0;
    // The string must lie inside the table as well as inside the file.
    const uint64_t at = uint64_t{storage} + offset;
    // A string outside the table loses only its own record. With storage 78, offset 20 and length
    // 24, the table must have at least 122 bytes.
    if (at + length > table_length) continue;
    // Strings lie apart from the records, so the reader must come back here for the next one.
    const uint64_t next = r.pos();
    uint8_t bytes[kNameTooLong];
    r.seek(table + at);
    if (!r.read(bytes, length)) return 0;
    r.seek(next);
    // While the other string is still empty, a later record of the same id replaces the earlier
    // one.
    keep_name(bytes, length, id == 1 ? family : style);
    if (family[0] && style[0]) return 1;
  }
  // A family alone is enough; the style is then the empty string.
  return family[0] ? 1 : 0;
}

namespace {

// Searched in this order; the first whole-word match counts.
constexpr FontStyleWord kStyleWords[] = {
    {"Thin", FONT_STYLE_WEIGHT, 0},
    {"Extralight", FONT_STYLE_WEIGHT, 40},
    {"Extra-light", FONT_STYLE_WEIGHT, 40},
    {"Ultralight", FONT_STYLE_WEIGHT, 40},
    {"Ultra-light", FONT_STYLE_WEIGHT, 40},
    {"Light", FONT_STYLE_WEIGHT, 50},
    {"Book", FONT_STYLE_WEIGHT, 75},
    {"Normal", FONT_STYLE_WEIGHT, 80},
    {"Regular", FONT_STYLE_WEIGHT, 80},
    {"Medium", FONT_STYLE_WEIGHT, 100},
    {"Semibold", FONT_STYLE_WEIGHT, 180},
    {"Semi-bold", FONT_STYLE_WEIGHT, 180},
    {"Semi", FONT_STYLE_WEIGHT, 180},
    {"Demibold", FONT_STYLE_WEIGHT, 180},
    {"Demi-bold", FONT_STYLE_WEIGHT, 180},
    {"Demi", FONT_STYLE_WEIGHT, 180},
    {"Bold", FONT_STYLE_WEIGHT, 200},
    {"Extrabold", FONT_STYLE_WEIGHT, 205},
    {"Extra-bold", FONT_STYLE_WEIGHT, 205},
    {"Ultrabold", FONT_STYLE_WEIGHT, 205},
    {"Ultra-bold", FONT_STYLE_WEIGHT, 205},
    {"Heavy", FONT_STYLE_WEIGHT, 210},
    {"Black", FONT_STYLE_WEIGHT, 210},
    {"Extrablack", FONT_STYLE_WEIGHT, 215},
    {"Extra-black", FONT_STYLE_WEIGHT, 215},
    {"Ultrablack", FONT_STYLE_WEIGHT, 215},
    {"Ultra-black", FONT_STYLE_WEIGHT, 215},
    {"Roman", FONT_STYLE_SLANT, 0},
    {"Italic", FONT_STYLE_SLANT, 100},
    {"Oblique", FONT_STYLE_SLANT, 110},
};
// Catches a row dropped or added by mistake; change the number along with the table.
static_assert(sizeof kStyleWords / sizeof kStyleWords[0] == 30);

constexpr const char* kRegularWords[] = {"regular", "plain", "normal", "book", "roman"};

}  // namespace

// The row belongs to the static table and must not be freed. The argument has to be a single word:
// "Sans Bold" finds nothing.
const FontStyleWord* font_style_word_find(const char* word)
{
  for (const FontStyleWord& row : kStyleWords)
    if (text_compare_nocase(word, row.word) == 0) return &row;
  return nullptr;
}

// An empty style is not regular here, though sfnt_read_family_style can succeed with one.
bool font_style_is_regular(const char* style)
{
  for (const char* word : kRegularWords)
    if (text_compare_nocase(style, word) == 0) return true;
  return false;
}
