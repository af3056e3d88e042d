/*
 * Reads a block at any position by seeking there first, and offers that as a ByteSource, so each
 * read moves the file's own position.
 */
#include "core/files/file_source.h"

#include "core/files/file_handle.h"

size_t vfs_read_at(FileHandle* file, uint64_t pos, void* buffer, size_t n)
{
  if (pos > static_cast<uint64_t>(INT64_MAX) || vfs_seek(file, static_cast<int64_t>(pos), VFS_SEEK_BEGINNING) < 0)
    return 0;
  size_t got = 0;
  // vfs_read may give less than asked; only a read of 0 ends the loop early.
  while (got < n) {
    size_t r = vfs_read(file, static_cast<uint8_t*>(buffer) + got, n - got);
    if (r == 0) break;
    got += r;
  }
  return got;
}

namespace {

size_t source_read(void* ctx, uint64_t pos, void* buf, size_t n)
{
  return vfs_read_at(static_cast<FileHandle*>(ctx), pos, buf, n);
}

}  // namespace

ByteSource file_byte_source(FileHandle* file, uint64_t unknown_size)
{
  int64_t size = vfs_size(file);
  return ByteSource{file, source_read, size >= 0 ? static_cast<uint64_t>(size) : unknown_size};
}
