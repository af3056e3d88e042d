/*
 * Classifies, case-maps, compares, measures and converts text held as ISO-8859-1 or UTF-8. One
 * shared mode steers the char_ functions, the in-place case changes and the text_ comparisons,
 * while functions named for one encoding ignore it. Latin-1 questions are array lookups; Unicode
 * ones binary-search range tables. UTF-8 comparison decodes both strings, folds the codes and
 * compares the numbers. Decoding is lenient and turns malformed bytes into some code, so a caller
 * that needs well-formed text has to run utf8_validate or the checked length functions first.
 */
#include "base/text_encoding.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/mem.h"
#include "base/unicode_tables.h"

namespace {

// Dispatchers test this for nonzero while text_cut_length compares it with TEXTMODE_UTF8, so the
// two agree only as long as TEXTMODE_LATIN1 is zero.
int g_text_mode = TEXTMODE_UTF8;

// ---- ISO-8859-1 tables, built at compile time from their ranges -------------
struct Latin1Tables {
  unsigned char graph[256], alpha[256], lower[256], upper[256];
  unsigned char to_lower[256], to_upper[256];

  // Both ends are included; a single code is marked by passing it twice.
  static constexpr void mark(unsigned char* t, int a, int b) {
    for (int i = a; i <= b; i++) t[i] = 1;
  }
  constexpr Latin1Tables() : graph(), alpha(), lower(), upper(), to_lower(), to_upper() {
    mark(graph, 33, 126);
    mark(graph, 161, 255);
    mark(alpha, 65, 90);
    mark(alpha, 97, 122);
    mark(alpha, 192, 246);
    mark(alpha, 248, 255);
    // Lower and upper are not subsets of alpha: 168, 181, 184 and 189 count as lower here, yet
    // they are not alpha and to_upper returns them unchanged.
    mark(lower, 97, 122);
    mark(lower, 168, 168);
    mark(lower, 181, 181);
    mark(lower, 184, 184);
    mark(lower, 189, 189);
    mark(lower, 223, 246);
    mark(lower, 248, 255);
    mark(upper, 65, 90);
    mark(upper, 166, 166);
    mark(upper, 180, 180);
    mark(upper, 188, 188);
    mark(upper, 190, 190);
    mark(upper, 192, 214);
    mark(upper, 216, 222);
    // Identity comes first, so codes outside the runs below map to themselves.
    for (int i = 0; i < 256; i++) to_lower[i] = to_upper[i] = static_cast<unsigned char>(i);
    // 222 (thorn), 254 and 255 keep their own values.
    const int runs[][2] = {{65, 90}, {192, 214}, {216, 221}};
    for (const auto& r : runs)
      for (int i = r[0]; i <= r[1]; i++) {
        // Case pairs lie 32 apart, so one run fills both directions: 65 gives to_lower[65] = 97
        // and to_upper[97] = 65.
        to_lower[i] = static_cast<unsigned char>(i + 32);
        to_upper[i + 32] = static_cast<unsigned char>(i);
      }
  }
};
constexpr Latin1Tables kLatin1;

// ---- UTF-8 decoding tables of the reference converter -------------------------
constexpr unsigned char trailing_bytes(unsigned char lead) {
  // A continuation byte (0x80 to 0xBF) also gives 0, which makes utf8_decode treat a stray one as
  // a single-byte character.
  return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}
// Indexed by the number of trailing bytes. Each entry is what the marker bits of lead and
// continuation bytes add up to after the shifts, so one subtraction removes them all: C3 A9
// accumulates to 0x3169, and minus 0x3080 that is 0xE9.
constexpr uint32_t kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                  0x03C82080u, 0xFA082080u, 0x82082080u};

