// Random-access reads of an open file of the file layer, and a ByteSource
// over one for the bounded readers of outside data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/applet/byte_reader.h"

struct FileHandle;

// Seeks to pos and reads until n bytes came or the file gives no more; the
// bytes read (0 when the seek fails).
size_t vfs_read_at(FileHandle* file, uint64_t pos, void* buffer, size_t n);

// Reads through vfs_read_at. The size is the file's; when the file layer
// knows none, unknown_size (0: nothing can be read, UINT64_MAX: reads end
// where the file does).
ByteSource file_byte_source(FileHandle* file, uint64_t unknown_size = 0);
