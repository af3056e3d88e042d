/*
 * A backtracking pattern matcher, compiled once for bytes and once for UTF-8 and chosen by
 * ms->utf8 at the entry points. match_state_init sets the bounds; pattern_match then tries a
 * single start position, where match_body walks the pattern and calls match for the rest of it
 * wherever it may have to back off. Captures and the remaining depth live in the shared
 * MatchState, and a branch that fails puts them back before it returns null. pattern_start and
 * pattern_next_start let callers skip hopeless positions, and the push functions turn the captures
 * of a successful match into script values.
 */
#include "stdlib/string/pattern_match.h"

#include <cstring>

#include "core/vm/vm.h"
#include "stdlib/string/string_chars.h"

namespace {

constexpr char ESC = '%';

// Control does not come back from here, so the code behind a call may rely on the check having
// passed.
[[noreturn]] void fail(MatchState* ms, ErrorCode code) { vm_raise_error(ms->vm, code); }

// The matcher for one encoding; Utf8 false works on bytes. Both read the
// pattern and the subject one character at a time.
template <bool Utf8>
struct Matcher {
  // Decodes the character at p (p < end) and returns its byte length.
  static int decode(const char* p, const char* end, uint32_t* c)
  {
    if constexpr (!Utf8) {
      *c = static_cast<unsigned char>(*p);
      return 1;
    } else {
      return char_decode(p, end, 1, c);
    }
  }

  static size_t length(const char* p, const char* end)
  {
    if constexpr (!Utf8) return 1;
    else return char_length(p, end, 1);
  }

  // A '%' class letter against c: the class of the lower-cased letter, its
  // complement when the letter given was not lower case; a letter that names
  // no class stands for itself.
  static bool match_class(uint32_t c, uint32_t given)
  {
    if constexpr (!Utf8) {
      uint32_t letter = given >= 'A' && given <= 'Z' ? given + 32 : given;
      uint16_t bit = byte_class_bit(letter);
      if (!bit) return given == c;
      bool in = (byte_class_bits[c] & bit) != 0;  // c is a byte
      return letter == given ? in : !in;
    }
    uint32_t letter = given < 128 ? (given >= 'A' && given <= 'Z' ? given + 32 : given) : char_lower(given, Utf8);
    int in = letter < 128 ? char_in_class(static_cast<int>(letter), c, Utf8) : -1;
    if (in < 0) return given == c;
    return letter == given ? in != 0 : in == 0;
  }

  // The end of the single item at p (p < pattern end).
  static const char* item_end(MatchState* ms, const char* p)
  {
    const char* end = ms->pat_end;
    char c = *p++;
    if (c == ESC) {
      if (p >= end) fail(ms, ERR_MALFORMPAT1);
      return p + length(p, end);
    }
    if (c == '[') {
      if (p < end && *p == '^') p++;
      do {  // the first character belongs to the set, even a ']'
        // The loop condition goes round again at the end of the pattern, so an unclosed set is
        // reported here before *p could be read past the end.
        if (p >= end) fail(ms, ERR_MALFORMPAT2);
        bool escape = *p == ESC;
        p += length(p, end);
        // The character behind '%' is skipped together with it, so in "[%]]" the first ']' is a
        // member and the second closes the set.
        if (escape && p < end) p += length(p, end);
      } while (p >= end || *p != ']');
      return p + 1;
    }
    return p - 1 + length(p - 1, end);
  }

  // c against the set [p, ec), p at its '[' and ec at its closing ']'.
  static bool match_set(uint32_t c, const char* p, const char* ec)
  {
    // yes is the answer for a hit, and falling out of the loop gives its opposite. For "[^a-c]"
    // yes is false: 'b' lies in the range and returns false, 'x' hits nothing and returns true.
    bool yes = true;
    p++;
    if (*p == '^') {
      yes = false;
      p++;
    }
    while (p < ec) {
      uint32_t a;
      if (*p == ESC) {
        p++;
        p += decode(p, ec, &a);
        if (match_class(c, a)) return yes;
        // An escape does not begin a range: "[%a-z]" holds what '%a' stands for, then '-' and 'z'
        // as single characters.
        continue;
      }
      p += decode(p, ec, &a);
      // Reading *p is valid even when p has reached ec, which is the closing ']'. A '-' makes a
      // range when a character follows it inside the set; in "[a-]" it is an ordinary member.
      if (*p == '-' && p + 1 < ec) {
        uint32_t b;
        p += 1 + decode(p + 1, ec, &b);
        if (a <= c && c <= b) return yes;
      } else if (a == c) {
        return yes;
      }
    }
    return !yes;
  }

