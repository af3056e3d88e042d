// The built-in anim readers as the front end (anim_reader.h) drives them:
// one table of operations per kind, each in its own source file. A reader
// takes the file over, so it closes it when its open fails.
#pragma once

#include <cstdint>

struct FileHandle;

struct AnimReaderOps {
  // The reader's state with the frame size and count, or NULL.
  void* (*open)(FileHandle* file, int deinterlace, int load_transparency, int* width, int* height, int* frames);
  // New mem_alloc pixels of frame index (0-based, inside the count) or NULL;
  // *transparency is 0 on entry.
  uint32_t* (*load_frame)(void* state, int index, int load_alpha, int* transparency);
  // Milliseconds.
  int32_t (*frame_delay)(void* state, int index);
  void (*close)(void* state);
};

extern const AnimReaderOps kIffAnimReader;  // kind 1
extern const AnimReaderOps kGifAnimReader;  // kind 2
extern const AnimReaderOps kAviAnimReader;  // kind 3
