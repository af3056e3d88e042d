// File-system services the directory engines need beyond the single file
// operations: symbolic links, mount points and volume labels. Names are in
// the current TextMode, as for platform/fs.h.
#pragma once

#include <cstddef>

// 1 when path itself is a symbolic link (not followed).
int path_is_symlink(const char* path);
// Makes destination a symbolic link with the same target as the link source.
// Non-zero on success.
int symlink_copy(const char* source, const char* destination);
// 1 for "/" and for every mount point.
int path_is_mount_point(const char* path);
// The label of the file system that holds path (as /dev/disk/by-label names
// it), or an empty text. 0, or -1 when the path does not exist.
int volume_label(const char* path, char* buffer, size_t size);
// Gives the file mode 0700 (an extracted program its owner runs). Non-zero
// on success.
int make_owner_executable(const char* path);
