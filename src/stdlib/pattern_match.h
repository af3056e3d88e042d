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

void match_state_init(MatchState* ms, VmState* vm, const char* subject, size_t subject_length,
                      const char* pattern, size_t pattern_length, int utf8);

// The end of a match of the pattern from p against the subject from s, or
// NULL. The capture count is the caller's to reset before each attempt.
const char* pattern_match(MatchState* ms, const char* s, const char* p);

// Pushes capture i of the match [s, e): its text, a position capture's
// 1-based character position, or the whole match for i = 0 when the pattern
// has no captures.
void pattern_push_capture(MatchState* ms, int i, const char* s, const char* e);
// Pushes every capture (the whole match when there are none; nothing for a
// pattern without captures when s is NULL); returns how many.
int pattern_push_captures(MatchState* ms, const char* s, const char* e);

// The character count of [ms->src_init, p).
size_t pattern_char_index(const MatchState* ms, const char* p);
