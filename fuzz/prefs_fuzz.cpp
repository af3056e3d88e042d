// Arbitrary bytes as a preferences file: the magic, the serialised pairs,
// nested tables and function records, read into a table as LoadPrefs does.
#include <cstddef>
#include <cstdint>

#include "core/files/vfs.h"
#include "core/vm/vm.h"
#include "stdlib/system/prefs.h"

namespace {
FileHandle* g_file = nullptr;

int load(VmState* s)
{
  vm_new_table(s);
  ErrorCode code = prefs_read(s, g_file);
  return code ? code : 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MemoryFileSpec spec;
  if (!vfs_memory_file_spec(&spec, data, size)) return 0;
  g_file = vfs_open(spec.name, VFS_READ, nullptr);
  if (g_file) {
    if (VmState* s = vm_open()) {
      vm_push_native_closure(s, load, 0);
      vm_pcall(s, 0, 1, 0);
      vm_close(s);
    }
    vfs_close(g_file);
  }
  vfs_memory_file_spec_release(&spec);
  return 0;
}
