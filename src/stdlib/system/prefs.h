// Preferences: one table per applet kept between runs in the user's
// preferences folder, in a file named after the applet's identifier that
// holds "PRFS" and the serialised table.
#pragma once

#include <cstddef>
#include <string>

#include "base/error_codes.h"

struct FileHandle;
struct VmState;

// Reads the applet's preferences: into the table on the top when merge is
// set, else into a new table that is pushed (an empty one when there is no
// file). A missing or unreadable file loads nothing and is no error.
// ERR_WRONGUSAGE without a usable identifier, ERR_READ, ERR_FILEFORMAT and
// the table reader's errors.
ErrorCode prefs_load(VmState* s, int merge);
// Writes the table at index, replacing the file only once the new one is
// complete. ERR_WRONGUSAGE, ERR_WRITEFILE (path stored), ERR_WRITE and the
// table writer's errors.
ErrorCode prefs_save(VmState* s, int index);
// Reads a preferences file's contents (the magic, then the pairs) into the
// table on the top. ERR_READ, ERR_FILEFORMAT, the table reader's errors.
ErrorCode prefs_read(VmState* s, FileHandle* file);
// The file of the running applet's preferences ("" with ERR_WRONGUSAGE
// without a usable identifier); the folder is created.
ErrorCode prefs_file_path(VmState* s, std::string* path);
