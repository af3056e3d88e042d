// Opening a kind-4 font: finding its face (built in, by path, from the
// registry, linked), the stream over the file layer, sizing in pixels or
// points; scaling and freeing.
#include <cmath>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/files/file_handle.h"
#include "core/files/linked_names.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "text/fonts/builtin_faces.h"
#include "text/fonts/font_files.h"
#include "text/fonts/font_handle.h"
#include "text/fonts/truetype.h"
#include "text/fonts/truetype_font.h"
#include "text/fonts/truetype_glyph_limits.h"

namespace {

// The built-in names are compared in this order.
constexpr int kBuiltinOrder[] = {BUILTIN_FACE_SANS, BUILTIN_FACE_SERIF, BUILTIN_FACE_SANS_MONO};

// FreeType's read function: a count of 0 only positions (0 is success then);
// a read gives the bytes really read, never more than the face's window.
unsigned long tt_stream_read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
  auto* tt = static_cast<TrueTypeFont*>(stream->descriptor.pointer);
  const bool seek_only = count == 0;
  if (offset > tt->length) return seek_only ? 1 : 0;
  if (vfs_seek(tt->stream_file, int64_t{tt->base_offset} + static_cast<int64_t>(offset), VFS_SEEK_BEGINNING) < 0)
    return seek_only ? 1 : 0;
  if (seek_only) return 0;
  const unsigned long left = tt->length - offset;
  return vfs_read(tt->stream_file, buffer, count < left ? count : left);
}

bool has_outline_ending(const char* name)
{
  const size_t n = std::strlen(name);
  return n >= 4 && (text_compare_nocase(name + n - 4, ".ttf") == 0 || text_compare_nocase(name + n - 4, ".otf") == 0);
}

const BuiltinFace* builtin_of(const char* name)
{
  for (int index : kBuiltinOrder)
    if (text_compare_nocase(name, builtin_face(index)->family) == 0) return builtin_face(index);
  return nullptr;
}

// Opens the file (a path or a LinkedFile name) with the face's window in it.
bool open_stream(TrueTypeFont* tt, const char* path, uint32_t offset, uint32_t length)
{
  tt->file = font_file_open(path);
  if (!tt->file) return false;
  const int64_t size = vfs_size(tt->file);
  if (size <= 0 || size > UINT32_MAX) return false;
  if (!length) offset = 0, length = static_cast<uint32_t>(size);
  if (uint64_t{offset} + length > static_cast<uint64_t>(size)) return false;
  tt->stream_file = tt->file;
  tt->base_offset = offset;
  tt->length = length;
  tt->stream.size = length;
  tt->stream.descriptor.pointer = tt;
  tt->stream.read = tt_stream_read;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &tt->stream;
  return FT_Open_Face(freetype_library(), &args, 0, &tt->face) == 0;
}

// Point sizing: the line height and ascender of the face at its size.
bool size_in_points(TrueTypeFont* tt, int size, int* height, int* baseline)
{
  tt->size_value = size;
  if (FT_Set_Char_Size(tt->face, 0, FT_F26Dot6{size} * 64, tt->hres, tt->vres) != 0) return false;
  const FT_Fixed y_scale = tt->face->size->metrics.y_scale;
  *height = static_cast<int>((FT_MulFix(tt->face->height, y_scale) + 32) / 64);
  *baseline = static_cast<int>((FT_MulFix(tt->face->ascender, y_scale) + 32) / 64);
  return true;
}

// Pixel sizing: the ink of every glyph from 33 to 255 at 100 points gives
// the em size t at which the glyphs fill size pixels; the face is set one
// pixel smaller than t.
bool size_in_pixels(TrueTypeFont* tt, int size, int* height, int* baseline)
{
  tt->hres = tt->vres = 72;
  if (FT_Set_Char_Size(tt->face, 0, 6400, 72, 72) != 0) return false;
  int ascent = 0, descent = 0;
  for (FT_ULong code = 33; code <= 255; code++) {
    const FT_UInt index = FT_Get_Char_Index(tt->face, code);
    if (!index || !tt_load_rendered(tt->face, index)) continue;
    const FT_GlyphSlot slot = tt->face->glyph;
    if (slot->bitmap_top > ascent) ascent = slot->bitmap_top;
    const int below = static_cast<int>(slot->bitmap.rows) - slot->bitmap_top;
    if (below > descent) descent = below;
  }
  if (ascent + descent == 0) return size_in_points(tt, size, height, baseline);
  const int t = static_cast<int>(int64_t{size} * 100 / (ascent + descent));
  // At t = 1 the face would be set to 0 pixels.
  if (t < 2) return false;
  tt->size_value = t;
  if (FT_Set_Pixel_Sizes(tt->face, static_cast<FT_UInt>(t - 1), 0) != 0) return false;
  *height = size;
  *baseline = tt_baseline_estimate(tt, size);
  return true;
}

