// The font front end: name mapping, the cache, the uncached open through
// the engines, and the dispatch by kind.
#include "text/fonts/font_front_end.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/files/linked_names.h"
#include "platform/fonts/font_match.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/bitmap_font.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_files.h"
#include "text/fonts/font_paths.h"
#include "text/fonts/linked_font.h"
#include "text/fonts/native_font.h"
#include "text/fonts/truetype.h"
#include "text/text_style.h"

namespace {

// Owned by this front end and shared by all users. It is null until engines_start succeeds, and
// font_free compares against it to spare it.
FontHandle* g_builtin = nullptr;
bool g_freetype = false;
// While this is null, freeing a list releases its nodes but not the vector fonts they point to.
VectorFontFree g_vector_font_free = nullptr;

// The built-in names and what they stand for; the outline faces force engine 4.
struct NameMapping {
  const char* name;
  const char* becomes;
  // True also switches the request to FONTENGINE_INBUILT, whatever engine the caller asked for.
  bool outline;
};
constexpr NameMapping kMappings[] = {
    {":::default_bitmap", "topaz", false},
    {":::default_truetype", "Bitstream Vera Sans", true},
    {":::default_sans", "Bitstream Vera Sans", true},
    {":::default_serif", "Bitstream Vera Serif", true},
    {":::default_mono", "Bitstream Vera Sans Mono", true},
};

// The built-in font and the TrueType engine, started again after a failure.
ErrorCode engines_start()
{
  // Each engine is tested on its own: if only freetype_init failed, the next call keeps the
  // built-in font and tries FreeType again.
  if (!g_builtin) {
    if (ErrorCode code = bitmap_font_builtin(&g_builtin)) return code;
  }
  if (!g_freetype) {
    if (ErrorCode code = freetype_init()) return code;
    g_freetype = true;
  }
  return ERR_NONE;
}

// ERR_OPENFONT carries its whole message as the error's text.
ErrorCode open_failed(const char* name, int size)
{
  const char* format = message_text(MSG_OPEN_FONT_FAILED);
  char text[1024];
  // The number is handed over by address, hence &size. The fallback text serves when the message
  // table has no entry.
  error_format(text, sizeof text, format ? format : "Cannot open font %s with size %d!", name, &size);
  set_error_arg_string(text);
  return ERR_OPENFONT;
}

// The name messages and ATTRFONTNAME show: a linked font's own file name.
std::string shown_name(const char* name)
{
  if (!is_linked_file_name(name)) return name;
  return file_part(name);
}

// Engine 0: the built-in font, a ".font" file, then the system's fonts.
bool open_engine0(const char* name, int size, int usepoints, bool linked, const LinkedFontHeader& header,
                  FontHandle* font)
{
  const std::string shown = shown_name(name);
  // Bitmap files are skipped for sizes in points and for linked fonts marked native_only; those go
  // straight to the system's fonts.
  if (!usepoints && !header.native_only) {
    // A linked name already says where the data is, so it is loaded directly. Any other name is
    // first looked for in the font folders.
    if (linked || is_linked_file_name(name)) {
      if (bitmap_font_load(name, size, font, shown.c_str())) return true;
    } else {
      char path[1024];
      if (font_file_search(name, path, sizeof path) && bitmap_font_load(path, size, font, shown.c_str())) return true;
    }
  }
  return !header.bitmap_only && native_font_open(name, size, font);
}

ErrorCode lookup_or_open(const char* name, int size, int engine, int cache, int usepoints, int linked,
                         FontHandle** out)
{
  // The handle is shared and may still carry the scale of an earlier user, so a hit is reset to
  // 1.0 and a new request starts unscaled.
  if (FontCacheEntry* hit = font_cache_lookup(name, size, engine, cache, usepoints)) {
    font_set_scale(hit->font, 1.0, 1.0);
    *out = hit->font;
    return ERR_NONE;
  }
  FontHandle* font = nullptr;
  if (ErrorCode code = font_open(name, size, engine, cache, usepoints, linked, &font)) return code;
  // The built-in handle is shared beyond this request, so its fields are not rewritten.
  if (font != g_builtin) text_copy_bounded(font->requested_name, sizeof font->requested_name, name);
  if (ErrorCode code = font_cache_add(name, size, engine, cache, usepoints, font)) {
    // Without an entry nobody would own the new handle, so it is freed here; font_free ignores the
    // built-in one.
    font_free(font);
    return code;
  }
  *out = font;
  return ERR_NONE;
}

}  // namespace