  // c against the single item [p, ep).
  static bool single_match(uint32_t c, const char* p, const char* ep)
  {
    switch (*p) {
      case '.': return true;
      case ESC: {
        uint32_t letter;
        decode(p + 1, ep, &letter);
        return match_class(c, letter);
      }
      case '[': return match_set(c, p, ep - 1);
      default: {
        if constexpr (!Utf8) return static_cast<unsigned char>(*p) == c;
        uint32_t own;
        decode(p, ep, &own);
        return own == c;
      }
    }
  }

  // single_match for one item, with the byte-mode classes decided once.
  struct ItemTest {
    const char* p;
    const char* ep;
    uint16_t bit = 0;  // a byte-mode class: its bit, and whether it is wanted
    bool wanted = true;

    ItemTest(const char* item, const char* item_end) : p(item), ep(item_end)
    {
      if constexpr (!Utf8) {
        if (*p != ESC) return;
        auto given = static_cast<unsigned char>(p[1]);
        uint32_t letter = given >= 'A' && given <= 'Z' ? given + 32u : given;
        // The bit stays 0 for a letter that names no class, and operator() then falls back to
        // single_match.
        bit = byte_class_bit(letter);
        wanted = letter == given;
      }
    }
    bool operator()(uint32_t c) const
    {
      if (bit) return ((byte_class_bits[c] & bit) != 0) == wanted;
      return single_match(c, p, ep);
    }
  };

  static const char* match(MatchState* ms, const char* s, const char* p)
  {
    // Each nested match takes one unit of depth and gives it back on return, which bounds the
    // native recursion. Plain items are handled by the loop in match_body and cost nothing.
    if (ms->depth == 0) fail(ms, ERR_COMPLEXPATTERN);
    ms->depth--;
    const char* r = match_body(ms, s, p);
    ms->depth++;
    return r;
  }

  // Takes the next capture slot, matches the rest of the pattern and releases the slot if that
  // fails. On success the level stays raised, so the push functions find the capture. With
  // CAPTURE_POSITION the slot is complete at once; with CAPTURE_OPEN it waits for end_capture to
  // set its length.
  static const char* start_capture(MatchState* ms, const char* s, const char* p, ptrdiff_t what)
  {
    if (ms->level >= PATTERN_MAX_CAPTURES) fail(ms, ERR_TOOMANYCAPTURES);
    ms->capture[ms->level] = {s, what};
    ms->level++;
    const char* r = match(ms, s, p);
    if (!r) ms->level--;
    return r;
  }

  // Closes the innermost capture still open, so nested groups pair up: in "((a)b)" the first ')'
  // finds slot 1 and the second slot 0. A failure marks the slot open again, because backtracking
  // may reach the same ')' with another s.
  static const char* end_capture(MatchState* ms, const char* s, const char* p)
  {
    int l = ms->level - 1;
    while (l >= 0 && ms->capture[l].length != CAPTURE_OPEN) l--;
    if (l < 0) fail(ms, ERR_INVPATCAP);
    ms->capture[l].length = s - ms->capture[l].start;
    const char* r = match(ms, s, p);
    if (!r) ms->capture[l].length = CAPTURE_OPEN;
    return r;
  }

  // "%bxy" with p after "%b": *pattern_next gets the pattern behind y.
  static const char* match_balance(MatchState* ms, const char* s, const char* p, const char** pattern_next)
  {
    const char* end = ms->pat_end;
    if (p >= end) fail(ms, ERR_UNBALANCEDPAT);
    uint32_t open, close;
    const char* q = p + decode(p, end, &open);
    if (q >= end) fail(ms, ERR_UNBALANCEDPAT);
    *pattern_next = q + decode(q, end, &close);
    // The pattern was decoded first, so an incomplete "%b" raises its error even when the subject
    // is used up.
    if (s >= ms->src_end) return nullptr;
    uint32_t c;
    s += decode(s, ms->src_end, &c);
    if (c != open) return nullptr;
    // For "%b()" on "(a(b)c)d" the depth goes 1, 2, 1, 0, and the result points at 'd'.
    int depth = 1;
    while (s < ms->src_end) {
      s += decode(s, ms->src_end, &c);
      // close is tested before open, so when x and y are the same character its next occurrence
      // ends the match.
      if (c == close) {
        if (--depth == 0) return s;
      } else if (c == open) {
        depth++;
      }
    }
    return nullptr;
  }

  static const char* match_back_reference(MatchState* ms, const char* s, char digit)
  {
    int l = digit - '1';
    // "%0" gives -1 and is refused, as is a reference to a group not yet closed, such as "(a%1)".
    if (l < 0 || l >= ms->level || ms->capture[l].length == CAPTURE_OPEN) fail(ms, ERR_INVCAPIDX);
    ptrdiff_t n = ms->capture[l].length;
    if (n < 0) return nullptr;  // a position capture holds no text
    // The remaining length is compared first, so memcmp does not read past the subject.
    if (ms->src_end - s >= n && std::memcmp(ms->capture[l].start, s, static_cast<size_t>(n)) == 0) return s + n;
    return nullptr;
  }

