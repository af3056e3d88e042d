// The clipboard as a table of functions the platform fills. The built-in
// table is a store inside the process that holds one text or one picture;
// the window system's clipboard takes its place once windows exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error_codes.h"

// The kinds of clipboard contents, as scripts number them.
enum : int { CLIP_EMPTY = 0, CLIP_TEXT = 1, CLIP_IMAGE = 2, CLIP_SOUND = 3, CLIP_UNKNOWN = 4 };

struct ClipboardContent {
  std::string text;              // CLIP_TEXT, in the current TextMode
  std::vector<uint32_t> pixels;  // CLIP_IMAGE: 0xAARRGGBB, rows top to bottom
  int width = 0, height = 0;
  int has_alpha = 0;
};

struct ClipboardOps {
  ErrorCode (*set)(int kind, const ClipboardContent& content);
  // *kind: CLIP_EMPTY, CLIP_TEXT, CLIP_IMAGE or CLIP_UNKNOWN.
  ErrorCode (*get)(ClipboardContent* out, int* kind);
  int (*peek)();  // the kind get would report
  ErrorCode (*clear)();
};

ClipboardOps& clipboard_ops();
// Back to the store inside the process, emptied.
void clipboard_ops_reset();
