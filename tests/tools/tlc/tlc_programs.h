// The table of test-language programs and what they print, shared by the
// in-process runs and the runs through the player.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct ProgramCase {
  const char* name;
  std::string source;
  std::string expected;
};
// Shown by name in test listings instead of as raw bytes.
inline void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ProgramCase>& program_cases();
