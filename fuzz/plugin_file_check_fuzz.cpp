// Feeds arbitrary bytes as the head of a plug-in file to the checks made
// before the dynamic loader may see it: the header check, and the whole
// file check on the bytes written to a private file. A file that passes must
// be a 64-bit little-endian shared object of this machine.
#include <elf.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dynlib.h"

namespace {

std::string g_folder;

void remove_scratch()
{
  std::remove((g_folder + "/candidate.pmp").c_str());
  rmdir(g_folder.c_str());
}

// A private folder of the run, removed when it ends.
const std::string& scratch_file()
{
  static const std::string path = [] {
    char folder[] = "/tmp/pm_fuzz_pluginXXXXXX";
    if (!mkdtemp(folder)) return std::string("/tmp/pm_fuzz_plugin_candidate.pmp");
    g_folder = folder;
    std::atexit(remove_scratch);
    return g_folder + "/candidate.pmp";
  }();
  return path;
}

void check_accepted(const uint8_t* data, size_t size)
{
  Elf64_Ehdr h;
  if (size < sizeof h) __builtin_trap();
  std::memcpy(&h, data, sizeof h);
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64 ||
      h.e_ident[EI_DATA] != ELFDATA2LSB || h.e_type != ET_DYN)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  char cause[256];
  if (dynlib_check_header(data, size, cause, sizeof cause)) check_accepted(data, size);
  else if (!*cause) __builtin_trap();  // every refusal says why
  FILE* f = std::fopen(scratch_file().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (dynlib_check_file(scratch_file().c_str(), cause, sizeof cause)) check_accepted(data, size);
  return 0;
}
