// Opening files and the operations on an open FileHandle, dispatched to the
// adapter, the memory record or the platform's plain-file backend.
#include "core/files/file_handle.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/files/file_adapters.h"
#include "core/files/linked_names.h"
#include "core/files/virtual_file.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "platform/fs.h"

namespace {

constexpr int64_t kMemoryStep = 0x10000;  // memory files grow in 64 KiB steps
constexpr size_t kSkipBlock = 16384;      // emulated seeks skip in blocks of this size

StdioFile* stdio(FileHandle* h) { return static_cast<StdioFile*>(h->backend); }

// Meant for memory handles, whose open_flags hold the VFS_* bits. On an adapter handle they hold a
// mode code instead, and VFS_MODE_READ is 4, the same bit as VFS_READWRITE.
bool handle_writes(const FileHandle* h) { return (h->open_flags & (VFS_WRITE | VFS_READWRITE)) != 0; }

// Gives the record up in the way it was obtained: one made by this open is freed, an acquired one
// is released. With the pointer cleared a second call does nothing, as when try_adapters drops the
// record and free_handle runs later.
void drop_memory(FileHandle* h) {
  if (!h->memory) return;
  if (h->owns_record)
    virtual_file_free_private(h->memory);
  else
    virtual_file_release(h->memory);
  h->memory = nullptr;
  h->owns_record = 0;
}

// Frees the handle and its record but not the backend, so vfs_close has to close that first.
void free_handle(FileHandle* h) {
  drop_memory(h);
  mem_free(h);
}

// ---- Memory files --------------------------------------------------------------

size_t memory_read(FileHandle* h, void* buffer, size_t count) {
  VirtualFile* r = h->memory;
  const int64_t left = r->size - h->position;
  if (left <= 0 || count == 0) return 0;
  const size_t n = static_cast<uint64_t>(left) < count ? static_cast<size_t>(left) : count;
  // The buffer may lie in the record itself (a memory block over the file).
  std::memmove(buffer, r->data + h->position, n);
  h->position += static_cast<int64_t>(n);
  return n;
}

// Writes at the handle's position and returns either count or 0, with no partial writes. A refused
// or failed write leaves the record and the position unchanged.
size_t memory_write(FileHandle* h, const void* buffer, size_t count) {
  VirtualFile* r = h->memory;
  if (!r->writable || !handle_writes(h) || count == 0) return 0;
  if (count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - h->position)) return 0;
  const int64_t end = h->position + static_cast<int64_t>(count);
  if (end > r->capacity) {
    int64_t cap = r->capacity;
    // Capacity grows from its present value in whole steps until the write fits: from 0, an end of
    // 70000 takes two steps and gives 131072.
    while (cap < end) {
      if (cap > std::numeric_limits<int64_t>::max() - kMemoryStep) return 0;
      cap += kMemoryStep;
    }
    auto* grown = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(cap), 0));
    if (!grown) return 0;  // the record stays as it was
    if (r->size > 0) std::memcpy(grown, r->data, static_cast<size_t>(r->size));
    // The bytes may come from the old memory itself (a memory block over
    // the file): they are copied before it goes.
    std::memcpy(grown + h->position, buffer, count);
    mem_free(r->data);
    r->data = grown;
    r->capacity = cap;
  } else {
    std::memmove(r->data + h->position, buffer, count);
  }
  h->position = end;
  if (end > r->size) r->size = end;  // overwriting never truncates
  return count;
}

// The target is held between 0 and the size, so a later write can append but leaves no gap. With
// size 100 and position 40, -50 from the current position moves to 0 and returns 40.
int64_t memory_seek(FileHandle* h, int64_t offset, int mode) {
  const int64_t size = h->memory->size;
  const int64_t base = mode == VFS_SEEK_BEGINNING ? 0 : mode == VFS_SEEK_END ? size : h->position;
  int64_t target;
  // A sum that overflows has no usable value, so the sign of offset picks the end to stop at.
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : size;
  target = std::clamp<int64_t>(target, 0, size);
  const int64_t old = h->position;
  h->position = target;
  return old;
}

