// Feeds arbitrary bytes to the walk of an applet file's header (magic and
// leading title sections, of the plain applet or of what a packed one
// unpacks to), as a plain player reads it before any plug-in loads.
#include <cstddef>
#include <cstdint>

#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/applet/temp_files.h"
#include "core/util/mem.h"
#include "core/util/text_encoding.h"
#include "core/util/text_util.h"
#include "fuzz_files.h"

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
  std::string path = fuzz::write_input("applet.pma", data, size);
  text_copy_bounded(options->script_path, sizeof options->script_path, path.c_str());
  read_applet_header(options, applet);
  temp_files_delete_all();
  mem_free(applet);
  mem_free(options);
  return 0;
}
