// Shared objects loaded at run time (plug-ins): the checks that keep a wrong
// file from running any code in the player, and loading, symbol lookup and
// unloading. Loading runs the object's constructors, so a caller checks the
// file first. Paths are native (UTF-8) and absolute.
#pragma once

#include <cstddef>
#include <cstdint>

// Limits of a loadable path: the whole path and its file part, in bytes.
constexpr size_t DYNLIB_PATH_MAX = 1023;
constexpr size_t DYNLIB_NAME_MAX = 255;
// The bytes of a file's head that dynlib_check_header reads.
constexpr size_t DYNLIB_HEADER_SIZE = 64;

// 1 when the first bytes of a file (size of them, at most 64 read) are the
// ELF header of a 64-bit little-endian shared object for the machine this
// player was built for; else 0 with the reason in cause ("a Windows
// library", "built for aarch64", ...).
int dynlib_check_header(const uint8_t* bytes, size_t size, char* cause, size_t cause_size);

// 1 when path may be loaded: absolute and within the limits, a regular file
// (a pipe, device or folder is refused without being opened for reading),
// neither it nor its folder writable by others (a file in a sticky folder
// must belong to the user or root), and an ELF header that
// dynlib_check_header accepts. Links are followed and the real file is
// judged. Else 0 with the reason in cause.
int dynlib_check_file(const char* path, char* cause, size_t cause_size);

// 1 when path names a regular file the user may read (never opened, so a
// pipe never blocks).
int dynlib_readable_file(const char* path);

// Loads the object with every symbol bound now (an unresolved one fails the
// load) and its symbols kept local. NULL on failure, with the system's
// message in error.
void* dynlib_open(const char* path, char* error, size_t error_size);
// The address of an exported symbol; NULL when there is none.
void* dynlib_symbol(void* library, const char* name);
void dynlib_close(void* library);

// The canonical absolute path of an existing file (links resolved); 1 when
// it fitted.
int dynlib_real_path(const char* path, char* buffer, size_t size);
