// File-system services of the operating system: the plain-file backend of
// the file layer (StdioFile), the directory scanner (NativeDir), the single
// file operations and the native form of names.
//
// Names arrive in the current TextMode. A '\' is taken as a separator like
// '/', so that applets written on other systems find their files; a volume
// part such as "C:" has no meaning here and stays part of the name.
// "PROGDIR:" at the start of a name stands for the folder of the executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error_codes.h"

// ---- Records shared with the file layer ------------------------------------

// A calendar date: second, minute, hour, day 1-31, month 0-11, full year.
struct DateFields {
  int32_t second;
  int32_t minute;
  int32_t hour;
  int32_t day;
  int32_t month;
  int32_t year;
};

// A point in local time: 100-nanosecond ticks since 1 January 1601 00:00 of
// the local calendar (no time-zone shift is ever applied to a FileTime).
struct FileTime {
  int64_t ticks;
};

// Slots of the three times of a FileInfo.
enum : int { FILETIME_CREATION = 0, FILETIME_ACCESS = 1, FILETIME_WRITE = 2 };

// Protection and attribute bits as scripts number them.
enum : uint32_t {
  FILEATTR_ARCHIVE = 0x20,
  FILEATTR_HIDDEN = 0x80,
  FILEATTR_SYSTEM = 0x100,
  FILEATTR_READONLY = 0x8000,
  FILEATTR_NORMAL = 0x10000,
  // READ, WRITE, DELETE and EXECUTE for the user: what linked, memory and
  // adapter objects report.
  FILEATTR_USER_ALL = 15,
};

// What the examine operations report of a file or directory.
struct FileInfo {
  uint32_t is_directory;  // 1 directory, 0 file
  int64_t size;
  uint32_t flags;         // FILEATTR_* bits
  char comment[256];
  FileTime times[3];      // creation, last access, last write (local time)
  uint32_t pass32;        // copied unchanged from an adapter's record
  uint64_t pass64;
  const char* path;       // valid while the object it came from is open
};

// ---- Plain-file backend -------------------------------------------------------

struct StdioFile;

// Open flags the backend reads (the file layer's numbering).
enum : uint32_t {
  STDIO_WRITE = 2,       // "wb": create or truncate
  STDIO_UPDATE = 4,      // "r+b": read and write, created when missing
  STDIO_NAME_UTF8 = 0x20 // the name is UTF-8 whatever the TextMode
};

// Opens a plain file; none for a missing file, a directory, or a name that
// begins ":::" (linked and memory names are resolved by the file layer).
StdioFile* stdio_file_open(const char* name, uint32_t flags);
// Opens the window [offset, offset + size) of container as a read-only file;
// name is stored as the file's name. An empty container gives a file that
// reads nothing. Write and update opens of windows are refused (none).
StdioFile* stdio_file_open_window(const char* name, const char* container, uint64_t offset,
                                  uint64_t size, uint32_t flags);
// Non-zero when the stream closed cleanly; the record is freed in any case.
int stdio_file_close(StdioFile* file);
// Positions relative to the window start; mode 0 current, 1 beginning, 2 end.
// Returns the position before the seek. The target is held at or above 0, and
// at or below the size for windows and for files open to write or update.
int64_t stdio_file_seek(StdioFile* file, int64_t offset, int mode);
uint32_t stdio_file_read_block(StdioFile* file, void* buffer, uint32_t count);
size_t stdio_file_read(StdioFile* file, void* buffer, size_t count);
int stdio_file_getc(StdioFile* file);  // byte, -1 at the end
uint32_t stdio_file_write_block(StdioFile* file, const void* data, uint32_t count);
size_t stdio_file_write(StdioFile* file, const void* data, size_t count);
int stdio_file_putc(StdioFile* file, int byte);  // 1 when written
int stdio_file_flush(StdioFile* file);           // 1
int stdio_file_eof(StdioFile* file);             // position >= size
int64_t stdio_file_size(StdioFile* file);
int64_t stdio_file_tell(StdioFile* file);
// The stored name (absolute path, or the linked name), and the window size of
// a window (-1 for a plain file). Returns non-zero while a stream is open.
int stdio_file_handle(StdioFile* file, const char** name, int64_t* linked_size);
// Fills info from the open file; 0 when the system gives no information.
int stdio_file_examine(StdioFile* file, FileInfo* info);

// ---- Directory scanner --------------------------------------------------------

struct NativeDir;

// Only lock mode 1 (shared read) is served; any other prints
// "PMOS_LOCK_WRITE unsupported.\n" and gives none. An empty path is the
// current directory. A file opens too (for its information).
NativeDir* native_dir_open(const char* path, int lock_mode);
// 0 and *value = 1 for a directory; a file stores its path as the message
// argument and gives ERR_NOTADIR.
ErrorCode native_dir_begin(NativeDir* dir, int* value);
// 1 with the next entry other than "." and ".." (name in the current
// TextMode, at most 256 bytes, valid until the next call), 0 at the end.
// Entries come in byte order of their names. Every output may be NULL.
int native_dir_next(NativeDir* dir, const char** name, int* is_directory, FileInfo* info);
// The information of the opened object itself; path points at its path.
void native_dir_examine(NativeDir* dir, FileInfo* info);
// The opened object's path whole; the buffer form is 0 when it does not
// fit (a cut one names something else).
int native_dir_name(NativeDir* dir, std::string* out);  // 1
int native_dir_name(NativeDir* dir, char* buffer, size_t size);
void native_dir_close(NativeDir* dir);

