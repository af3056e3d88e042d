// Feeds arbitrary bytes to the reader of the linked plug-ins block, as the
// data a linked executable carries at its marker offset; the first byte
// picks that offset. The unpacked plug-ins go to a private folder, removed
// after each input.
#include <cstddef>
#include <cstdint>

#include "core/applet/applet_state.h"
#include "core/applet/link_marker.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  startup_state_reset();
  std::string exe = fuzz::write_input("linked", data, size);
  uint32_t offset = size > 0 ? data[0] % 8 : 0;
  unpack_linked_plugins(exe.c_str(), nullptr, nullptr, offset);
  if (!link_state().temp_plugin_folder.empty()) temp_tree_remove(link_state().temp_plugin_folder.c_str());
  startup_state_reset();
  return 0;
}