ErrorCode font_open_cached(const char* name, int size, int engine, int cache, int usepoints, int linked,
                           FontHandle** out)
{
  *out = nullptr;
  // Cut to the handle's field a longer name would name another font.
  if (std::strlen(name) > FONT_NAME_MAX) return open_failed(name, size);
  // The mapped name is also the cache key, so ":::default_sans" and "Bitstream Vera Sans" on
  // engine 4 share one entry if size and options agree.
  std::string mapped = name;
  bool built_in = false;
  for (const NameMapping& m : kMappings) {
    if (std::strcmp(name, m.name) != 0) continue;
    // The bitmap default has no sizes in points, so usepoints is refused before anything is
    // opened.
    if (!m.outline && usepoints) return ERR_WRONGUSAGE;
    mapped = m.becomes;
    if (m.outline) engine = FONTENGINE_INBUILT;
    built_in = true;
  }
  // Mapped names must skip the path test: it looks at the original name, and the colons in
  // ":::default_sans" would make it count as a path.
  if (!built_in && !is_linked_file_name(name)) {
    if (engine != FONTENGINE_INBUILT && font_name_has_path(name)) return ERR_FONTPATH;
    // Five is the length of ".font": "topaz.font" becomes "topaz" and finds the same cache entry.
    if (font_name_has_extension(name)) mapped.resize(mapped.size() - 5);
  }
  ErrorCode code = lookup_or_open(mapped.c_str(), size, engine, cache, usepoints, linked, out);
  // A font opened by the retry is cached under engine 0. The next engine 4 request for it misses,
  // tries engine 4 again and only then reaches that entry. If both attempts fail, the caller gets
  // the second error.
  if (code && engine == FONTENGINE_INBUILT)
    code = lookup_or_open(mapped.c_str(), size, FONTENGINE_NATIVE, cache, usepoints, linked, out);
  return code;
}

ErrorCode font_open(const char* name, int size, int engine, int cache, int usepoints, int linked, FontHandle** out)
{
  *out = nullptr;
  if (ErrorCode code = engines_start()) return code;
  // Declared at function level because name may point into it until the end of the function,
  // including in the error message.
  char window[1024];
  LinkedFontHeader header{};
  if (linked && is_linked_file_name(name)) {
    if (ErrorCode code = linked_font_header(name, window, sizeof window, &header)) return code;
    name = window;
  }
  auto* font = static_cast<FontHandle*>(mem_alloc(sizeof(FontHandle), 1));
  if (!font) return ERR_MEM;
  // Matches the unscaled state, so that font_set_scale can tell a real change from a repeated
  // value.
  font->scale_x = font->scale_y = 1.0;
  font->usepoints = usepoints;
  // Stays false for an engine number that neither branch knows, which then ends as an ordinary
  // failed open.
  bool opened = false;
  if (engine == FONTENGINE_INBUILT) {
    opened = tt_font_open(name, size, cache, font) != 0;
  } else if (engine == FONTENGINE_NATIVE) {
    // Topaz at size 8 is the built-in font itself, so the new handle is dropped and the shared one
    // returned. Other sizes go through the normal search.
    if (text_compare_nocase(name, "topaz") == 0 && size == 8) {
      mem_free(font);
      *out = g_builtin;
      return ERR_NONE;
    }
    opened = open_engine0(name, size, usepoints, linked != 0, header, font);
  }
  if (!opened) {
    // Only the handle block is released, not font_free: a failed open has set no kind to dispatch
    // on, so the engine must have cleaned up its own data.
    mem_free(font);
    return open_failed(shown_name(name).c_str(), size);
  }
  *out = font;
  return ERR_NONE;
}

ErrorCode font_default(FontHandle** out)
{
  *out = nullptr;
  if (ErrorCode code = engines_start()) return code;
  *out = g_builtin;
  return ERR_NONE;
}

namespace {

// A null handle means the built-in font.
ErrorCode or_builtin(FontHandle** font) { return *font ? ERR_NONE : font_default(font); }

}  // namespace

bool font_is_builtin(const FontHandle* font) { return font && font == g_builtin; }

ErrorCode font_render(FontHandle* font, BitmapHandle* target, BitmapHandle* second, int x, int y, const char* text,
                      int length, int style, int encoding, const FontClip* clip, uint32_t colour)
{
  if (ErrorCode code = or_builtin(&font)) return code;
  // Bitmap fonts are not given the style, since the layout code adds styles for them. Only they
  // take the second target. Any kind not listed goes to the TrueType engine.
  switch (font->kind) {
    case FONTKIND_BITMAP:
    case FONTKIND_COLOUR_BITMAP:
      return bitmap_font_render(font, target, second, x, y, text, length, encoding, clip, colour);
    case FONTKIND_NATIVE:
      return native_font_render(font, target, x, y, text, length, style, encoding, clip, colour);
    default:
      return tt_text_render(font, target, x, y, text, length, style, encoding == ENCODING_UTF8, clip, colour);
  }
}