inline bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// ---- Range tables ---------------------------------------------------------------
template <typename Entry>
const Entry* find_entry(const Entry* table, size_t count, uint32_t c) {
  const Entry* end = table + count;
  // Needs the table sorted and free of overlaps: this finds the first entry that ends at or after
  // c, the one candidate that can hold it.
  const Entry* e = std::lower_bound(table, end, c, [](const Entry& x, uint32_t v) { return x.last < v; });
  // The test against first must precede the subtraction, which would wrap. With first 256 and step
  // 2 an entry holds 256 and 258 but not 257, as 1 % 2 is not 0.
  if (e == end || c < e->first || (c - e->first) % e->step != 0) return nullptr;
  return e;
}

inline int in_table(const UnicodeRange* t, size_t n, uint32_t c) { return find_entry(t, n, c) != nullptr; }

inline uint32_t map_case(const UnicodeCaseRange* t, size_t n, uint32_t c) {
  const UnicodeCaseRange* e = find_entry(t, n, c);
  // A negative delta works through unsigned wraparound: 97 with delta -32 gives 65.
  return e ? c + static_cast<uint32_t>(e->delta) : c;
}

// Decodes the character at p (lead byte and up to five continuation bytes,
// stopping at the terminator) with the subtraction table; *len gets its bytes.
uint32_t decode_run(const unsigned char* p, size_t* len) {
  uint32_t value = p[0];
  size_t n = 1;
  while (n < 6 && p[n] != 0 && is_cont(p[n])) value = (value << 6) + p[n++];
  *len = n;
  // The length was found by counting continuation bytes, not from the lead, so a mismatched pair
  // gives a meaningless value instead of an error. The limit of six bytes keeps the index within
  // kOffsets.
  return value - kOffsets[n - 1];
}

// A UTF-8 case change in place: only same-length encodings are written back.
void utf8_case_in_place(char* text, uint32_t (*map)(uint32_t)) {
  unsigned char* p = reinterpret_cast<unsigned char*>(text);
  while (*p) {
    size_t len;
    uint32_t c = decode_run(p, &len);
    // Four bytes at most plus the terminator that utf8_encode appends.
    char enc[5];
    // A character whose mapped form needs more or fewer bytes stays as it is, so the string never
    // grows or shifts. Codes above 0x10FFFF encode to 0 bytes and are therefore left alone too.
    if (static_cast<size_t>(utf8_encode(enc, map(c))) == len) std::memcpy(p, enc, len);
    p += len;
  }
}

// Orders by folded code point and returns -1, 0 or 1. The end pointers alone bound the text; a
// zero byte before them is compared like another character.
int compare_folded(const char* a, const char* ae, const char* b, const char* be) {
  if (a == b && ae == be) return 0;
  for (;;) {
    uint32_t ca, cb;
    int la = utf8_decode(a, ae, &ca);
    int lb = utf8_decode(b, be, &cb);
    // A length of 0 means that side has ended. If both have, the strings are equal; otherwise the
    // shorter one sorts first.
    if (la == 0 || lb == 0) return la == lb ? 0 : (la == 0 ? -1 : 1);
    ca = unicode_fold(ca);
    cb = unicode_fold(cb);
    if (ca != cb) return ca < cb ? -1 : 1;
    a += la;
    b += lb;
  }
}

}  // namespace

int text_mode() { return g_text_mode; }
void set_text_mode(int mode) { g_text_mode = mode ? TEXTMODE_UTF8 : TEXTMODE_LATIN1; }

// Returns how many bytes to keep, at most the given limit, without splitting a UTF-8 character.
// For 61 C3 A9 and a limit of 2, text[2] is a continuation byte, so n drops to 1 and the C3 goes
// as well. The result can be 0.
size_t text_cut_length(const char* text, size_t length, size_t most) {
  if (length <= most) return length;
  size_t n = most;
  // text[n] is the first byte left out: while it continues a sequence, the
  // character it belongs to goes too.
  if (text_mode() == TEXTMODE_UTF8)
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
  return n;
}