inline ErrorCode native_dir_check(NativeDir* dir, int* value) { return native_dir_begin(dir, value); }
inline int fill_dir_entry(NativeDir* dir, FileInfo* info) {
  native_dir_examine(dir, info);
  return 0;
}

// ---- Single operations ---------------------------------------------------------

// Makes path the current directory; the previous one as a new string
// (mem_alloc, freed by the caller), NULL when the change failed.
char* change_current_dir(const char* path);
// The current directory in the current TextMode; 1 when it fitted.
int current_dir(char* buffer, size_t size);
// 1 when path names something that can be read only once, front to back: a
// pipe, a socket, a terminal or another device (as /dev/stdin can be).
int path_is_stream(const char* path);
// Removes an empty directory or deletes anything else; non-zero on success.
int remove_path(const char* path);
// Deletes path only when it is a regular file (a writer's partial output; a
// device or pipe it wrote to stays); non-zero on success.
int remove_regular_file(const char* path);
// The absolute, lexically normalised form of path, in the current TextMode.
// 1 when it fitted.
int absolute_path(const char* path, char* buffer, size_t size);
std::string absolute_path_of(const char* path);  // whole
// The same with the encoding chosen by force_utf8 (UTF-8 when set or while
// TextMode is UTF-8) and without turning '\' into '/'.
int absolute_path_in(const char* path, char* buffer, size_t size, int force_utf8);
// The file system has no volume labels: an empty text. Returns 0.
int volume_name(const char* root, char* buffer, size_t size);
// Free and used bytes of the file system holding path; 0, or -1 on failure.
int volume_space(const char* path, uint64_t* free_bytes, uint64_t* used_bytes);
// 0, ERR_CREATEDIR (path as message argument) or ERR_TEXTCONVERT.
ErrorCode make_directory(const char* path);
// Creation cannot be set here; last access and last write are. Non-zero on success.
int set_file_times(const char* path, const FileTime times[3]);
// FILEATTR_READONLY clears the write bits, its absence restores the owner's;
// FILEATTR_NORMAL clears read-only. Other bits have no meaning here.
int set_file_attributes(const char* path, uint32_t flags);
int rename_path(const char* old_path, const char* new_path);  // non-zero on success
// Writing a file whole before it replaces another: a new empty file beside
// target (same folder, a hidden name with a unique tail), 1 with its name in
// buffer. 0 when target exists but is no regular file of its own (a link, a
// device, a pipe), or the folder takes no new file: the caller then writes
// target itself.
int make_file_beside(const char* target, char* buffer, size_t size);
// Moves written over target, giving it target's permission bits (or a new
// file's when there was none); non-zero on success.
int replace_with_file(const char* written, const char* target);
// ERR_WRONGUSAGE when both lie on different file systems (nothing touched),
// ERR_MOVEFILE when the move fails, 0 after the move.
ErrorCode move_path(const char* old_path, const char* new_path);
inline ErrorCode move_same_volume(const char* a, const char* b) { return move_path(a, b); }
// 1 for "/" (the root of the one tree), else 0.
int path_is_root(const char* path);
inline int path_is_volume_root(const char* path) { return path_is_root(path); }

// Conversions between the FileTime with that slot and calendar fields, taken
// as they stand; 0 (slot unchanged) when the fields are no valid date.
int filetime_to_date_fields(const FileTime times[3], DateFields* fields, int slot);
int date_fields_to_filetime(const DateFields* fields, FileTime times[3], int slot);
// The current local time, to the second.
void local_time_now(DateFields* fields);

// ---- Names ------------------------------------------------------------------------

// The native form of a name: a linked name (":::") is copied unchanged;
// otherwise copied, or with convert set while TextMode is ISO-8859-1 turned
// into UTF-8, with every '\' made '/'. Returns buffer; an empty text when the
// name does not fit.
char* native_path(const char* name, char* buffer, size_t size, int convert);
// The full path of the running executable (/proc/self/exe), in UTF-8 when
// force_utf8 is set or TextMode is UTF-8, else ISO-8859-1. 1 when it fitted.
int executable_path(char* buffer, size_t size, int force_utf8);
// The folder of the running executable, without a trailing separator.
int program_dir(char* buffer, size_t size, int force_utf8);
// The player's temporary folder (platform/temp.h) in the current TextMode.
int temp_dir(char* buffer, size_t size);
// A new unique file "pantomime" + six characters + suffix (may be NULL) in
// the temporary folder, created empty with owner-only permissions at once.
// 1 with its path in buffer, 0 on failure.
int make_temp_file_name(char* buffer, size_t size, const char* suffix = nullptr);
