// BuiltinFontsApiTable: the three faces the player carries, as data.
#include "plugins/api/api_tables.h"
#include "text/fonts/builtin_faces.h"

const BuiltinFontsApiTable* builtin_fonts_api_table()
{
  static const BuiltinFontsApiTable table = [] {
    BuiltinFontsApiTable t{};
    for (int i = 0; i < BUILTIN_FACE_COUNT; i++) {
      const BuiltinFace* f = builtin_face(i);
      t.faces[i] = f ? f->data : nullptr;
      t.sizes[i] = f ? static_cast<uint32_t>(f->size) : 0;
    }
    return t;
  }();
  return &table;
}
