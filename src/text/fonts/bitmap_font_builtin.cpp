// The built-in font "topaz" 8: a fixed 8 x 8 font over codes 32 to 255 whose
// glyph strip is the 188 cells of topaz_glyphs.cpp side by side.
#include <cstring>

#include "base/mem.h"
#include "base/text_util.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "text/fonts/bitmap_font.h"
#include "text/fonts/font_handle.h"
#include "text/fonts/topaz_glyphs.h"

namespace {

constexpr int kLowChar = 32, kHighChar = 255;
// One entry per code, 255 - 32 + 1 = 224, plus a last one that bitmap_font_glyph picks for codes
// outside the range.
constexpr int kEntryCount = kHighChar - kLowChar + 2;  // 225
constexpr int kCellBelow32 = 187;

// The cell of a code from 32 to 255: some codes share the cell of another.
int cell_of(int code)
{
  if (code <= 127) return code - 32;
  // All 32 codes from 128 to 159 share one cell.
  if (code <= 159) return 96;
  if (code == 160) return 0;
  if (code <= 241) return code - 161 + 97;
  switch (code) {
    // The recursion goes one level deep: 210 takes the return above and gives 210 - 161 + 97 =
    // 146.
    case 242: return cell_of(210);
    case 243: return cell_of(211);
    case 244: return 178;
    case 245: return cell_of(213);
    case 246: return cell_of(214);
    case 247: return 179;
    case 248: return cell_of('0');
    // 249 gives 180 and 255 gives 186, so cell 187 stays free for kCellBelow32.
    default: return code - 249 + 180;  // 249 to 255
  }
}

}  // namespace

ErrorCode bitmap_font_builtin(FontHandle** out)
{
  *out = nullptr;
  auto* font = static_cast<FontHandle*>(mem_alloc(sizeof(FontHandle), 1));
  auto* data = static_cast<BitmapFontData*>(mem_alloc(sizeof(BitmapFontData), 1));
  auto* bits = static_cast<uint8_t*>(mem_alloc(kTopazCellCount * 8, 0));
  auto* location = static_cast<uint32_t*>(mem_alloc(kEntryCount * sizeof(uint32_t), 0));
  BitmapHandle* strip = bits ? mask_new(nullptr, kTopazCellCount * 8, 8, 0, bits, kTopazCellCount) : nullptr;
  // One check covers every allocation; on failure whatever was obtained is released and *out stays
  // null.
  if (!font || !data || !strip || !location) {
    plane_free(strip);
    mem_free(font);
    mem_free(data);
    mem_free(bits);
    mem_free(location);
    return ERR_MEM;
  }
  // Turns cell-by-cell glyphs into strip rows: row 2 of cell 33 ('A') lands in byte 2 * 188 + 33 =
  // 409.
  for (int row = 0; row < 8; row++)
    for (int cell = 0; cell < kTopazCellCount; cell++) bits[row * kTopazCellCount + cell] = kTopazCells[cell][row];
  for (int code = kLowChar; code <= kHighChar; code++)
    location[code - kLowChar] = static_cast<uint32_t>(cell_of(code) * 8) << 16 | 8;
  location[kEntryCount - 1] = static_cast<uint32_t>(kCellBelow32 * 8) << 16 | 8;

  *data = BitmapFontData{};
  data->y_size = 8;
  data->style = 0;
  // Without the 0x20 bit, and with spacing and kerning null from the reset above,
  // bitmap_font_extent measures by x_size alone.
  data->flags = 0x40;
  data->x_size = 8;
  data->baseline = 6;
  data->bold_smear = 1;
  data->low_char = kLowChar;
  data->high_char = kHighChar;
  data->char_data = bits;
  data->modulo = kTopazCellCount;
  data->location = location;
  data->entry_count = kEntryCount;
  data->strip = strip;

  text_copy_bounded(font->name, sizeof font->name, "topaz");
  text_copy_bounded(font->requested_name, sizeof font->requested_name, "topaz");
  font->kind = FONTKIND_BITMAP;
  font->size = 8;
  font->height = font->unscaled_height = 8;
  font->baseline = font->unscaled_baseline = 6;
  font->scale_x = font->scale_y = 1.0;
  // From here the handle owns bits, location and strip through data, and bitmap_font_free releases
  // them.
  font->engine_data = data;
  *out = font;
  return ERR_NONE;
}
