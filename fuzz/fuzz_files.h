// For fuzz targets whose parser reads a file: a private folder made once per
// run (the temporary folder too), and the input written into it.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/temp.h"

namespace fuzz {

inline const std::string& private_folder()
{
  static const std::string folder = [] {
    std::string tmpl = "/tmp/pm_fuzz_XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    temp_folder_set(tmpl.c_str());
    return tmpl;
  }();
  return folder;
}

// Writes the input as the file name in the private folder; its path.
inline std::string write_input(const char* name, const uint8_t* data, size_t size)
{
  std::string path = private_folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

}  // namespace fuzz
