#include "core/files/file_byte_source.h"

#include "core/files/file_handle.h"

namespace {

size_t read_at(void* ctx, uint64_t pos, void* buf, size_t n)
{
  auto* h = static_cast<FileHandle*>(ctx);
  if (pos > static_cast<uint64_t>(INT64_MAX) || vfs_seek(h, static_cast<int64_t>(pos), VFS_SEEK_BEGINNING) < 0)
    return 0;
  return vfs_read(h, buf, n);
}

}  // namespace

ByteSource vfs_byte_source(FileHandle* handle)
{
  const int64_t size = vfs_size(handle);
  return ByteSource{handle, read_at, size > 0 ? static_cast<uint64_t>(size) : 0};
}
