// Feeds arbitrary bytes to the applet reader as a whole applet file.
#include <cstddef>
#include <cstdint>

#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/util/mem.h"
#include "core/util/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  startup_state_reset();
  set_text_mode(TEXTMODE_UTF8);
  auto* options = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
  auto* applet = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
  if (!options || !applet) {
    mem_free(options);
    mem_free(applet);
    return 0;
  }
  MemorySource mem{data, size};
  // The first byte, when present, picks where the applet starts in the
  // container, as a linked executable's offset would.
  uint64_t offset = size > 0 ? data[0] % 8 : 0;
  ByteReader in(mem.source(), offset + 4);
  AppletRegistryData extra;
  if (read_applet_sections(in, options, applet, "/fuzz/applet.pma", offset, &extra) == ERR_NONE)
    read_icon_block(in, "/fuzz/applet.pma", offset);
  applet_record_free_contents(applet);
  mem_free(applet);
  mem_free(options);
  return 0;
}