// ---- Adapter files ---------------------------------------------------------------

// Reads and drops count bytes in bounded blocks; false on a short read.
bool adapter_skip(FileHandle* h, int64_t count) {
  if (count <= 0) return true;
  if (!h->adapter->FRead) return false;
  auto* block = static_cast<uint8_t*>(mem_alloc(kSkipBlock, 0));
  if (!block) return false;
  bool ok = true;
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, kSkipBlock);
    if (h->adapter->FRead(h->backend, block, n) != n) {
      ok = false;
      break;
    }
    count -= n;
  }
  mem_free(block);
  return ok;
}

// Seeks through the adapter's FSeek when the stream allows it. On a VFS_NOSEEK stream opened with
// VFS_EMULATE_SEEK the move is made by reading and dropping bytes, and the result is the position
// before it; seeks from the end are refused there.
int64_t adapter_seek(FileHandle* h, int64_t offset, int mode) {
  auto* fseek = h->adapter->FSeek;
  if (!fseek) return 0;
  // These two calls go to FSeek even on a noseek stream: one asks for the position, the other
  // rewinds, and the emulation below needs both.
  const bool query = offset == 0 && (mode == VFS_SEEK_CURRENT || mode == VFS_SEEK_BEGINNING);
  if (!(h->stream_flags & VFS_NOSEEK) || query) return fseek(h->backend, offset, mode);
  if (!(h->open_flags & VFS_EMULATE_SEEK) || mode == VFS_SEEK_END) return -1;
  const int64_t current = fseek(h->backend, 0, VFS_SEEK_CURRENT);
  if (current < 0) return -1;
  int64_t target;
  if (mode == VFS_SEEK_BEGINNING) {
    target = offset;
  } else if (__builtin_add_overflow(current, offset, &target)) {
    return -1;
  }
  if (target < 0) return -1;
  // Going back means rewinding and reading from the start again: from 50000 to 10000 drops 10000
  // bytes after the rewind. Going forward from 50000 to 70000 drops 20000, in blocks of 16384 and
  // 3616.
  if (target < current) {
    if (fseek(h->backend, 0, VFS_SEEK_BEGINNING) < 0 || !adapter_skip(h, target)) return -1;
  } else if (!adapter_skip(h, target - current)) {
    return -1;
  }
  return current;
}

// The mode codes are numbered differently from the VFS_* flags, so flags can't be passed on as
// they are: VFS_READ is 1 but becomes 4. VFS_WRITE wins when both write flags are set.
int adapter_mode_code(uint32_t flags) {
  if (flags & VFS_WRITE) return VFS_MODE_WRITE;
  if (flags & VFS_READWRITE) return VFS_MODE_READWRITE;
  return VFS_MODE_READ;
}

// Offers the open to the admitted adapters; true when one took it.
bool try_adapters(FileHandle* h, const char* name, uint32_t flags, const char* loaders,
                  const LinkedFileNameParts* linked, bool memory_name) {
  const bool special = linked || memory_name;
  std::vector<VfsAdapter*> adapters = vfs_admitted_adapters(VFS_CAP_FILEADAPTER, loaders, special);
  if (adapters.empty()) return false;
  const char* given = linked ? linked->inner : memory_name ? h->memory->name : name;
  char* converted = nullptr;
  if ((flags & VFS_LATIN1_NAME) && text_mode() == TEXTMODE_UTF8)
    converted = utf8_to_latin1_dup(given);
  const char* offered = converted ? converted : given;

  std::vector<VfsOpenTag> tags;
  tags.push_back({VFS_TAG_STREAMFLAGS, reinterpret_cast<uintptr_t>(&h->stream_flags)});
  // Tested before linked, because a virtual name with a record is both: its bytes are in memory
  // and it has no container to read from.
  if (h->memory) {
    tags.push_back({VFS_TAG_DATA, reinterpret_cast<uintptr_t>(h->memory->data)});
    tags.push_back({VFS_TAG_SIZE, static_cast<uintptr_t>(h->memory->size)});
  } else if (linked) {
    tags.push_back({VFS_TAG_CONTAINER, reinterpret_cast<uintptr_t>(linked->container)});
    tags.push_back({VFS_TAG_OFFSET, static_cast<uintptr_t>(linked->offset)});
    tags.push_back({VFS_TAG_SIZE, static_cast<uintptr_t>(linked->size)});
  }
  tags.push_back({VFS_TAG_END, 0});

  const int mode = adapter_mode_code(flags);
  bool taken = false;
  for (VfsAdapter* a : adapters) {
    if (!a->FOpen) continue;
    void* backend = a->FOpen(offered, mode, tags.data());
    if (backend) {
      h->adapter = a;
      h->backend = backend;
      // Besides the mode code only VFS_EMULATE_SEEK is kept, because adapter_seek tests it later.
      h->open_flags = static_cast<uint32_t>(mode) | (flags & VFS_EMULATE_SEEK);
      drop_memory(h);
      taken = true;
      break;
    }
  }
  mem_free(converted);
  return taken;
}

}  // namespace