  // The item [p, ep) repeated as often as possible from s, then backing off
  // one character at a time down to s.
  static const char* max_expand(MatchState* ms, const char* s, const char* p, const char* ep)
  {
    // With "a*ab" on "aaab", e first runs to offset 3, where "ab" fails; one step back, at offset
    // 2, it matches.
    const ItemTest test(p, ep);
    const char* e = s;
    while (e < ms->src_end) {
      uint32_t c;
      int n = decode(e, ms->src_end, &c);
      if (!test(c)) break;
      e += n;
    }
    for (;;) {
      if (const char* r = match(ms, e, ep + 1)) return r;
      // s is the last place to try. For '+' the caller passes an s behind the one compulsory
      // character, so that character is not given back.
      if (e == s) return nullptr;
      e = char_before(s, e, Utf8);
    }
  }

  // The shortest repetition wins: the rest of the pattern is tried before each further character
  // is taken. So "<.->" on "<a><b>" stops at the first '>' and matches "<a>".
  static const char* min_expand(MatchState* ms, const char* s, const char* p, const char* ep)
  {
    const ItemTest test(p, ep);
    for (;;) {
      if (const char* r = match(ms, s, ep + 1)) return r;
      if (s >= ms->src_end) return nullptr;
      uint32_t c;
      int n = decode(s, ms->src_end, &c);
      if (!test(c)) return nullptr;
      s += n;
    }
  }

  // Advances s and p in place and returns the end of the match, or null. Captures and quantified
  // items go through match, since a later failure there has to be undone or tried another way; an
  // unquantified item that fails ends this attempt.
  static const char* match_body(MatchState* ms, const char* s, const char* p)
  {
    const char* pend = ms->pat_end;
    while (p < pend) {
      switch (*p) {
        case '(':
          if (p + 1 < pend && p[1] == ')') return start_capture(ms, s, p + 2, CAPTURE_POSITION);
          return start_capture(ms, s, p + 1, CAPTURE_OPEN);
        case ')': return end_capture(ms, s, p + 1);
        case '$':
          // '$' is an anchor just as the last byte of the pattern; anywhere else it goes on below
          // as an ordinary character.
          if (p + 1 == pend) return s == ms->src_end ? s : nullptr;
          break;
        case ESC:
          if (p + 1 >= pend) break;  // item_end reports it
          if (p[1] == 'b') {
            // match_balance itself moves p behind y, so the loop continues with the next item.
            s = match_balance(ms, s, p + 2, &p);
            if (!s) return nullptr;
            continue;
          }
          if (p[1] == 'f') {
            p += 2;
            if (p >= pend || *p != '[') fail(ms, ERR_MISSINGOPBRACK);
            const char* ep = item_end(ms, p);
            // Beyond either edge of the subject the character counts as 0. So "%f[a-z]" matches
            // before a letter that opens the subject: 0 is outside the set and the letter inside.
            // Nothing is consumed, since s stays where it is.
            uint32_t previous = 0, current = 0;
            // src_init is the start of the whole subject, so a search begun at a later offset
            // still sees the character before it.
            if (s > ms->src_init) decode(char_before(ms->src_init, s, Utf8), ms->src_end, &previous);
            if (s < ms->src_end) decode(s, ms->src_end, &current);
            if (match_set(previous, p, ep - 1) || !match_set(current, p, ep - 1)) return nullptr;
            p = ep;
            continue;
          }
          if (p[1] >= '0' && p[1] <= '9') {
            s = match_back_reference(ms, s, p[1]);
            if (!s) return nullptr;
            p += 2;
            continue;
          }
          break;
        default: break;
      }
      // A single item, perhaps with a quantifier.
      const char* ep = item_end(ms, p);
      // At the end of the subject m stays false, and just the items that may match nothing can
      // still be passed over.
      bool m = false;
      int n = 0;
      if (s < ms->src_end) {
        uint32_t c;
        n = decode(s, ms->src_end, &c);
        m = single_match(c, p, ep);
      }
      char q = ep < pend ? *ep : '\0';
      if (!m) {
        if (q == '*' || q == '-' || q == '?') {
          p = ep + 1;
          continue;
        }
        return nullptr;
      }
      switch (q) {
        case '?':
          // Taking the character comes first. With "a?ab" on "ab" that fails at 'b', and the loop
          // then goes on without it and matches.
          if (const char* r = match(ms, s + n, ep + 1)) return r;
          p = ep + 1;
          continue;
        case '*': return max_expand(ms, s, p, ep);
        // Starting at s + n makes the repetition already matched compulsory.
        case '+': return max_expand(ms, s + n, p, ep);
        case '-': return min_expand(ms, s, p, ep);
        default:
          s += n;
          p = ep;
          continue;
      }
    }
    return s;
  }

