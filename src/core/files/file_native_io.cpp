/*
 * Wraps a FileHandle in the callbacks a platform decoder uses; the handle travels as their user
 * pointer and the vfs_* functions do the work.
 */
#include "core/files/file_native_io.h"

#include "core/files/file_handle.h"

namespace {

int io_read(void* user, uint8_t* buffer, int size)
{
  return size > 0 ? static_cast<int>(vfs_read(static_cast<FileHandle*>(user), buffer, static_cast<size_t>(size))) : 0;
}

// vfs_seek answers the position before the seek: the new one is asked after.
int64_t io_seek(void* user, int64_t offset, int whence)
{
  // whence counts as in C's fseek, start 0, current 1, end 2, while the VFS modes swap the first
  // two.
  auto* f = static_cast<FileHandle*>(user);
  static const int kMode[] = {VFS_SEEK_BEGINNING, VFS_SEEK_CURRENT, VFS_SEEK_END};
  if (whence < 0 || whence > 2 || vfs_seek(f, offset, kMode[whence]) < 0) return -1;
  return vfs_seek(f, 0, VFS_SEEK_CURRENT);
}

int64_t io_size(void* user) { return vfs_size(static_cast<FileHandle*>(user)); }

}  // namespace

NativeSoundIo vfs_native_io(FileHandle* handle) { return NativeSoundIo{handle, io_read, io_seek, io_size}; }
