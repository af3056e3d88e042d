// Whole-file operations: copying a file and reading a file into memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct FileHandle;

// Copies source (opened with adapters and the LoaderList, or the open handle
// given, which is rewound and stays open) to destination in 16 KiB blocks.
// ERR_MEM, ERR_READFILE or ERR_WRITEFILE (the name as message argument),
// ERR_READ, ERR_WRITE. A source of unknown size is copied up to its end.
ErrorCode vfs_copy_file(const char* source, const char* loaders, const char* destination,
                        FileHandle* open_source);

// Reads the whole file (the handle given, rewound and left open, or name
// opened with the LoaderList, through the adapters when ask_adapters) into a
// new mem_alloc block followed by extra uncleared bytes; *count receives the
// content's length. An empty file succeeds with a block and 0 bytes.
ErrorCode vfs_read_all(const char* name, const char* loaders, FileHandle* open_handle,
                       uint8_t** buffer, size_t* count, int ask_adapters, size_t extra);
