// Runs compiled test-language programs in the script machine, with a print
// command that collects its output.
#pragma once

#include <string>

#include "base/error_codes.h"

struct ProgramRun {
  std::string compile_error;  // empty when the program compiled
  ErrorCode load = 0;
  ErrorCode run = 0;
  std::string output;  // one line per print call, arguments separated by blanks
};

// Compiles `source` (named "prog.tl"), loads it with vm_load and runs it under
// vm_pcall, with the globals print, pairs, next, setmetatable(t, mt),
// sethook(mask, count) (a hook that counts its events), hookcount() and
// request() (vm_hook_request). A nonzero hook_mask installs that hook before
// the run.
ProgramRun run_program(const std::string& source, int hook_mask = 0, int hook_count = 0);
