// Opening the files a font is read from. A LinkedFile name names a window
// of its container; outside data chose that window, so it must lie inside
// the container before anything is read or allocated by its size.
#pragma once

#include <cstddef>
#include <cstdint>

struct FileHandle;
struct LinkedFileNameParts;

// 1 when the plain-form window lies inside its container file (the virtual
// form's record knows its own size: always 1).
int linked_window_inside(const LinkedFileNameParts& parts);
// Opens a font file for reading: a plain path, or a LinkedFile name whose
// window lies inside its container. None on failure.
FileHandle* font_file_open(const char* name);

// A font name that is a file name on this system: a folder or volume part
// ('/', '\' or ':').
bool font_name_has_path(const char* name);
// True when the name ends in ".font", in any case.
bool font_name_has_extension(const char* name);
