// The fuzz input as a file the platform's decoders read (NativeSoundIo).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/native_sound.h"

namespace fuzz {

// Borrows the bytes, which must outlive it; after a seek, position may lie past size.
struct MemoryFile {
  const uint8_t* data;
  int64_t size, position;

  static int read(void* user, uint8_t* buffer, int n)
  {
    auto* m = static_cast<MemoryFile*>(user);
    int64_t left = m->size - m->position;
    if (left <= 0) return 0;
    if (n > left) n = static_cast<int>(left);
    std::memcpy(buffer, m->data + m->position, static_cast<size_t>(n));
    m->position += n;
    return n;
  }
  static int64_t seek(void* user, int64_t offset, int whence)
  {
    auto* m = static_cast<MemoryFile*>(user);
    int64_t base = whence == 0 ? 0 : whence == 1 ? m->position : m->size;
    // A refused seek leaves position as it was. With size 100, whence 2 and offset -10 give 90.
    if (base + offset < 0) return -1;
    return m->position = base + offset;
  }
  static int64_t size_of(void* user) { return static_cast<MemoryFile*>(user)->size; }
  // The callbacks get this object's address, so it must stay in place while the result is in use.
  NativeSoundIo io() { return {this, read, seek, size_of}; }
};

}  // namespace fuzz
