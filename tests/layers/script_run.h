// Runs a script of the test language in-process, on a machine whose
// libraries the test opened (header-only, for this folder's tests).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error/error.h"
#include "core/vm/vm.h"
#include "support/chunk_input.h"
#include "tlc.h"

namespace pm_test {

// The code the script fails with, 0 when it ends.
inline int run_script(VmState* s, const std::string& source)
{
  std::vector<uint8_t> chunk;
  std::string error;
  if (!tlc_compile_chunk(source, "t.tl", chunk, error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  err_set_stop_flag(0);  // the failure of an earlier script set it
  ChunkInput in{chunk};
  int code = vm_load(s, read_once, &in, "t.tl");
  if (!code) code = vm_pcall(s, 0, 0, 0);
  vm_set_top(s, 0);
  return code;
}

}  // namespace pm_test
