// Compile failure carried from the point of detection to the compiler's entry.
#pragma once

#include <string>

struct TlcFail {
  int line;
  std::string message;
};
