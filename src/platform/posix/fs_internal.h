// Helpers shared by the POSIX file services: text conversion between the
// current TextMode and the system's UTF-8 names, stat records to FileInfo,
// and time conversions.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/fs.h"

namespace fs_posix {

// True while the script texts are ISO-8859-1 (the system's names are UTF-8).
bool latin1_mode();

// A script-side name in the system's encoding: Latin-1 names become UTF-8
// unless force_utf8; '\' becomes '/' when separators is set.
std::string to_system(const char* name, bool force_utf8, bool separators);
// A system name (UTF-8) in the current TextMode (Latin-1: characters above
// 255 become '?'), unless force_utf8.
std::string from_system(const std::string& name, bool force_utf8);

// Copies text into buffer (size bytes, terminated); false when it did not fit.
bool copy_out(const std::string& text, char* buffer, size_t size);

// The absolute, lexically normalised form of a system path.
std::string absolute_of(const std::string& path);

// A UTC time as a local FileTime.
FileTime filetime_from_timespec(const struct timespec& ts);
// A local FileTime as a UTC time; false when out of range.
bool timespec_from_filetime(FileTime ft, struct timespec* ts);

// Fills info (is-directory, size, flags, three times; comment emptied) from a
// stat record; name is the file name used for the hidden flag.
void fill_info_from_stat(const struct stat& st, const struct timespec* birth, const char* name,
                         FileInfo* info);
// stat of path, with the birth time when the system keeps one.
bool stat_path(const std::string& path, struct stat* st, struct timespec* birth, bool* has_birth);
bool stat_fd(int fd, struct stat* st, struct timespec* birth, bool* has_birth);

}  // namespace fs_posix