ErrorCode font_extent(FontHandle* font, const char* text, int length, int style, int encoding, RunExtent* out)
{
  if (ErrorCode code = or_builtin(&font)) return code;
  // The cases must stay in step with font_render, or text would be measured by one engine and
  // drawn by another.
  switch (font->kind) {
    case FONTKIND_BITMAP:
    case FONTKIND_COLOUR_BITMAP:
      return bitmap_font_extent(font, text, length, encoding, out);
    case FONTKIND_NATIVE:
      return native_font_extent(font, text, length, style, encoding, out);
    default:
      return tt_text_extent(font, text, length, style, encoding == ENCODING_UTF8, out);
  }
}

void font_set_scale(FontHandle* font, double scale_x, double scale_y)
{
  if (!font || !font->scalable) return;
  if (font->scale_x == scale_x && font->scale_y == scale_y) return;
  font->scale_x = scale_x;
  font->scale_y = scale_y;
  // Always worked out from the unscaled values, so rounding never builds up. A height of 15 at
  // scale 1.5 gives 22.5, rounded up to 23, and scale 1.0 brings back exactly 15.
  font->height = static_cast<int32_t>(std::ceil(font->unscaled_height * scale_y));
  font->baseline = static_cast<int32_t>(std::ceil(font->unscaled_baseline * scale_y));
  // For TrueType the engine's own baseline replaces the one just calculated.
  if (font->kind == FONTKIND_TRUETYPE) font->baseline = tt_font_set_scale(font, scale_x, scale_y);
}

void font_flush_glyph_cache(FontHandle* font)
{
  if (font && font->kind == FONTKIND_TRUETYPE) tt_font_flush_cache(font);
}

int font_kerning(FontHandle* font, const char* text, int style, int encoding)
{
  // Unlike rendering and measuring, a null handle does not stand for the built-in font here, but
  // the answer is the same: bitmap fonts have no kerning.
  if (!font) return 0;
  if (font->kind == FONTKIND_NATIVE) return native_font_kerning(font, text, style, encoding);
  if (font->kind == FONTKIND_TRUETYPE) return tt_kerning_pair(font, text, encoding == ENCODING_UTF8);
  return 0;
}

bool font_style_native(const FontHandle* font, int style_bit)
{
  // Expects a single style bit. The comparison is with the whole value, so a combination
  // containing UNDERLINED would not be recognised as such.
  return font && font->kind == FONTKIND_NATIVE && style_bit != TEXTSTYLE_UNDERLINED;
}

void font_free(FontHandle* font)
{
  if (!font || font == g_builtin) return;
  switch (font->kind) {
    case FONTKIND_BITMAP:
    case FONTKIND_COLOUR_BITMAP: bitmap_font_free(font); break;
    case FONTKIND_NATIVE: native_font_free(font); break;
    case FONTKIND_TRUETYPE: tt_font_free(font); break;
    default: break;
  }
  while (VectorFontEntry* v = font->vector_fonts) {
    // The list head moves on before the node is freed, because the loop reads the head again on
    // each turn.
    font->vector_fonts = v->next;
    if (g_vector_font_free) g_vector_font_free(v->engine, v->font);
    mem_free(v);
  }
  mem_free(font);
}

void font_engines_close()
{
  if (g_builtin) {
    // Freed by hand because font_free refuses this handle. The font cache must be empty by now,
    // since an entry for the built-in font would be left pointing at freed memory.
    bitmap_font_free(g_builtin);
    mem_free(g_builtin);
    g_builtin = nullptr;
  }
  if (g_freetype) freetype_done();
  // With both markers cleared, a later engines_start would start everything afresh.
  g_freetype = false;
  font_registry_free();
  // Native fonts and the font-folder list were fontconfig's users here.
  system_fonts_release();
}

void fonts_set_vector_font_free(VectorFontFree free_function) { g_vector_font_free = free_function; }

// Empties the vector lists but keeps the cached fonts open, so they stay usable. Handles outside
// the cache are not reached.
void fonts_free_vector_fonts()
{
  for (FontCacheEntry* e = font_cache_first(); e; e = e->next) {
    while (VectorFontEntry* v = e->font->vector_fonts) {
      e->font->vector_fonts = v->next;
      if (g_vector_font_free) g_vector_font_free(v->engine, v->font);
      mem_free(v);
    }
  }
}

FontHandle* font_of_vector_font(const void* engine, const void* vector_font)
{
  // Searches every list of every cached font, and both the engine and the vector font must match.
  for (FontCacheEntry* e = font_cache_first(); e; e = e->next)
    for (const VectorFontEntry* v = e->font->vector_fonts; v; v = v->next)
      if (v->engine == engine && v->font == vector_font) return e->font;
  return nullptr;
}