void free_record(TrueTypeFont* tt)
{
  tt_glyph_tables_flush(tt);
  if (tt->face) FT_Done_Face(tt->face);
  if (tt->file) vfs_close(tt->file);
  if (tt->temporary) remove_path(tt->temp_name);
  mem_free(tt);
}

// The display name: the family, and the style unless it is the plain one.
void name_font(FontHandle* font, FT_Face face)
{
  std::string name = face->family_name ? face->family_name : "";
  const char* style = face->style_name ? face->style_name : "";
  if (style[0] && !font_style_is_regular(style)) name += std::string(" ") + style;
  text_copy_bounded(font->name, sizeof font->name, name.c_str());
}

FT_Fixed fixed_of(double scale)
{
  const double v = std::trunc(scale * 65536.0);
  if (!(v > -2147483648.0)) return INT32_MIN;  // NaN too
  return v < 2147483647.0 ? static_cast<FT_Fixed>(v) : INT32_MAX;
}

}  // namespace

int tt_font_open(const char* name, int size, int cache, FontHandle* font)
{
  // Sizes outside this range would ask FreeType for no size or for glyphs
  // of gigabytes.
  if (size < 1 || size > TT_SIZE_MAX || !freetype_library()) return 0;
  auto* tt = static_cast<TrueTypeFont*>(mem_alloc(sizeof(TrueTypeFont), 1));
  if (!tt) return 0;
  bool opened = false;
  const BuiltinFace* builtin = is_linked_file_name(name) ? nullptr : builtin_of(name);
  if (builtin) {
    opened = FT_New_Memory_Face(freetype_library(), builtin->data, static_cast<FT_Long>(builtin->size), 0,
                                &tt->face) == 0;
  } else if (is_linked_file_name(name) || has_outline_ending(name)) {
    opened = open_stream(tt, name, 0, 0);
  } else {
    FontFileHit hit{};
    if (font_find_file(name, -1, -1, 0, &hit)) {
      if (hit.temporary) {
        std::memcpy(tt->temp_name, hit.path, sizeof tt->temp_name);
        tt->temporary = 1;
      }
      opened = open_stream(tt, hit.path, hit.offset, hit.length);
    }
  }
  int height = 0, baseline = 0;
  if (opened) {
    if (font->usepoints) {
      screen_dpi(&tt->hres, &tt->vres);
      opened = size_in_points(tt, size, &height, &baseline);
    } else {
      opened = size_in_pixels(tt, size, &height, &baseline);
    }
  }
  if (!opened) {
    free_record(tt);
    return 0;
  }
  tt->cache = cache;
  font->kind = FONTKIND_TRUETYPE;
  font->size = size;
  font->height = font->unscaled_height = height;
  font->baseline = font->unscaled_baseline = baseline;
  font->scalable = 1;
  font->antialias = 1;
  font->engine_data = tt;
  name_font(font, tt->face);
  return 1;
}

void tt_font_free(FontHandle* font)
{
  if (TrueTypeFont* tt = tt_font_data(font)) free_record(tt);
  font->engine_data = nullptr;
}

int tt_font_set_scale(FontHandle* font, double scale_x, double scale_y)
{
  TrueTypeFont* tt = tt_font_data(font);
  tt_glyph_tables_flush(tt);
  FT_Matrix m = {fixed_of(scale_x), 0, 0, fixed_of(scale_y)};
  FT_Set_Transform(tt->face, &m, nullptr);
  return tt_baseline_estimate(tt, font->height);
}

void tt_font_flush_cache(FontHandle* font)
{
  if (TrueTypeFont* tt = tt_font_data(font)) tt_glyph_tables_flush(tt);
}

FT_Face tt_font_face(const FontHandle* font)
{
  const TrueTypeFont* tt = tt_font_data(font);
  return tt ? tt->face : nullptr;
}
