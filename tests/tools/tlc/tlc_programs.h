// The table of test-language programs and what they print, shared by the
// in-process runs and the runs through the player.
#pragma once

#include <string>
#include <vector>

struct ProgramCase {
  const char* name;
  std::string source;
  std::string expected;
};

const std::vector<ProgramCase>& program_cases();
