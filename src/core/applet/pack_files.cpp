// The pack codec over the file layer.
#include "core/applet/pack.h"

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "core/files/file_types.h"

namespace {

size_t handle_read(void* ctx, void* buf, size_t n) { return vfs_read(static_cast<FileHandle*>(ctx), buf, n); }
int handle_at_end(void* ctx) { return vfs_eof(static_cast<FileHandle*>(ctx)); }
size_t handle_write(void* ctx, const void* buf, size_t n)
{
  return vfs_write(static_cast<FileHandle*>(ctx), buf, n);
}

struct Closer {
  FileHandle* h = nullptr;
  ~Closer()
  {
    if (h) vfs_close(h);
  }
};

}  // namespace

ErrorCode pak_pack(const char magic[4], const char* source, const char* dest,
                   FileHandle* dest_handle, uint64_t* packed_size)
{
  Closer in, out;
  in.h = vfs_open(source, VFS_READ | VFS_ADAPTERS, nullptr);
  if (!in.h) {
    set_error_arg_string(source);
    return ERR_READFILE;
  }
  FileHandle* target = dest_handle;
  if (!target) {
    out.h = vfs_open(dest, VFS_WRITE | VFS_ADAPTERS, nullptr);
    if (!out.h) {
      set_error_arg_string(dest);
      return ERR_WRITEFILE;
    }
    target = out.h;
  }
  return pak_pack_stream(magic, PakInput{in.h, handle_read, handle_at_end},
                         PakOutput{target, handle_write}, packed_size);
}

ErrorCode pak_unpack(const char magic[4], const char* source, const char* dest,
                     FileHandle* src_handle, uint64_t offset, uint64_t* unpacked_size,
                     uint64_t* consumed, void* mem, size_t mem_size)
{
  Closer in, out;
  FileHandle* src = src_handle;
  if (source) {
    in.h = vfs_open(source, VFS_READ | VFS_ADAPTERS | VFS_EMULATE_SEEK, nullptr);
    if (!in.h) {
      set_error_arg_string(source);
      return ERR_READFILE;
    }
    src = in.h;
    vfs_seek(src, static_cast<int64_t>(offset), VFS_SEEK_BEGINNING);
  }
  if (!src) return ERR_READFILE;
  // The magic is checked before any output file is created.
  char head[4];
  if (vfs_read(src, head, 4) != 4) return ERR_READ;
  for (int i = 0; i < 4; i++)
    if (head[i] != magic[i]) return ERR_PAKFORMAT;
  vfs_seek(src, -4, VFS_SEEK_CURRENT);
  PakOutput sink{nullptr, handle_write};
  if (!mem && dest) {
    out.h = vfs_open(dest, VFS_WRITE | VFS_ADAPTERS, nullptr);
    if (!out.h) {
      set_error_arg_string(dest);
      return ERR_WRITEFILE;
    }
    sink.ctx = out.h;
  }
  return pak_unpack_stream(magic, PakInput{src, handle_read, handle_at_end},
                           sink.ctx ? &sink : nullptr, mem, mem_size, unpacked_size, consumed);
}
