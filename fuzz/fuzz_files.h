// For fuzz targets whose parser reads a file: a private folder made once per
// run (the temporary folder too, removed at the end), and the input written
// into it.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/temp.h"

namespace fuzz {

inline const std::string& private_folder()
{
  // Never destroyed: the handler that removes it runs at exit.
  static const std::string* folder = [] {
    auto* made = new std::string("/tmp/pm_fuzz_XXXXXX");
    if (!mkdtemp(made->data())) std::abort();
    temp_folder_set(made->c_str());
    return made;
  }();
  static const bool removed_at_exit = std::atexit([] { temp_tree_remove(folder->c_str()); }) == 0;
  (void)removed_at_exit;
  return *folder;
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
