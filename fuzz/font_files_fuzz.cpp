// Scans arbitrary bytes as a file of a font folder: the first byte picks
// the kind (".ttc" collection, ".dfont" resource file, ".font" contents
// file, ".ttf" face) and the listing flag; then every face registered is
// looked up by name, which copies a collection face into a temporary file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/applet/temp_files.h"
#include "fuzz_files.h"
#include "text/fonts/font_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  static const char* const kNames[] = {"faces.ttc", "faces.dfont", "sizes.font", "plain.ttf"};
  const char* name = kNames[data[0] % 4];
  const std::string path = fuzz::write_input(name, data + 1, size - 1);
  font_registry_scan_file(path.c_str(), name, (data[0] >> 2) & 1);
  for (const FontFileEntry* e = font_registry_first(); e; e = e->next) {
    FontFileHit hit{};
    font_find_file(e->full_name, -1, -1, 0, &hit);
  }
  font_registry_free();
  temp_files_delete_all();
  return 0;
}
