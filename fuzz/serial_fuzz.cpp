// Feeds arbitrary bytes to ReadTable or ReadFunction (the first byte picks
// which) through a file object over a memory file: the byte form, the Base64
// form, nested tables, function records and the chunk loader behind them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/files/vfs.h"
#include "core/objects/object_registry.h"
#include "core/vm/vm.h"
#include "stdlib/dos/dos_files.h"
#include "stdlib/serialize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  VmNativeFunction command = data[0] & 1 ? cmd_read_function : cmd_read_table;
  MemoryFileSpec spec;
  if (!vfs_memory_file_spec(&spec, data + 1, size - 1)) return 0;
  DosFile file{};
  file.header.type = OBJ_FILE;
  file.header.ref = ObjectRef{0, &file};
  file.access = DOS_ACCESS_READ;
  file.mode = DOS_MODE_READ;
  file.file = vfs_open(spec.name, VFS_READ, nullptr);
  if (file.file) {
    *dos_file_list() = &file.header;
    if (VmState* s = vm_open()) {
      vm_push_native_closure(s, command, 0);
      vm_push_light_userdata(s, &file);
      vm_pcall(s, 1, 0, 0);
      vm_close(s);
    }
    *dos_file_list() = nullptr;
    vfs_close(file.file);
  }
  vfs_memory_file_spec_release(&spec);
  return 0;
}