// ---- ISO-8859-1 -------------------------------------------------------------------------
int latin1_isgraph(unsigned char c) { return kLatin1.graph[c]; }
int latin1_isalpha(unsigned char c) { return kLatin1.alpha[c]; }
int latin1_islower(unsigned char c) { return kLatin1.lower[c]; }
int latin1_isupper(unsigned char c) { return kLatin1.upper[c]; }
unsigned char latin1_to_lower(unsigned char c) { return kLatin1.to_lower[c]; }
unsigned char latin1_to_upper(unsigned char c) { return kLatin1.to_upper[c]; }

// ---- Unicode ------------------------------------------------------------------------------
using namespace unicode_tables;
int unicode_isalpha(uint32_t c) { return in_table(letters, letters_count, c); }
int unicode_islower(uint32_t c) { return in_table(lower, lower_count, c); }
int unicode_isupper(uint32_t c) { return in_table(upper, upper_count, c); }
int unicode_iscntrl(uint32_t c) { return in_table(control, control_count, c); }
int unicode_isdigit(uint32_t c) { return in_table(digits, digits_count, c); }
int unicode_isxdigit(uint32_t c) { return in_table(xdigits, xdigits_count, c); }
int unicode_ispunct(uint32_t c) { return in_table(punct, punct_count, c); }
int unicode_isspace(uint32_t c) { return in_table(space, space_count, c); }
int unicode_isgraph(uint32_t c) {
  // The space test wins even if a table of visible characters or marks also lists the code.
  return !unicode_isspace(c) && (in_table(visible, visible_count, c) || in_table(marks, marks_count, c));
}
int unicode_isalnum(uint32_t c) { return unicode_isalpha(c) || in_table(digit_like, digit_like_count, c); }
// Code 32 is the one space character that counts as printable, since unicode_isgraph turns down
// the rest.
int unicode_isprint(uint32_t c) { return c == 32 || unicode_isgraph(c); }
uint32_t unicode_to_lower(uint32_t c) { return map_case(to_lower, to_lower_count, c); }
uint32_t unicode_to_upper(uint32_t c) { return map_case(to_upper, to_upper_count, c); }
uint32_t unicode_fold(uint32_t c) { return map_case(fold, fold_count, c); }

// ---- Mode dispatch -----------------------------------------------------------------------
int char_isgraph(uint32_t c) { return g_text_mode ? unicode_isgraph(c) : (c < 256 && kLatin1.graph[c]); }
// In Latin-1 mode the range test has to come before the lookup, as the table has 256 entries;
// larger codes belong to no class.
int char_isalpha(uint32_t c) { return g_text_mode ? unicode_isalpha(c) : (c < 256 && kLatin1.alpha[c]); }
int char_isalnum(uint32_t c) {
  if (g_text_mode) return unicode_isalnum(c);
  return (c >= '0' && c <= '9') || (c < 256 && kLatin1.alpha[c]);
}
uint32_t char_to_lower(uint32_t c) {
  if (g_text_mode) return unicode_to_lower(c);
  return c < 256 ? kLatin1.to_lower[c] : c;
}
uint32_t char_to_upper(uint32_t c) {
  if (g_text_mode) return unicode_to_upper(c);
  return c < 256 ? kLatin1.to_upper[c] : c;
}

void lowercase_in_place(char* text) {
  if (g_text_mode) return utf8_case_in_place(text, unicode_to_lower);
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; p++) *p = kLatin1.to_lower[*p];
}

void uppercase_in_place(char* text) {
  if (g_text_mode) return utf8_case_in_place(text, unicode_to_upper);
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; p++) *p = kLatin1.to_upper[*p];
}

// Callers should rely on the sign alone: UTF-8 mode gives -1, 0 or 1, Latin-1 mode the difference
// of the uppercased bytes, such as 65 - 67 = -2 for "a" against "C".
int text_compare_nocase(const char* a, const char* b) {
  if (g_text_mode) return utf8_compare_nocase(a, b);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (;; p++, q++) {
    int d = kLatin1.to_upper[*p] - kLatin1.to_upper[*q];
    // With d at 0, a terminator in p means q ends here too, because to_upper maps no other byte to
    // 0.
    if (d != 0 || *p == 0) return d;
  }
}

