/*
 * Routes vector calls through the slot table of a VectorEngine record, so callers need not know
 * whether the inbuilt engine or a plug-in answers. The slots are untyped; one accessor turns them
 * back into typed functions and yields null when the engine must not or cannot be called. The
 * current engine and the plug-in lookup are shared by all callers. Vector fonts hang in a list on
 * their FontHandle, at most one per engine, and text records in a path hold those raw handles, so
 * a stream has to be rebound before a different engine reads it.
 */
#include "vector/vector_engine.h"

#include <cstdio>
#include <cstring>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/font_handle.h"
#include "text/fonts/truetype.h"
#include "vector/inbuilt/inbuilt_engine.h"
#include "vector/vector_path.h"

namespace {

template <class F>
void* slot(F* fn)
{
  return reinterpret_cast<void*>(fn);
}

VectorEngine g_inbuilt = {{slot(vec_inbuilt_get_extents), slot(vec_inbuilt_draw_path), slot(vec_inbuilt_translate_path),
                           slot(vec_inbuilt_current_point), slot(vec_inbuilt_create_font), slot(vec_inbuilt_free_font),
                           slot(vec_inbuilt_open_font), slot(vec_inbuilt_close_font)},
                          VECTORFLAG_MATRIX, VECTOR_CODE_NATIVE, nullptr, {}};
const VectorEngine* g_current = &g_inbuilt;
VectorEngineLookup g_lookup = nullptr;

// Nothing checks that F matches the slot: the caller must name the very type the slot was filled
// with. A null engine, a foreign one and an empty slot all come back as null.
template <class F>
F entry(const VectorEngine* e, VectorEngineSlot slot)
{
  if (!e || e->code_kind == VECTOR_CODE_FOREIGN) return nullptr;
  return reinterpret_cast<F>(e->slots[slot]);
}

}  // namespace

VectorEngine* vec_inbuilt_engine() { return &g_inbuilt; }
bool vec_engine_is_inbuilt(const VectorEngine* engine) { return engine == &g_inbuilt; }
const VectorEngine* vec_current_engine() { return g_current; }
// Null selects the inbuilt engine, so g_current is never null.
void vec_set_current_engine(const VectorEngine* engine) { g_current = engine ? engine : &g_inbuilt; }
void vec_set_engine_lookup(VectorEngineLookup lookup) { g_lookup = lookup; }

const VectorEngine* vec_engine_find(const char* name, char* compared, size_t compared_size)
{
  // Filled before any return, so the caller can report the name even when nothing is found.
  std::snprintf(compared, compared_size, "%s", name);
  if (text_compare_nocase(name, "default") == 0) return &g_inbuilt;
  const size_t n = std::strlen(name);
  // The n < 4 test comes first because name + n - 4 would otherwise point before the string. "foo"
  // becomes "foo.pmp", while "foo.PMP" stays as it is. With a 256-byte buffer, 251 characters is
  // the longest name that still gets its extension.
  if (n < 4 || text_compare_nocase(name + n - 4, ".pmp") != 0) {
    // A name that would not fit with its extension matches no file either.
    if (n + 4 >= compared_size) return nullptr;
    std::snprintf(compared, compared_size, "%s.pmp", name);
  } else if (n >= compared_size) {
    return nullptr;
  }
  return g_lookup ? g_lookup(compared) : nullptr;
}

const char* vec_engine_name(const VectorEngine* engine)
{
  return !engine || vec_engine_is_inbuilt(engine) || !engine->name[0] ? "default" : engine->name;
}

void vec_engine_get_extents(const VectorEngine* e, PathExtentsRequest* request)
{
  if (auto fn = entry<VectorGetPathExtentsFunc>(e, VSLOT_GET_PATH_EXTENTS)) fn(request);
}

int vec_engine_draw_path(const VectorEngine* e, DrawPathRequest* request)
{
  auto fn = entry<VectorDrawPathFunc>(e, VSLOT_DRAW_PATH);
  return fn ? fn(request) : 0;
}

void vec_engine_translate_path(const VectorEngine* e, TranslatePathRequest* request)
{
  if (auto fn = entry<VectorTranslatePathFunc>(e, VSLOT_TRANSLATE_PATH)) fn(request);
}

void vec_engine_current_point(const VectorEngine* e, const void* stream, const PathStyleParams* style, double* x,
                              double* y)
{
  if (auto fn = entry<VectorGetCurrentPointFunc>(e, VSLOT_GET_CURRENT_POINT)) fn(stream, style, x, y);
}

ErrorCode font_vector_font_get(FontHandle* font, const VectorEngine* engine, void** out)
{
  for (VectorFontEntry* v = font->vector_fonts; v; v = v->next)
    if (v->engine == engine) {
      *out = v->font;
      return ERR_NONE;
    }
  // Allocated before the engine is asked, so a failed allocation cannot leave a made font that no
  // entry owns.
  auto* v = static_cast<VectorFontEntry*>(mem_alloc(sizeof(VectorFontEntry), 1));
  if (!v) return ERR_MEM;
  auto create = entry<VectorCreateVectorFontFunc>(engine, VSLOT_CREATE_VECTOR_FONT);
  void* made = create && font->kind == FONTKIND_TRUETYPE ? create(tt_font_face(font)) : nullptr;
  if (!made) {
    mem_free(v);
    return ERR_VFONT;
  }
  v->engine = const_cast<VectorEngine*>(engine);
  v->font = made;
  VectorFontEntry** tail = &font->vector_fonts;
  while (*tail) tail = &(*tail)->next;
  *tail = v;
  *out = made;
  return ERR_NONE;
}

void font_vector_font_free(void* engine, void* font)
{
  if (!font) return;
  if (auto fn = entry<VectorFreeVectorFontFunc>(static_cast<const VectorEngine*>(engine), VSLOT_FREE_VECTOR_FONT))
    fn(font);
}

ErrorCode vec_path_bind_fonts(uint8_t* stream, int32_t used, const VectorEngine* from, const VectorEngine* to)
{
  PathRecord r{};
  for (int32_t at = 0; (at = vec_record_read(stream, used, at, &r)) >= 0;) {
    if (r.opcode != PATHCMD_TEXT) continue;
    // This lookup runs even when from and to are equal, so a handle whose font is gone is still
    // reported.
    FontHandle* font = font_of_vector_font(from, r.args[0].p);
    if (!font) return ERR_VFONT;
    if (from == to) continue;
    void* bound = nullptr;
    if (ErrorCode code = font_vector_font_get(font, to, &bound)) return code;
    // Overwrites the handle in place; its size is the same, so the record offsets stay valid. The
    // copy goes by bytes because the handle need not be aligned within the stream.
    std::memcpy(stream + r.text_offset, &bound, sizeof bound);
  }
  return ERR_NONE;
}
