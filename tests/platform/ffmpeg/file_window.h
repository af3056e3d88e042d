// The file as the file layer would hand it over to the platform's
// decoders: a window [offset, offset + size) of a file on disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/native_sound.h"

namespace pm_test {

struct FileWindow {
  FILE* file = nullptr;
  int64_t offset = 0, size = 0, position = 0;

  FileWindow() = default;
  // The whole file (size < 0) or a window of it.
  explicit FileWindow(const std::string& path, int64_t at = 0, int64_t bytes = -1)
  {
    file = fopen(path.c_str(), "rb");
    offset = at;
    if (file && bytes < 0) {
      fseeko(file, 0, SEEK_END);
      bytes = ftello(file) - at;
    }
    size = bytes;
  }
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;
  ~FileWindow()
  {
    if (file) fclose(file);
  }
  static int read(void* user, uint8_t* buffer, int n)
  {
    auto* w = static_cast<FileWindow*>(user);
    int64_t left = w->size - w->position;
    if (left <= 0) return 0;
    if (n > left) n = static_cast<int>(left);
    if (fseeko(w->file, w->offset + w->position, SEEK_SET) != 0) return -1;
    size_t got = fread(buffer, 1, static_cast<size_t>(n), w->file);
    w->position += static_cast<int64_t>(got);
    return static_cast<int>(got);
  }
  static int64_t seek(void* user, int64_t offset, int whence)
  {
    auto* w = static_cast<FileWindow*>(user);
    int64_t base = whence == 0 ? 0 : whence == 1 ? w->position : w->size;
    if (base + offset < 0) return -1;
    return w->position = base + offset;
  }
  static int64_t size_of(void* user) { return static_cast<FileWindow*>(user)->size; }
  NativeSoundIo io() { return {this, read, seek, size_of}; }
};

}  // namespace pm_test