  // The next place at or after s where the first item can match.
  static const char* next_start(const MatchState* ms, const PatternStart& start, const char* s)
  {
    // Null at the end of the subject is right here, because pattern_start picks out first items
    // that must consume a character.
    const char* end = ms->src_end;
    if (start.kind == PatternStart::BYTE)
      return static_cast<const char*>(std::memchr(s, start.byte, static_cast<size_t>(end - s)));
    const ItemTest test(start.item, start.item_end);
    while (s < end) {
      uint32_t c;
      int n = decode(s, end, &c);
      if (test(c)) return s;
      s += n;
    }
    return nullptr;
  }
};

}  // namespace

PatternStart pattern_start(MatchState* ms, const char* p)
{
  PatternStart start{};
  const char* end = ms->pat_end;
  if (p >= end) return start;
  auto c = static_cast<unsigned char>(*p);
  // "%b", "%f" and "%0" to "%9" have their own handling in match_body and are not single items, so
  // they do not narrow the search.
  bool item = c == '[' || (c == ESC && p + 1 < end && p[1] != 'b' && p[1] != 'f' && !(p[1] >= '0' && p[1] <= '9'));
  if (!item && pattern_is_special(static_cast<char>(c))) return start;
  // Raises the error the first attempt would raise for a malformed item.
  const char* ep = ms->utf8 ? Matcher<true>::item_end(ms, p) : Matcher<false>::item_end(ms, p);
  // '+' is missing from this test on purpose of the rule: "a+" still needs one 'a' at the start.
  if (ep < end && (*ep == '*' || *ep == '?' || *ep == '-')) return start;  // may match nothing
  start.kind = item ? PatternStart::ITEM : PatternStart::BYTE;
  start.byte = c;
  start.item = p;
  start.item_end = ep;
  return start;
}

const char* pattern_next_start(const MatchState* ms, const PatternStart& start, const char* s)
{
  // s may be the end of the subject here, where a pattern such as "a*" still has an empty match to
  // find.
  if (start.kind == PatternStart::ANYWHERE) return s;
  return ms->utf8 ? Matcher<true>::next_start(ms, start, s) : Matcher<false>::next_start(ms, start, s);
}

// Stores pointers without copying, so subject and pattern must stay in place while the state and
// its captures are in use. A caller that tries again after a match has to set level back to 0;
// depth is restored by match.
void match_state_init(MatchState* ms, VmState* vm, const char* subject, size_t subject_length,
                      const char* pattern, size_t pattern_length, int utf8)
{
  ms->src_init = subject;
  ms->src_end = subject + subject_length;
  ms->pat_end = pattern + pattern_length;
  ms->vm = vm;
  ms->utf8 = utf8;
  ms->depth = PATTERN_MAX_DEPTH;
  ms->level = 0;
}

const char* pattern_match(MatchState* ms, const char* s, const char* p)
{
  return ms->utf8 ? Matcher<true>::match(ms, s, p) : Matcher<false>::match(ms, s, p);
}

size_t pattern_char_index(const MatchState* ms, const char* p)
{
  return char_count(ms->src_init, p, ms->utf8);
}

void pattern_push_capture(MatchState* ms, int i, const char* s, const char* e)
{
  // Without captures, index 0 stands for the whole match, so "%1" in a replacement text works for
  // a pattern without parentheses.
  if (i >= ms->level) {
    if (i != 0) fail(ms, ERR_INVCAPIDX);
    vm_push_lstring(ms->vm, s, static_cast<size_t>(e - s));
    return;
  }
  const PatternCapture& c = ms->capture[i];
  // A match can reach the end of the pattern with a group unclosed, as with "(a"; it is reported
  // when the capture is pushed.
  if (c.length == CAPTURE_OPEN) fail(ms, ERR_UNFINISHEDCAPTURE);
  // Position captures count from 1: "()" at the very start of the subject pushes 1.
  if (c.length == CAPTURE_POSITION)
    vm_push_number(ms->vm, static_cast<double>(pattern_char_index(ms, c.start) + 1));
  else
    vm_push_lstring(ms->vm, c.start, static_cast<size_t>(c.length));
}

int pattern_push_captures(MatchState* ms, const char* s, const char* e)
{
  // A null s asks for explicit captures alone. find_first passes it after pushing the indexes, so
  // a pattern without captures then adds nothing.
  int n = ms->level == 0 && s ? 1 : ms->level;
  if (!vm_check_stack(ms->vm, n)) fail(ms, ERR_STACK);
  for (int i = 0; i < n; i++) pattern_push_capture(ms, i, s, e);
  return n;
}