// Works in stages: a linked or memory name is decoded and its record attached, then the adapters
// are asked if VFS_ADAPTERS is set, and only when none takes the file does the record or the
// plain-file backend serve it. Failures after the allocation go through free_handle, which also
// gives back an attached record.
FileHandle* vfs_open(const char* name, uint32_t flags, const char* loaders) {
  if (!name) return nullptr;
  // The handle has to start zeroed, as free_handle and the dispatch in the other functions read
  // fields that a given path never sets.
  auto* h = static_cast<FileHandle*>(mem_alloc(sizeof(FileHandle), 1));
  if (!h) return nullptr;
  const bool wants_write = (flags & (VFS_WRITE | VFS_READWRITE)) != 0;
  LinkedFileNameParts parts;
  const LinkedFileNameParts* linked = nullptr;
  bool memory_name = false;

  if (is_linked_file_name(name)) {
    if (!parse_linked_file_name(name, &parts, nullptr)) {
      free_handle(h);
      return nullptr;
    }
    linked = &parts;
    // Reference -1 stands for no record: such a name can be opened by an adapter only and is
    // turned away below.
    if (parts.virtual_form && parts.reference != -1) {
      VirtualFile* r = virtual_file_acquire(parts.reference);
      if (!r) {
        free_handle(h);
        return nullptr;
      }
      h->memory = r;  // the handle keeps the record alive until it closes
      if (!r->writable && wants_write) {
        free_handle(h);
        return nullptr;
      }
      parts.size = static_cast<uint64_t>(r->size);
    }
  } else if (std::strncmp(name, ":::memory", 9) == 0) {
    // Only a live buffer registered by its owner opens; the name itself is
    // never read as a record.
    const void* data = nullptr;
    uint64_t size = 0;
    if (wants_write || !memory_file_lookup(name, &data, &size) ||
        size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ||
        !(h->memory = virtual_file_private(data, static_cast<int64_t>(size)))) {
      free_handle(h);
      return nullptr;
    }
    h->owns_record = 1;
    memory_name = true;
  }

  if ((flags & VFS_ADAPTERS) && try_adapters(h, name, flags, loaders, linked, memory_name))
    return h;

  // Set before the return for memory files, since memory_write asks handle_writes about these
  // flags.
  h->open_flags = flags;
  if (h->memory) return h;
  // The LoaderList is tested for the built-in backend only here, so it does not bar a memory
  // record, which has already been returned.
  if (memory_name || (linked && linked->virtual_form) ||
      !vfs_loaders_admit(loaders, "inbuilt", 0)) {
    free_handle(h);
    return nullptr;
  }
  h->backend = linked ? stdio_file_open_window(name, parts.container, parts.offset, parts.size,
                                                flags)
                      : stdio_file_open(name, flags);
  if (!h->backend) {
    free_handle(h);
    return nullptr;
  }
  return h;
}

