// Feeds arbitrary bytes to the walk of an applet file's header (magic and
// leading title sections, of the plain applet or of what a packed one
// unpacks to), as a plain player reads it before any plug-in loads.
#include <cstddef>
#include <cstdint>

#include "core/applet/temp_files.h"
#include "base/text_util.h"
#include "fuzz_files.h"
#include "fuzz_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::RunRecords records;
  if (!records.ok()) return 0;
  std::string path = fuzz::write_input("applet.pma", data, size);
  text_copy_bounded(records.options->script_path, sizeof records.options->script_path, path.c_str());
  read_applet_header(records.options, records.applet);
  temp_files_delete_all();
  return 0;
}
