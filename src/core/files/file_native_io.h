// An open file as the platform's decoders read it (NativeSoundIo): linked
// files and files of file adapters are decoded in place, without a copy.
#pragma once

#include "platform/native_sound.h"

struct FileHandle;

// Callbacks over the handle, which must outlive them.
NativeSoundIo vfs_native_io(FileHandle* handle);
