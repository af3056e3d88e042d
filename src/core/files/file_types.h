// Records of the file layer shared by its parts and its callers: open flags,
// the adapter-side file record, the path record, the fixed dates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fs.h"

struct VmState;

// Open flags of vfs_open.
enum : uint32_t {
  VFS_READ = 1,          // the default when neither 2 nor 4 is set
  VFS_WRITE = 2,         // create or truncate
  VFS_READWRITE = 4,     // open for update, created when missing
  VFS_ADAPTERS = 8,      // ask the file adapters first
  VFS_EMULATE_SEEK = 0x10,  // allow emulated seeking on a noseek adapter stream
  VFS_LATIN1_NAME = 0x20,   // hand adapters the name converted to ISO-8859-1
};

// Flags of vfs_opendir.
enum : uint32_t { VFS_DIR_SHARED = 1, VFS_DIR_ADAPTERS = 4 };

// Stream flags an adapter writes through open tag 1.
enum : uint32_t { VFS_STREAMING = 1, VFS_NOSEEK = 2 };

// Seek modes.
enum : int { VFS_SEEK_CURRENT = 0, VFS_SEEK_BEGINNING = 1, VFS_SEEK_END = 2 };

// Mode codes handed to an adapter's FOpen.
enum : int { VFS_MODE_WRITE = 1, VFS_MODE_READWRITE = 2, VFS_MODE_READ = 4 };

// Open tags: {tag, value} pairs ended by tag 0.
enum : uint32_t {
  VFS_TAG_END = 0,
  VFS_TAG_STREAMFLAGS = 1,  // address of the handle's stream-flags word (always first)
  VFS_TAG_CONTAINER = 2,    // linked files: container path
  VFS_TAG_OFFSET = 3,       // linked files: window offset in the container
  VFS_TAG_SIZE = 4,         // linked, memory and virtual files: size
  VFS_TAG_DATA = 5,         // memory and virtual files: data pointer
};
struct VfsOpenTag {
  uint32_t tag;
  uintptr_t value;
};

// The file record as adapters fill it (binary layout of the plug-in interface).
struct ApiFileInfo {
  int32_t kind;             // 1 = directory
  int64_t size;
  uint32_t flags;
  DateFields modification;  // at 20
  DateFields access;        // at 44
  DateFields creation;      // at 68
  const char* name;         // at 96
  const char* comment;      // at 104
  uint32_t pass32;          // at 112
  uint64_t pass64;          // at 120
};
static_assert(offsetof(ApiFileInfo, flags) == 16 && offsetof(ApiFileInfo, modification) == 20 &&
              offsetof(ApiFileInfo, access) == 44 && offsetof(ApiFileInfo, creation) == 68 &&
              offsetof(ApiFileInfo, name) == 96 && offsetof(ApiFileInfo, comment) == 104 &&
              offsetof(ApiFileInfo, pass32) == 112 && offsetof(ApiFileInfo, pass64) == 120,
              "ApiFileInfo layout");

// What vfs_examine_path reports.
struct PathInfo {
  int32_t kind;  // 1 directory
  int64_t size;
  uint32_t flags;
  DateFields modification;
  DateFields access;
  DateFields creation;
  char path[1024];
  char comment[80];
};
static_assert(offsetof(PathInfo, modification) == 20 && offsetof(PathInfo, access) == 44 &&
              offsetof(PathInfo, creation) == 68, "PathInfo layout");

// The date of linked files and directory-adapter entries: 4 Nov 2002 10:30:00.
inline constexpr DateFields kLinkedFileDate{0, 30, 10, 4, 10, 2002};

// The local date and time taken once at start-up (when the event queue is
// made): the date of memory files and the preset of every adapter record.
// Taken at the first use when nobody captured it before.
void vfs_capture_startup_date();
DateFields vfs_startup_date();
// The current local date and time, to the second.
void date_now_fields(DateFields* fields);
