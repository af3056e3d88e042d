#include "stdlib/dos/dos_files.h"

#include <atomic>
#include <cstring>

#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/files/vfs.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "base/text_encoding.h"

namespace {
ObjectHeader* g_files = nullptr;
std::atomic<int> g_io_mode{DOS_IO_BUFFERED};

// Values travel big-endian unless asked otherwise; the host is little-endian.
void order(uint8_t* bytes, int size, int raw, int little)
{
  if (raw || little) return;
  for (int i = 0; i < size / 2; i++) {
    uint8_t t = bytes[i];
    bytes[i] = bytes[size - 1 - i];
    bytes[size - 1 - i] = t;
  }
}
}  // namespace

ErrorCode dos_error_naming(const char* name, ErrorCode code)
{
  set_error_arg_string(name);
  return code;
}

ObjectHeader** dos_file_list() { return &g_files; }

ErrorCode dos_file_find(ObjectRef ref, DosFile** out)
{
  *out = reinterpret_cast<DosFile*>(object_list_find(g_files, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDFILE);
}

void dos_file_free(VmState* s, DosFile* f)
{
  object_list_unlink(&g_files, &f->header);
  if (f->file) vfs_close(f->file);
  objdata_free_all(s, &f->header.data);
  mem_free(f);
}

void dos_files_free_all(VmState* s)
{
  while (g_files) dos_file_free(s, reinterpret_cast<DosFile*>(g_files));
}

ErrorCode dos_file_arg(VmState* s, int index, DosFile** out)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return dos_file_find(ref, out);
}

ErrorCode dos_file_arg_read(VmState* s, int index, DosFile** out)
{
  ErrorCode code = dos_file_arg(s, index, out);
  if (!code && (*out)->access == DOS_ACCESS_WRITE) code = ERR_WRITEONLY;
  return code;
}

ErrorCode dos_file_arg_write(VmState* s, int index, DosFile** out)
{
  ErrorCode code = dos_file_arg(s, index, out);
  if (!code && (*out)->access == DOS_ACCESS_READ) code = ERR_READONLY;
  return code;
}

void dos_set_io_mode(int mode) { g_io_mode.store(mode, std::memory_order_relaxed); }
int dos_io_mode() { return g_io_mode.load(std::memory_order_relaxed); }

size_t dos_read(FileHandle* f, void* buffer, size_t count)
{
  if (dos_io_mode() == DOS_IO_BUFFERED) return vfs_read(f, buffer, count);
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < count) {  // the block operation takes 32-bit counts
    uint32_t piece = static_cast<uint32_t>(count - done > 0x40000000 ? 0x40000000 : count - done);
    uint32_t got = vfs_read_block(f, p + done, piece);
    done += got;
    if (got < piece) break;
  }
  return done;
}

size_t dos_write(FileHandle* f, const void* data, size_t count)
{
  if (dos_io_mode() == DOS_IO_BUFFERED) return vfs_write(f, data, count);
  size_t done = 0;
  const auto* p = static_cast<const uint8_t*>(data);
  while (done < count) {
    uint32_t piece = static_cast<uint32_t>(count - done > 0x40000000 ? 0x40000000 : count - done);
    uint32_t put = vfs_write_block(f, p + done, piece);
    done += put;
    if (put < piece) break;
  }
  return done;
}

int dos_getc(FileHandle* f)
{
  if (dos_io_mode() == DOS_IO_BUFFERED) return vfs_getc(f);
  uint8_t b;
  return vfs_read_block(f, &b, 1) == 1 ? b : -1;
}

int dos_putc(FileHandle* f, int byte)
{
  if (dos_io_mode() == DOS_IO_BUFFERED) return vfs_putc(f, byte);
  uint8_t b = static_cast<uint8_t>(byte);
  return vfs_write_block(f, &b, 1) == 1 ? 1 : 0;
}

ErrorCode dos_read_endian_value(FileHandle* f, void* out, int raw, int size, int little)
{
  uint8_t bytes[8];
  if (dos_read(f, bytes, static_cast<size_t>(size)) != static_cast<size_t>(size)) return ERR_READ;
  order(bytes, size, raw, little);
  std::memcpy(out, bytes, static_cast<size_t>(size));
  return ERR_NONE;
}

ErrorCode dos_read_endian_value(const uint8_t** cursor, const uint8_t* end, void* out, int raw,
                                int size, int little)
{
  if (end - *cursor < size) return ERR_READ;
  uint8_t bytes[8];
  std::memcpy(bytes, *cursor, static_cast<size_t>(size));
  *cursor += size;
  order(bytes, size, raw, little);
  std::memcpy(out, bytes, static_cast<size_t>(size));
  return ERR_NONE;
}

ErrorCode dos_write_endian_value(FileHandle* f, const void* value, int raw, int size, int little)
{
  uint8_t bytes[8];
  std::memcpy(bytes, value, static_cast<size_t>(size));
  order(bytes, size, raw, little);
  return dos_write(f, bytes, static_cast<size_t>(size)) == static_cast<size_t>(size) ? ERR_NONE : ERR_WRITE;
}

ErrorCode dos_write_endian_value(uint8_t** cursor, const void* value, int raw, int size, int little)
{
  std::memcpy(*cursor, value, static_cast<size_t>(size));
  order(*cursor, size, raw, little);
  *cursor += size;
  return ERR_NONE;
}

