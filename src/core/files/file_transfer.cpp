// Copying a file and reading a whole file, in 16 KiB blocks.
#include "core/files/file_transfer.h"

#include <cstring>
#include <limits>

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "base/mem.h"

namespace {

constexpr size_t kBlock = 0x4000;

// Closes what was opened here; a handle handed in stays open.
struct SourceGuard {
  FileHandle* handle = nullptr;
  bool owned = false;
  ~SourceGuard() {
    if (owned) vfs_close(handle);
  }
};

}  // namespace

ErrorCode vfs_copy_file(const char* source, const char* loaders, const char* destination,
                        FileHandle* open_source) {
  auto* block = static_cast<uint8_t*>(mem_alloc(kBlock, 0));
  if (!block) return ERR_MEM;
  SourceGuard src;
  if (open_source) {
    src.handle = open_source;
    vfs_seek(open_source, 0, VFS_SEEK_BEGINNING);
  } else if ((src.handle = vfs_open(source, VFS_READ | VFS_ADAPTERS, loaders))) {
    src.owned = true;
  } else {
    mem_free(block);
    set_error_arg_string(source ? source : "");
    return ERR_READFILE;
  }
  FileHandle* dst = vfs_open(destination, VFS_WRITE, nullptr);
  if (!dst) {
    mem_free(block);
    set_error_arg_string(destination ? destination : "");
    return ERR_WRITEFILE;
  }
  const int64_t size = vfs_size(src.handle);  // -1: unknown
  ErrorCode err = 0;
  int64_t copied = 0;
  for (;;) {
    size_t want = kBlock;
    if (size >= 0) {
      if (copied >= size) break;
      if (size - copied < static_cast<int64_t>(kBlock)) want = static_cast<size_t>(size - copied);
    }
    const size_t got = vfs_read(src.handle, block, want);
    bool last = false;
    if (got < want) {
      // A short read ends a stream of unknown size only at its end.
      if (size >= 0 || !vfs_eof(src.handle)) {
        err = ERR_READ;
        break;
      }
      last = true;
    }
    if (got > 0 && vfs_write(dst, block, got) != got) {
      err = ERR_WRITE;
      break;
    }
    copied += static_cast<int64_t>(got);
    if (last) break;
  }
  // Data that does not reach the disk when the file closes is not copied.
  if (!vfs_close(dst) && !err) err = ERR_WRITE;
  mem_free(block);
  return err;
}

ErrorCode vfs_read_all(const char* name, const char* loaders, FileHandle* open_handle,
                       uint8_t** buffer, size_t* count, int ask_adapters, size_t extra) {
  if (buffer) *buffer = nullptr;
  if (count) *count = 0;
  if (!buffer || !count) return ERR_WRONGUSAGE;
  SourceGuard src;
  if (open_handle) {
    src.handle = open_handle;
    vfs_seek(open_handle, 0, VFS_SEEK_BEGINNING);
  } else if ((src.handle = vfs_open(name, ask_adapters ? VFS_READ | VFS_ADAPTERS : VFS_READ,
                                    loaders))) {
    src.owned = true;
  } else {
    set_error_arg_string(name ? name : "");
    return ERR_READFILE;
  }
  const int64_t size = vfs_size(src.handle);
  if (size >= 0) {
    if (static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max() - extra - 1) return ERR_MEM;
    const size_t n = static_cast<size_t>(size);
    // At least one byte, so that an empty file gives a block, not a failure.
    auto* data = static_cast<uint8_t*>(mem_alloc(n + extra + 1, 0));
    if (!data) return ERR_MEM;
    if (vfs_read(src.handle, data, n) != n) {
      mem_free(data);
      return ERR_READ;
    }
    *buffer = data;
    *count = n;
    return 0;
  }
  // Unknown size: read blocks until a short one; the buffer doubles so that
  // long streams are not copied over and over.
  size_t capacity = 2 * kBlock, used = 0;
  auto* data = static_cast<uint8_t*>(mem_alloc(capacity, 0));
  if (!data) return ERR_MEM;
  for (;;) {
    if (capacity - used < kBlock) {
      if (capacity > std::numeric_limits<size_t>::max() / 2) {
        mem_free(data);
        return ERR_MEM;
      }
      auto* grown = static_cast<uint8_t*>(mem_alloc(capacity * 2, 0));
      if (!grown) {
        mem_free(data);
        return ERR_MEM;
      }
      std::memcpy(grown, data, used);
      mem_free(data);
      data = grown;
      capacity *= 2;
    }
    const size_t got = vfs_read(src.handle, data + used, kBlock);
    used += got;
    if (got < kBlock) break;
  }
  if (!vfs_eof(src.handle) || used > std::numeric_limits<size_t>::max() - extra - 1) {
    mem_free(data);
    return ERR_READ;
  }
  auto* out = static_cast<uint8_t*>(mem_alloc(used + extra + 1, 0));
  if (!out) {
    mem_free(data);
    return ERR_MEM;
  }
  std::memcpy(out, data, used);
  mem_free(data);
  *buffer = out;
  *count = used;
  return 0;
}
