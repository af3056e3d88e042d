// FileHandle: one handle over adapter files, linked-file windows, memory
// files and plain files of the system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/files/file_types.h"

struct VfsAdapter;
struct VirtualFile;

struct FileHandle {
  VfsAdapter* adapter;    // the file adapter that opened the file, or none
  void* backend;          // the adapter's handle, or the StdioFile
  uint32_t open_flags;    // vfs_open's flags; for adapter files the mode code | 0x10
  uint32_t stream_flags;  // written by the adapter: VFS_STREAMING, VFS_NOSEEK
  VirtualFile* memory;    // memory and virtual files
  int64_t position;       // inside the memory record
  uint32_t owns_record;   // 1: the record was made by this open (":::memory")
};

// Opens name (a path, "PROGDIR:" name, linked name or live ":::memory" name)
// with the VFS_* flags; loaders is the LoaderList or NULL. None on failure,
// without a message: the caller chooses the error.
FileHandle* vfs_open(const char* name, uint32_t flags, const char* loaders);
// Frees the handle; the adapter's FClose result, 1 for memory files, the
// backend's result (non-zero when the file closed cleanly).
int vfs_close(FileHandle* handle);

size_t vfs_read(FileHandle* handle, void* buffer, size_t count);
uint32_t vfs_read_block(FileHandle* handle, void* buffer, uint32_t count);
size_t vfs_write(FileHandle* handle, const void* buffer, size_t count);
uint32_t vfs_write_block(FileHandle* handle, const void* buffer, uint32_t count);
int vfs_getc(FileHandle* handle);             // 0-255, -1 at the end
int vfs_putc(FileHandle* handle, int byte);   // 1 on success
void vfs_write_string(FileHandle* handle, const char* text);
int vfs_flush(FileHandle* handle);
int vfs_eof(FileHandle* handle);
// The position before the seek, -1 on failure. Memory files hold the target
// within 0 and their size.
int64_t vfs_seek(FileHandle* handle, int64_t offset, int mode);
// The size in bytes, -1 when unknown (an adapter's stream, or a size query
// that failed).
int64_t vfs_size(FileHandle* handle);
// Non-zero on success.
int vfs_examine(FileHandle* handle, FileInfo* info);
const char* vfs_adapter_name(FileHandle* handle);
uint32_t vfs_stream_flags(FileHandle* handle);
int vfs_is_noseek(FileHandle* handle);

// Byte-order helpers built from single bytes. They do not test for the end:
// a byte read past it counts as 0xFF, so callers test vfs_eof themselves.
uint32_t vfs_read_u32_be(FileHandle* handle);
uint32_t vfs_read_u32_le(FileHandle* handle);
uint16_t vfs_read_u16_be(FileHandle* handle);
uint16_t vfs_read_u16_le(FileHandle* handle);
void vfs_write_u32_be(FileHandle* handle, uint32_t value);
void vfs_write_u32_le(FileHandle* handle, uint32_t value);
void vfs_write_u16_be(FileHandle* handle, uint16_t value);
void vfs_write_u16_le(FileHandle* handle, uint16_t value);
