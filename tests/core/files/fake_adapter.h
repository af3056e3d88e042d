// A file and directory adapter for the tests: serves names that begin
// "fake:" from memory, as a seekable file or as a noseek stream of unknown
// size, and records what the file layer handed it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/files/vfs.h"

struct FakeAdapter {
  // Configuration.
  std::map<std::string, std::string> files;  // name -> content
  bool noseek = false;       // report a stream that cannot seek
  bool unknown_size = false; // FStat reports size -1
  bool stat_fails = false;   // FStat fails
  std::vector<std::string> dir_entries;  // served by OpenDir("fake:dir")

  // What the layer handed over.
  std::vector<std::string> opened;  // names given to FOpen
  int last_mode = 0;
  std::vector<VfsOpenTag> last_tags;
  std::vector<std::pair<int64_t, int>> seeks;  // FSeek calls
  int64_t bytes_read = 0;
  int largest_read = 0;
  int closes = 0;

  VfsAdapter record{};

  explicit FakeAdapter(const char* name);
  ~FakeAdapter();
};

// The adapter whose entry points run (one at a time).
extern FakeAdapter* g_fake;
