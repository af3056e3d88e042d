// DirHandle: a directory (or a file, for its information) opened through a
// directory adapter, known to a file adapter, a linked name, or the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/file_types.h"

struct VfsAdapter;
struct VirtualFile;
struct NativeDir;

struct DirHandle {
  VfsAdapter* dir_adapter;   // the directory adapter that opened it
  VfsAdapter* file_adapter;  // the path is a file known to this adapter
  void* native;              // the adapter's directory handle, or the NativeDir
  char name[1024];           // the path as given
  char entry_name[1024];     // the last name a directory adapter returned
  ApiFileInfo stat_info;     // what the file adapter's Stat filled
  VirtualFile* virtual_file; // the record of a ":::chunkS" name (kept alive)
  int linked;                // a linked name
  // Copies of the texts of stat_info, which the adapter need not keep.
  char stat_name[1024];
  char stat_comment[256];
};

// Flags: VFS_DIR_SHARED (the only mode the system scanner serves) and
// VFS_DIR_ADAPTERS. An empty name is the current directory. None on failure.
DirHandle* vfs_opendir(const char* name, uint32_t flags, const char* loaders);
// 0 when the handle is a directory that can be listed, else ERR_NOTADIR with
// the path as the message argument.
int vfs_dir_check(DirHandle* handle);
// Non-zero while an entry was returned; each output may be NULL. The name
// stays valid until the next call.
int vfs_dir_next(DirHandle* handle, const char** name, int* is_directory, FileInfo* info);
int vfs_dir_examine(DirHandle* handle, FileInfo* info);  // 0
// The directory's name whole: 1, or 0 when a linked name is malformed. The
// buffer form is 0 too when the name does not fit (a cut one names another).
int vfs_dir_name(DirHandle* handle, std::string* out);
int vfs_dir_name(DirHandle* handle, char* buffer, size_t size);
const char* vfs_dir_adapter_name(DirHandle* handle);
void vfs_closedir(DirHandle* handle);

// 1 when the path exists, with its information.
int vfs_examine_path(const char* path, PathInfo* info, int ask_adapters);
