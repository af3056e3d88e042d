// The built-in faces are the files in vera/, assembled into read-only data
// as they are (PM_VERA_DIR names the folder; the build makes this file
// depend on the three files).
#include "text/fonts/builtin_faces.h"

#ifndef PM_VERA_DIR
#error "PM_VERA_DIR must name the folder of the built-in faces"
#endif

// The code symbol_end follows the file's bytes directly, so the two labels bound the data and no
// length has to be kept. The final .previous puts the assembler back in the section it was in. C
// linkage keeps the declared names equal to the labels, and the semicolon comes from the place of
// use.
#define PM_EMBED(symbol, file)                                        \
  asm(".section .rodata\n"                                            \
      ".balign 16\n"                                                  \
      ".globl " #symbol "\n"                                          \
      ".type " #symbol ", @object\n" #symbol ":\n"                    \
      ".incbin \"" PM_VERA_DIR "/" file "\"\n"                        \
      ".globl " #symbol "_end\n" #symbol "_end:\n"                    \
      ".previous\n");                                                 \
  extern "C" const uint8_t symbol[];                                  \
  extern "C" const uint8_t symbol##_end[]

PM_EMBED(pm_face_vera_sans, "Vera.ttf");
PM_EMBED(pm_face_vera_sans_mono, "VeraMono.ttf");
PM_EMBED(pm_face_vera_serif, "VeraSe.ttf");

namespace {

size_t span(const uint8_t* start, const uint8_t* end) { return static_cast<size_t>(end - start); }

// The order must follow the BUILTIN_FACE_ numbers, because builtin_face uses them as plain
// indexes: entry 1 has to be the Sans Mono face.
const BuiltinFace kFaces[BUILTIN_FACE_COUNT] = {
    {"Bitstream Vera Sans", pm_face_vera_sans, span(pm_face_vera_sans, pm_face_vera_sans_end)},
    {"Bitstream Vera Sans Mono", pm_face_vera_sans_mono, span(pm_face_vera_sans_mono, pm_face_vera_sans_mono_end)},
    {"Bitstream Vera Serif", pm_face_vera_serif, span(pm_face_vera_serif, pm_face_vera_serif_end)},
};

}  // namespace

const BuiltinFace* builtin_face(int index)
{
  // With three faces, 0 to 2 give an entry, while -1 and 3 give null.
  return index >= 0 && index < BUILTIN_FACE_COUNT ? &kFaces[index] : nullptr;
}
