// The backtracking matcher of the pattern commands: single-character classes
// with repetition, captures, back references, balanced runs and frontiers,
// over bytes or UTF-8 characters. It allocates nothing; its recursion is
// bounded by a depth budget, and pattern errors are raised through the machine.
#pragma once

#include <cstddef>
#include <cstdint>

struct VmState;

constexpr int PATTERN_MAX_CAPTURES = 32;
constexpr int PATTERN_MAX_DEPTH = 200;
constexpr ptrdiff_t CAPTURE_OPEN = -1;
constexpr ptrdiff_t CAPTURE_POSITION = -2;

struct PatternCapture {
  const char* start;
  ptrdiff_t length;  // bytes of a closed capture, CAPTURE_OPEN or CAPTURE_POSITION
};

struct MatchState {
  const char* src_init;
  const char* src_end;
  const char* pat_end;
  VmState* vm;
  int utf8;
  int depth;  // nested match levels still allowed
  int level;  // captures opened
  PatternCapture capture[PATTERN_MAX_CAPTURES];
};

// The characters with a meaning of their own at the start of an item
// (the closing parenthesis included, which stands for itself nowhere).
inline bool pattern_is_special(char c)
{
  switch (c) {
    case '^': case '$': case '*': case '+': case '?': case '.': case '(': case ')': case '[': case '%': case '-':
      return true;
    default:
      return false;
  }
}

void match_state_init(MatchState* ms, VmState* vm, const char* subject, size_t subject_length,
                      const char* pattern, size_t pattern_length, int utf8);

// The end of a match of the pattern from p against the subject from s, or
// NULL. The capture count is the caller's to reset before each attempt.
const char* pattern_match(MatchState* ms, const char* s, const char* p);

// Where a match can start, from the pattern's first item: anywhere, only at
// a given byte (a plain first character), or only at a character that the
// first item matches (a class or a set that must match once at least).
struct PatternStart {
  enum Kind { ANYWHERE, BYTE, ITEM } kind;
  int byte;
  const char* item;
  const char* item_end;
};
// Raises the first item's syntax error, as the first attempt would.
PatternStart pattern_start(MatchState* ms, const char* p);
// The next place at or after s where a match may start, NULL when none is
// left. The matcher fails at every place skipped without any other effect.
const char* pattern_next_start(const MatchState* ms, const PatternStart& start, const char* s);

// Pushes capture i of the match [s, e): its text, a position capture's
// 1-based character position, or the whole match for i = 0 when the pattern
// has no captures.
void pattern_push_capture(MatchState* ms, int i, const char* s, const char* e);
// Pushes every capture (the whole match when there are none; nothing for a
// pattern without captures when s is NULL); returns how many.
int pattern_push_captures(MatchState* ms, const char* s, const char* e);

// The character count of [ms->src_init, p).
size_t pattern_char_index(const MatchState* ms, const char* p);
