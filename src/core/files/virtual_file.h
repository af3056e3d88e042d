// In-memory files: the virtual-file list (records named by ":::chunkS"
// names) and the live memory buffers that ":::memory" names stand for.
#pragma once

#include <cstddef>
#include <cstdint>

struct VirtualFile {
  VirtualFile* next;   // next record of the virtual-file list
  int32_t writable;    // non-zero: the data is a private, growable copy
  int32_t string_ref;  // RegistryRef of the script string holding the data, -1 otherwise
  int32_t own_ref;     // RegistryRef of the record: the number of its ":::chunkS" name
  uint8_t* data;
  int64_t capacity;    // allocated bytes of a writable record
  int64_t size;        // bytes of content
  char* name;          // stored inline after the record
  // Lifetime: a record stays alive while a handle is open on it, even after
  // it was undefined; on_free (may be NULL) then runs just before the memory
  // goes, to release what the definer holds (the string reference).
  int32_t open_count;
  int32_t defined;     // on the virtual-file list
  void (*on_free)(VirtualFile* record);
  void* owner;         // for on_free
};

// A new record (not yet on the list). Writable: the data is copied into a
// private buffer of its length (65536 bytes when empty). Otherwise the data is
// used in place and must outlive the record. NULL when out of memory.
VirtualFile* virtual_file_new(const char* name, const void* data, int64_t size, int writable);
// Appends the record to the virtual-file list (own_ref set by the caller).
void virtual_file_add(VirtualFile* record);
// True when p is a record of the virtual-file list.
int is_virtual_file(const void* p);
// The record on the list whose own_ref is ref, else NULL.
VirtualFile* virtual_file_find(int32_t ref);
// Takes the record off the list; it is freed now, or when the last handle
// open on it closes. Records that are not on the list are ignored.
void virtual_file_undefine(VirtualFile* record);
// Undefines every record (library close).
void virtual_files_undefine_all();

// Resolution of ":::chunkS" references. The default looks the number up
// among the own_ref of the listed records; the machine interface may install
// one that reads its registry. Whatever it returns must be a listed record.
using VirtualFileResolver = VirtualFile* (*)(int32_t reference);
void vfs_set_virtual_file_resolver(VirtualFileResolver resolver);
// The listed record that reference names (NULL when none), with one handle
// reference taken; give it back with virtual_file_release.
VirtualFile* virtual_file_acquire(int32_t reference);
void virtual_file_acquire_record(VirtualFile* record);
void virtual_file_release(VirtualFile* record);

// A buffer opened as a read-only memory file. vfs_memory_file_spec registers
// it among the live memory files and writes its name (":::memory:" and a
// number) into the record; that name, copied anywhere, opens the buffer until
// vfs_memory_file_spec_release. The data is not copied: it must outlive every
// handle opened on it. A ":::memory" name that is not live fails to open.
struct MemoryFileSpec {
  char name[40];
  const void* data;
  uint64_t size;
};
int vfs_memory_file_spec(MemoryFileSpec* spec, const void* data, uint64_t size);
void vfs_memory_file_spec_release(MemoryFileSpec* spec);
// Looks a ":::memory" name up among the live memory files.
int memory_file_lookup(const char* name, const void** data, uint64_t* size);

// A private record over a buffer (the record behind a ":::memory" open):
// named "Unnamed", read only, on no list; freed with virtual_file_free_private.
VirtualFile* virtual_file_private(const void* data, int64_t size);
void virtual_file_free_private(VirtualFile* record);
