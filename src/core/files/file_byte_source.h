// Random access to an open file for the bounded ByteReader: readers of
// outside data walk a file through it without loading it whole.
#pragma once

#include "core/applet/byte_reader.h"

struct FileHandle;

// A ByteSource over the handle (which must outlive it): each read seeks to
// its position first. The size is the file's, 0 when it is unknown.
ByteSource vfs_byte_source(FileHandle* handle);
