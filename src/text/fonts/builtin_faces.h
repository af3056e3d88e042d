// The three faces the player carries in its own data (Bitstream Vera 1.10,
// style "Roman"): opened by name from memory, and handed to plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>

struct BuiltinFace {
  const char* family;
  const uint8_t* data;
  size_t size;
};

enum : int { BUILTIN_FACE_SANS = 0, BUILTIN_FACE_SANS_MONO = 1, BUILTIN_FACE_SERIF = 2, BUILTIN_FACE_COUNT = 3 };

// Sans (65,932 bytes), Sans Mono (49,224) and Serif (60,280), by the
// numbers above; none for another number.
const BuiltinFace* builtin_face(int index);