// A null handle gives 0. The handle is freed whatever the backend reports, so it must not be used
// again even after a failed close.
int vfs_close(FileHandle* h) {
  if (!h) return 0;
  int result;
  if (h->adapter)
    result = h->adapter->FClose ? h->adapter->FClose(h->backend) : 0;
  else if (h->memory)
    result = 1;
  else
    result = stdio_file_close(stdio(h));
  free_handle(h);
  return result;
}

size_t vfs_read(FileHandle* h, void* buffer, size_t count) {
  if (!h || !buffer || count == 0) return 0;
  if (h->adapter) {
    if (!h->adapter->FRead) return 0;
    const int64_t want = static_cast<int64_t>(std::min<uint64_t>(count, INT64_MAX));
    const int64_t got = h->adapter->FRead(h->backend, buffer, want);
    // The adapter's count is bounded on both sides: a negative result becomes 0 and one above the
    // request is cut to it, so a caller can advance its buffer by the result.
    return got > 0 ? static_cast<size_t>(std::min(got, want)) : 0;
  }
  if (h->memory) return memory_read(h, buffer, count);
  return stdio_file_read(stdio(h), buffer, count);
}

uint32_t vfs_read_block(FileHandle* h, void* buffer, uint32_t count) {
  return static_cast<uint32_t>(vfs_read(h, buffer, count));
}

size_t vfs_write(FileHandle* h, const void* buffer, size_t count) {
  if (!h || !buffer || count == 0) return 0;
  if (h->adapter) {
    if (!h->adapter->FWrite) return 0;
    const int64_t want = static_cast<int64_t>(std::min<uint64_t>(count, INT64_MAX));
    const int64_t put = h->adapter->FWrite(h->backend, buffer, want);
    return put > 0 ? static_cast<size_t>(std::min(put, want)) : 0;
  }
  if (h->memory) return memory_write(h, buffer, count);
  return stdio_file_write(stdio(h), buffer, count);
}

uint32_t vfs_write_block(FileHandle* h, const void* buffer, uint32_t count) {
  return static_cast<uint32_t>(vfs_write(h, buffer, count));
}

int vfs_getc(FileHandle* h) {
  if (!h) return -1;
  if (h->adapter) {
    if (h->adapter->FGetC) return h->adapter->FGetC(h->backend);
    // Without FGetC a one-byte read stands in; the unsigned type keeps a 0xFF byte as 255, apart
    // from the -1 for the end.
    unsigned char b;
    return vfs_read(h, &b, 1) == 1 ? b : -1;
  }
  if (h->memory) {
    if (h->position >= h->memory->size) return -1;
    return h->memory->data[h->position++];
  }
  return stdio_file_getc(stdio(h));
}

int vfs_putc(FileHandle* h, int byte) {
  if (!h) return 0;
  if (h->adapter) return h->adapter->FPutC ? h->adapter->FPutC(h->backend, byte) : 0;
  if (h->memory) {
    // Only the low eight bits are written: 0x141 stores 0x41.
    const unsigned char b = static_cast<unsigned char>(byte);
    return memory_write(h, &b, 1) == 1 ? 1 : 0;
  }
  return stdio_file_putc(stdio(h), byte);
}

// The terminating zero is not written, and an empty text writes nothing.
void vfs_write_string(FileHandle* h, const char* text) {
  if (text) vfs_write(h, text, std::strlen(text));
}

int vfs_flush(FileHandle* h) {
  if (!h) return 0;
  if (h->adapter) return h->adapter->FFlush ? h->adapter->FFlush(h->backend) : 0;
  if (h->memory) return 1;
  return stdio_file_flush(stdio(h));
}

// A memory file is at its end as soon as the position reaches the size, without a read having to
// fail first. An adapter without FEof never reports the end, while a null handle counts as ended.
int vfs_eof(FileHandle* h) {
  if (!h) return 1;
  if (h->adapter) return h->adapter->FEof ? h->adapter->FEof(h->backend) : 0;
  if (h->memory) return h->position >= h->memory->size;
  return stdio_file_eof(stdio(h));
}

int64_t vfs_seek(FileHandle* h, int64_t offset, int mode) {
  if (!h || mode < VFS_SEEK_CURRENT || mode > VFS_SEEK_END) return -1;
  if (h->adapter) return adapter_seek(h, offset, mode);
  if (h->memory) return memory_seek(h, offset, mode);
  return stdio_file_seek(stdio(h), offset, mode);
}

