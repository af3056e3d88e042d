// The picture readers' fuzz targets share this: the input opened as a memory
// file of the file layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/files/file_handle.h"
#include "core/files/virtual_file.h"

namespace fuzz {

// Opens data as a read-only memory file for the time of the object.
struct MemoryInput {
  MemoryFileSpec spec{};
  FileHandle* file = nullptr;
  MemoryInput(const uint8_t* data, size_t size) {
    if (vfs_memory_file_spec(&spec, data, size)) file = vfs_open(spec.name, VFS_READ, nullptr);
  }
  ~MemoryInput() {
    if (file) vfs_close(file);
    vfs_memory_file_spec_release(&spec);
  }
  // Hands the handle over to a reader that closes it itself.
  FileHandle* release() {
    FileHandle* f = file;
    file = nullptr;
    return f;
  }
};

}  // namespace fuzz
