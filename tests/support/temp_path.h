// A temporary file name private to this test process: ctest runs test
// processes side by side, so a fixed name in the shared temporary folder
// would let one test read or delete another's file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string private_temp_path(const std::string& stem) {
  return testing::TempDir() + stem + "." + std::to_string(getpid());
}