int64_t vfs_size(FileHandle* h) {
  if (!h) return -1;
  if (h->adapter) {
    if (!h->adapter->FStat) return -1;
    ApiFileInfo rec;
    api_file_info_preset(&rec);
    // A query that fails leaves the size unknown: a copy or read must not
    // take it for an empty file.
    if (!h->adapter->FStat(h->backend, 0, &rec, nullptr)) return -1;
    return rec.size < 0 ? -1 : rec.size;
  }
  if (h->memory) return h->memory->size;
  return stdio_file_size(stdio(h));
}

int vfs_examine(FileHandle* h, FileInfo* info) {
  if (!h || !info) return 0;
  // Cleared first, so info holds zeros rather than old values when the adapter has no FStat.
  std::memset(info, 0, sizeof *info);
  if (h->adapter) {
    if (!h->adapter->FStat) return 0;
    ApiFileInfo rec;
    api_file_info_preset(&rec);
    const int result = h->adapter->FStat(h->backend, 0, &rec, nullptr);
    if (result) api_file_info_to_file_info(rec, info, rec.name);
    return result;
  }
  if (h->memory) {
    info->size = h->memory->size;
    info->flags = FILEATTR_USER_ALL;
    const DateFields start = vfs_startup_date();
    for (int slot = 0; slot < 3; ++slot) date_fields_to_filetime(&start, info->times, slot);
    info->path = h->memory->name;
    return 1;
  }
  return stdio_file_examine(stdio(h), info);
}

const char* vfs_adapter_name(FileHandle* h) { return h && h->adapter ? h->adapter->name : nullptr; }

uint32_t vfs_stream_flags(FileHandle* h) { return h ? h->stream_flags : 0; }

int vfs_is_noseek(FileHandle* h) { return h && (h->stream_flags & VFS_NOSEEK) ? 1 : 0; }

// ---- Byte order -------------------------------------------------------------------

namespace {
uint32_t byte_of(FileHandle* h) { return static_cast<uint32_t>(vfs_getc(h)) & 0xFF; }
}  // namespace

// Each byte is read in its own statement, because the order of calls within one expression is not
// fixed and the bytes must be taken in file order. The bytes 12 34 56 78 (hex) give 0x12345678.
uint32_t vfs_read_u32_be(FileHandle* h) {
  uint32_t v = byte_of(h) << 24;
  v |= byte_of(h) << 16;
  v |= byte_of(h) << 8;
  return v | byte_of(h);
}

uint32_t vfs_read_u32_le(FileHandle* h) {
  uint32_t v = byte_of(h);
  v |= byte_of(h) << 8;
  v |= byte_of(h) << 16;
  return v | byte_of(h) << 24;
}

uint16_t vfs_read_u16_be(FileHandle* h) {
  uint32_t v = byte_of(h) << 8;
  return static_cast<uint16_t>(v | byte_of(h));
}

uint16_t vfs_read_u16_le(FileHandle* h) {
  uint32_t v = byte_of(h);
  return static_cast<uint16_t>(v | byte_of(h) << 8);
}

// The shift counts down from 24 so that the highest byte leaves first: 0x12345678 is written as 12
// 34 56 78 (hex).
void vfs_write_u32_be(FileHandle* h, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) vfs_putc(h, static_cast<int>((v >> shift) & 0xFF));
}

void vfs_write_u32_le(FileHandle* h, uint32_t v) {
  for (int shift = 0; shift <= 24; shift += 8) vfs_putc(h, static_cast<int>((v >> shift) & 0xFF));
}

void vfs_write_u16_be(FileHandle* h, uint16_t v) {
  vfs_putc(h, (v >> 8) & 0xFF);
  vfs_putc(h, v & 0xFF);
}

void vfs_write_u16_le(FileHandle* h, uint16_t v) {
  vfs_putc(h, v & 0xFF);
  vfs_putc(h, (v >> 8) & 0xFF);
}
