// Feeds arbitrary bytes to the applet reader as a whole applet file.
#include <cstddef>
#include <cstdint>

#include "fuzz_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::RunRecords records;
  if (!records.ok()) return 0;
  RunOptions* options = records.options;
  AppletRecord* applet = records.applet;
  MemorySource mem{data, size};
  // The first byte, when present, picks where the applet starts in the
  // container, as a linked executable's offset would.
  uint64_t offset = size > 0 ? data[0] % 8 : 0;
  ByteReader in(mem.source(), offset + 4);
  AppletRegistryData extra;
  if (read_applet_sections(in, options, applet, "/fuzz/applet.pma", offset, &extra) == ERR_NONE)
    read_icon_block(in, "/fuzz/applet.pma", offset);
  return 0;
}
