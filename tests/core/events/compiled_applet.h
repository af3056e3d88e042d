// The applets of the tests that run the real player: a test-language source
// compiled and written beside the test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tlc.h"

// Compiles source to <build>/tests/<name>.pma; returns that path.
inline std::string write_compiled_applet(const std::string& name, const std::string& source)
{
  std::vector<uint8_t> applet;
  std::string error;
  EXPECT_TRUE(tlc_compile_applet(source, name + ".tl", applet, error)) << error;
  std::string path = std::string(PM_BINARY_DIR) + "/tests/" + name + ".pma";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(applet.data()), static_cast<std::streamsize>(applet.size()));
  return path;
}
