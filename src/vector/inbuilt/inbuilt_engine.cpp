/*
 * Serves path requests by having vec_build_outline turn the stream into an outline in 1/64 pixels,
 * applying the request's matrix, and then measuring or rasterising the result. Each call owns its
 * outline, which is released on return. The font functions pass FreeType faces through as plain
 * pointers.
 */
#include "vector/inbuilt/inbuilt_engine.h"

#include <cstring>
#include <memory>
#include <new>

#include "text/fonts/freetype_library.h"
#include "vector/inbuilt/ft_fixed.h"
#include "vector/inbuilt/outline_builder.h"

bool vec_rasterise(VecOutline* o, uint8_t* buffer, int32_t bytes_per_row, int32_t width, int32_t height,
                   bool antialias)
{
  if (!buffer || width < 1 || height < 1 || bytes_per_row < width) return false;
  // The rasteriser writes only where the outline covers, so the rest must already be 0. Bytes
  // between width and bytes_per_row are left alone.
  for (int32_t y = 0; y < height; y++) std::memset(buffer + size_t(y) * size_t(bytes_per_row), 0, size_t(width));
  FT_Bitmap target{};
  target.rows = unsigned(height);
  target.width = unsigned(width);
  if (antialias) {
    // A negative pitch makes FreeType put y = 0 in the first row of the buffer and larger y in
    // later rows.
    target.pitch = -bytes_per_row;
    target.buffer = buffer;
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline_Get_Bitmap(freetype_library(), &o->outline, &target);
    return true;
  }
  // One-bit rows are rounded up to an even number of bytes: width 16 takes 2, width 17 takes 4.
  const size_t row = ((size_t(width) + 15) >> 3) & ~size_t{1};
  std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[row * size_t(height)]());
  if (!bits) return false;
  target.pitch = -int(row);
  target.buffer = bits.get();
  target.num_grays = 2;
  target.pixel_mode = FT_PIXEL_MODE_MONO;
  FT_Outline_Get_Bitmap(freetype_library(), &o->outline, &target);
  for (int32_t y = 0; y < height; y++) {
    const uint8_t* in = bits.get() + size_t(y) * row;
    uint8_t* out = buffer + size_t(y) * size_t(bytes_per_row);
    // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
    for (int32_t x = 0; x < width; x++) out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  }
  return true;
}

void vec_inbuilt_get_extents(PathExtentsRequest* r)
{
  VecOutline o;
  if (!vec_build_outline(VEC_BUILD_OUTLINE, const_cast<void*>(r->stream), r->style, r->strokewidth, r->dx, r->dy,
                         r->fill, nullptr, nullptr, &o))
    return;
  // The matrix acts on the finished outline, so it scales a stroke's thickness as well.
  outline_apply_matrix(&o.outline, r->matrix);
  const FT_BBox box = o.bbox();
  r->x1 = double(box.xMin) / 64, r->y1 = double(box.yMin) / 64;
  r->x2 = double(box.xMax) / 64, r->y2 = double(box.yMax) / 64;
}

int vec_inbuilt_draw_path(DrawPathRequest* r)
{
  VecOutline o;
  if (!vec_build_outline(VEC_BUILD_OUTLINE, const_cast<void*>(r->stream), r->style, r->strokewidth, -r->offsetx,
                         -r->offsety, r->fill, nullptr, nullptr, &o))
    return 0;
  outline_apply_matrix(&o.outline, r->matrix);
  // The box is taken before open contours are dropped, so they still count towards where the
  // drawing sits in the buffer.
  const FT_BBox box = o.bbox();
  o.translate(-box.xMin, -box.yMin);
  // Open sub-paths enclose nothing; two-level drop-out control would still
  // draw them as lines.
  if (r->fill) o.drop_open_contours();
  return vec_rasterise(&o, r->buffer, r->bytesperrow, r->width, r->height, !r->style || r->style->antialias) ? 1 : 0;
}

void vec_inbuilt_translate_path(TranslatePathRequest* r)
{
  // Translating ends before the outline is touched, so it may be null here, and the result is
  // false even on success.
  vec_build_outline(VEC_BUILD_TRANSLATE, r->stream, nullptr, 0, r->dx, r->dy, 1, nullptr, nullptr, nullptr);
}

void vec_inbuilt_current_point(const void* stream, const PathStyleParams* style, double* x, double* y)
{
  VecOutline o;
  double px = 0, py = 0;
  // Built as filled to skip the stroking, which does not affect the pen. On failure *x and *y stay
  // unchanged.
  if (!vec_build_outline(VEC_BUILD_OUTLINE, const_cast<void*>(stream), style, 0, 0, 0, 1, &px, &py, &o)) return;
  *x = px, *y = py;
}

// The font is the face itself, so freeing it does nothing and the face stays with its owner.
void* vec_inbuilt_create_font(void* face) { return face; }

void vec_inbuilt_free_font(void*) {}

void* vec_inbuilt_open_font(const void* data, int size)
{
  FT_Face face = nullptr;
  if (!data || size <= 0 || freetype_init() != ERR_NONE) return nullptr;
  // FreeType reads from data for as long as the face lives and does not copy it, so the caller
  // must keep it until vec_inbuilt_close_font.
  if (FT_New_Memory_Face(freetype_library(), static_cast<const FT_Byte*>(data), size, 0, &face) != 0) return nullptr;
  return face;
}

void vec_inbuilt_close_font(void* face)
{
  if (face) FT_Done_Face(static_cast<FT_Face>(face));
}