// The limit n counts bytes in both modes, not characters.
int text_compare_nocase_n(const char* a, const char* b, size_t n) {
  if (g_text_mode) return utf8_compare_nocase_n(a, b, n);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; i++) {
    int d = kLatin1.to_upper[p[i]] - kLatin1.to_upper[q[i]];
    if (d != 0 || p[i] == 0) return d;
  }
  return 0;
}

namespace {
// Null selects the built-in comparison. Relaxed order publishes just the pointer, so data a
// collator depends on must be made visible to other threads by other means.
std::atomic<TextCollator> g_collator{nullptr};

int sign(int d) { return d < 0 ? -1 : d > 0; }
}  // namespace

void set_text_collator(TextCollator collate) { g_collator.store(collate, std::memory_order_relaxed); }

int text_compare(const char* a, const char* b, int case_sensitive) {
  if (g_text_mode) {
    // The pointer is loaded once into a local, so a concurrent set_text_collator cannot make it
    // null between test and call. The collator's result is passed on as it is, and Latin-1 mode
    // does not consult it.
    if (TextCollator collate = g_collator.load(std::memory_order_relaxed)) return collate(a, b, case_sensitive);
    return case_sensitive ? sign(std::strcmp(a, b)) : sign(utf8_compare_nocase(a, b));
  }
  if (!case_sensitive) return text_compare_nocase(a, b);
  int d = std::strcmp(a, b);  // strcmp compares as unsigned char
  return d < 0 ? -1 : d > 0;
}

// The buffer needs room for five bytes in UTF-8 mode and two in Latin-1 mode, where just the low
// eight bits of the code are kept.
int char_encode(char* buffer, uint32_t code) {
  if (g_text_mode) return utf8_encode(buffer, code);
  buffer[0] = static_cast<char>(code);
  buffer[1] = '\0';
  return 1;
}

