// File objects of the dos library and the byte-level reads and writes every
// command of the library shares (buffered or block-wise by the IO mode).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct FileHandle;
struct VmState;

enum : int { DOS_MODE_READWRITE = 1004, DOS_MODE_READ = 1005, DOS_MODE_WRITE = 1006 };
enum : int { DOS_ACCESS_READ = 1, DOS_ACCESS_WRITE = 2, DOS_ACCESS_READWRITE = 4 };
enum : int { DOS_IO_BUFFERED = 0, DOS_IO_UNBUFFERED = 1 };

struct DosFile {
  ObjectHeader header;  // OBJ_FILE
  int32_t mode;         // the MODE_* constant OpenFile got
  int32_t access;       // DOS_ACCESS_*
  FileHandle* file;
};

ObjectHeader** dos_file_list();
// 0, ERR_FINDARRAY for an automatic handle that is not found, or
// ERR_FINDFILE with the id stored for the message.
ErrorCode dos_file_find(ObjectRef ref, DosFile** out);
// Closes and frees one file object (unlinked from the list) or all of them.
void dos_file_free(VmState* s, DosFile* file);
void dos_files_free_all(VmState* s);

// The file object named by argument index, checked for reading (refuses a
// write-only object) or writing (refuses a read-only one). Raises nothing.
ErrorCode dos_file_arg(VmState* s, int index, DosFile** out);
ErrorCode dos_file_arg_read(VmState* s, int index, DosFile** out);
ErrorCode dos_file_arg_write(VmState* s, int index, DosFile** out);

// The name of the directory adapter a directory object lists through (NULL
// for the built-in listing): ERR_FINDARRAY or ERR_FINDDIR (the id stored).
ErrorCode dos_directory_adapter(ObjectRef ref, const char** adapter);

// Stores name for the message's "%s" and returns code.
ErrorCode dos_error_naming(const char* name, ErrorCode code);

// The IO mode of SetIOMode.
void dos_set_io_mode(int mode);
int dos_io_mode();
size_t dos_read(FileHandle* f, void* buffer, size_t count);
size_t dos_write(FileHandle* f, const void* data, size_t count);
int dos_getc(FileHandle* f);           // 0-255, -1 at the end or on failure
int dos_putc(FileHandle* f, int byte); // 1 when written

// Typed values: size 1, 2, 4 or 8 bytes, stored big-endian unless little or
// raw (memory order). From a file or a memory cursor (advanced; reads stop at
// end with ERR_READ). 0, ERR_READ or ERR_WRITE.
ErrorCode dos_read_endian_value(FileHandle* f, void* out, int raw, int size, int little);
ErrorCode dos_read_endian_value(const uint8_t** cursor, const uint8_t* end, void* out, int raw,
                                int size, int little);
ErrorCode dos_write_endian_value(FileHandle* f, const void* value, int raw, int size, int little);
ErrorCode dos_write_endian_value(uint8_t** cursor, const void* value, int raw, int size, int little);