// ---- UTF-8 ------------------------------------------------------------------------------------
int utf8_encode(char* buffer, uint32_t c) {
  // Returns the byte count without the terminator. As an example, 0x20AC takes the three-byte
  // branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
  unsigned char* b = reinterpret_cast<unsigned char*>(buffer);
  int n;
  if (c < 0x80) {
    b[0] = static_cast<unsigned char>(c);
    n = 1;
  } else if (c < 0x800) {
    b[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    b[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    b[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    b[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    b[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    n = 3;
  } else if (c <= 0x10FFFF) {
    b[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    b[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    b[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    b[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    n = 4;
  } else {
    // Beyond the Unicode range the buffer becomes an empty string and the result is 0.
    n = 0;
  }
  b[n] = 0;
  return n;
}

int utf8_decode(const char* p, const char* end, uint32_t* code) {
  // This is the one case that returns 0, so callers can loop until they see it and are sure to
  // advance otherwise.
  if (p >= end) {
    *code = 0;
    return 0;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
  unsigned char lead = s[0];
  size_t extra = trailing_bytes(lead);
  size_t avail = static_cast<size_t>(end - p) - 1;
  // The length check comes first and guards the loop, which keeps s[i] from being read at or past
  // end.
  bool complete = extra <= avail;
  for (size_t i = 1; complete && i <= extra; i++) complete = is_cont(s[i]);
  // Plain ASCII and broken sequences both end here: one byte is consumed and stands for its own
  // value. A lone E9 thus decodes to 233, the same code as C3 A9.
  if (extra == 0 || !complete) {
    *code = lead;
    return 1;
  }
  uint32_t value = 0;
  for (size_t i = 0; i <= extra; i++) value = (value << 6) + s[i];
  *code = value - kOffsets[extra];
  return static_cast<int>(extra + 1);
}

uint32_t utf8_decode_at(const char* text, size_t* pos) {
  size_t len;
  uint32_t c = decode_run(reinterpret_cast<const unsigned char*>(text) + *pos, &len);
  // decode_run reports a length of 1 even for the terminator, so without this test *pos would move
  // beyond the string.
  if (text[*pos] == '\0') return 0;  // at the terminator: stay put
  *pos += len;
  return c;
}

// Bytes of the character at p within [p, end): the lead and up to three
// continuation bytes after it.
static size_t char_len(const unsigned char* p, const unsigned char* end) {
  size_t n = 1;
  while (n < 4 && p + n < end && is_cont(p[n])) n++;
  return n;
}

// Groups bytes by continuation bits without looking at the lead, so malformed text still gets a
// count: five continuation bytes in a row make two characters, of four bytes and one.
size_t utf8_char_count(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  size_t count = 0;
  while (p < end) {
    p += char_len(p, end);
    count++;
  }
  return count;
}

size_t utf8_offset_of_char(const char* text, size_t n) {
  const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = start + std::strlen(text);
  const unsigned char* p = start;
  // An n past the last character stops at the end, which gives the byte length of the text.
  for (size_t i = 0; i < n && p < end; i++) p += char_len(p, end);
  return static_cast<size_t>(p - start);
}

const char* utf8_next(const char* p) {
  if (*p == '\0') return p;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
  size_t n = 1;
  while (n < 4 && s[n] != 0 && is_cont(s[n])) n++;
  return p + n;
}

const char* utf8_prev(const char* start, const char* p) {
  if (p <= start) return start;
  // Stepping back first lets a p at the start of a character reach the previous one. The walk then
  // crosses any number of continuation bytes but never goes below start.
  p--;
  while (p > start && is_cont(static_cast<unsigned char>(*p))) p--;
  return p;
}

size_t utf8_char_count_range(const char* start, const char* end) {
  size_t count = 0;
  while (start < end) {
    uint32_t c;
    // Bytes below 0xC0 count singly, even stray continuation bytes. For 61 A9 this gives 2,
    // whereas utf8_char_count attaches A9 to the 61 and gives 1.
    int len = static_cast<unsigned char>(*start) >= 0xC0 ? utf8_decode(start, end, &c) : 1;
    start += len;
    count++;
  }
  return count;
}

int utf8_validate(const char* text, size_t length, size_t* count) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  size_t chars = 0;
  int ok = 1;
  while (p < end) {
    unsigned char c = *p;
    size_t n;
    if (c < 0x80) {
      p++;
      chars++;
      continue;
    }
    // 80 to BF cannot start a character, C0 and C1 could only begin overlong forms, and leads
    // above F4 would exceed 0x10FFFF.
    if (c < 0xC2 || c > 0xF4) { ok = 0; break; }
    n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (static_cast<size_t>(end - p) < n) { ok = 0; break; }
    // Four leads narrow the second byte. E0 needs A0 or more, since E0 9F BF is 0x7FF and fits in
    // two bytes; ED stops at 9F, before the surrogates at 0xD800; F0 needs 90 to reach 0x10000; F4
    // stops at 8F, the end of Unicode.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c == 0xE0) lo = 0xA0;
    else if (c == 0xED) hi = 0x9F;
    else if (c == 0xF0) lo = 0x90;
    else if (c == 0xF4) hi = 0x8F;
    if (p[1] < lo || p[1] > hi) { ok = 0; break; }
    size_t i = 2;
    while (i < n && is_cont(p[i])) i++;
    if (i < n) { ok = 0; break; }
    p += n;
    chars++;
  }
  // On failure too, this is set to the number of valid characters before the bad one.
  if (count) *count = chars;
  return ok;
}

size_t utf8_length_checked_n(const char* text, size_t length, int* error) {
  size_t count = 0;
  int ok = utf8_validate(text, length, &count);
  if (error) *error = !ok;
  // The partial count is dropped on bad input. As empty text also gives 0, only *error tells the
  // two apart.
  return ok ? count : 0;
}

size_t utf8_length_checked(const char* text, int* error) {
  return utf8_length_checked_n(text, std::strlen(text), error);
}

int utf8_compare_nocase(const char* a, const char* b) {
  if (a == b) return 0;
  return compare_folded(a, a + std::strlen(a), b, b + std::strlen(b));
}

int utf8_compare_nocase_n(const char* a, const char* b, size_t n) {
  if (a == b) return 0;
  // The byte limit may cut a character in half; utf8_decode then takes its remaining bytes one at
  // a time.
  return compare_folded(a, a + strnlen(a, n), b, b + strnlen(b, n));
}

// Does not stop at a terminator, so both strings must have n readable bytes.
int utf8_compare_nocase_len(const char* a, const char* b, size_t n) {
  if (a == b) return 0;
  return compare_folded(a, a + n, b, b + n);
}

// ---- Conversions ------------------------------------------------------------------------------
size_t latin1_to_utf8(const char* text, char* buffer) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  unsigned char* q = reinterpret_cast<unsigned char*>(buffer);
  for (; *p; p++) {
    // Codes from 0x80 up take two bytes, so the buffer may need twice the text length plus one. A3
    // becomes C2 A3, and E9 becomes C3 and E9 - 64 = A9.
    if (*p < 0x80) {
      *q++ = *p;
    } else if (*p < 0xC0) {
      *q++ = 0xC2;
      *q++ = *p;
    } else {
      *q++ = 0xC3;
      *q++ = static_cast<unsigned char>(*p - 64);
    }
  }
  *q = 0;
  return static_cast<size_t>(q - reinterpret_cast<unsigned char*>(buffer));
}

char* latin1_to_utf8_dup(const char* text) {
  // Starts at 1 for the terminator. The caller owns the returned string, which is null if the
  // allocation fails.
  size_t need = 1;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) need += *p < 0x80 ? 1 : 2;
  char* out = static_cast<char*>(mem_alloc(need, 0));
  if (out) latin1_to_utf8(text, out);
  return out;
}

size_t utf8_to_latin1(const char* text, char* buffer, size_t length, const char** position) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  unsigned char* q = reinterpret_cast<unsigned char*>(buffer);
  // On entry *position points into text; on return it points to the matching place in buffer. If
  // it lies inside a multibyte character it matches nothing and keeps its value.
  const char* target = position ? *position : nullptr;
  while (p < end && *p) {
    if (target && reinterpret_cast<const char*>(p) == target) {
      *position = reinterpret_cast<const char*>(q);
      target = nullptr;
    }
    // Output never outgrows input, so length + 1 bytes are enough. C2 A3 yields A3, C3 A9 yields
    // A9 + 64 = E9, and a longer sequence such as E2 82 AC yields a single '?'.
    unsigned char c = *p;
    if (c < 0x80) {
      *q++ = c;
      p++;
    } else if ((c == 0xC2 || c == 0xC3) && p + 1 < end && is_cont(p[1])) {
      *q++ = static_cast<unsigned char>(c == 0xC2 ? p[1] : p[1] + 64);
      p += 2;
    } else {
      *q++ = '?';
      p++;
      while (p < end && is_cont(*p)) p++;
    }
  }
  // A position at the very end is not seen by the loop, which stops before testing it.
  if (target && reinterpret_cast<const char*>(p) == target) *position = reinterpret_cast<const char*>(q);
  *q = 0;
  return static_cast<size_t>(q - reinterpret_cast<unsigned char*>(buffer));
}

char* utf8_to_latin1_dup(const char* text) {
  size_t len = std::strlen(text);
  char* out = static_cast<char*>(mem_alloc(len + 1, 0));
  if (out) utf8_to_latin1(text, out, len, nullptr);
  return out;
}

char* text_convert_encoding(const char* text, int from, int to) {
  if (from == TEXTMODE_UTF8 && to == TEXTMODE_LATIN1) return utf8_to_latin1_dup(text);
  if (from == TEXTMODE_LATIN1 && to == TEXTMODE_UTF8) return latin1_to_utf8_dup(text);
  // Null also comes back for equal modes, so it does not by itself mean that an allocation failed.
  return nullptr;
}
