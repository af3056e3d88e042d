#include "vector/inbuilt/text_records.h"

#include <algorithm>

#include FT_SIZES_H

#include "vector/inbuilt/ft_fixed.h"
#include "vector/inbuilt/subpath_stroker.h"

namespace {

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Vector text sets its size on a size object of its own, so a TrueType
// font's text engine keeps the size it set on the shared face.
class OwnSize {
 public:
  explicit OwnSize(FT_Face face) : face_(face), previous_(face->size)
  {
    if (FT_New_Size(face, &own_) != 0 || FT_Activate_Size(own_) != 0) own_ = nullptr;
  }
  ~OwnSize()
  {
    if (previous_) FT_Activate_Size(previous_);
    if (own_) FT_Done_Size(own_);
  }
  bool ok() const { return own_ != nullptr; }

 private:
  FT_Face face_;
  FT_Size previous_;
  FT_Size own_ = nullptr;
};

}  // namespace

bool vec_utf8_next(const char* text, size_t* pos, uint32_t* code, bool* decoded)
{
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  size_t i = *pos;
  const unsigned char lead = t[i];
  if (lead == 0) return false;
  *decoded = true;
  if (lead < 0x80) {
    *code = lead;
    *pos = i + 1;
    return true;
  }
  if ((lead & 0xE0) == 0xC0 && continuation(t[i + 1])) {
    *code = uint32_t(lead & 0x1F) << 6 | (t[i + 1] & 0x3F);
    *pos = i + 2;
    return true;
  }
  // Not decoded: the lead (or stray continuation) and the continuations
  // that follow it, up to the length its lead announces.
  const int length = (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : continuation(lead) ? 4 : 1;
  i++;
  for (int n = 1; n < length && continuation(t[i]); n++) i++;
  *pos = i;
  *code = 0;
  *decoded = false;
  return true;
}

bool vec_trace_text(FT_Stroker stroker, FT_Face face, int32_t size, const char* text, double* pen_x, double* pen_y)
{
  if (!face || !text) return true;
  OwnSize own(face);
  if (!own.ok()) return true;
  const FT_F26Dot6 height = FT_F26Dot6(std::clamp<int64_t>(size, -65535, 65535)) * 64;
  if (FT_Set_Char_Size(face, 0, height, 72, 72) != 0) return true;
  uint32_t code = 0;
  bool decoded = false;
  for (size_t pos = 0; vec_utf8_next(text, &pos, &code, &decoded);) {
    const FT_UInt index = decoded ? FT_Get_Char_Index(face, code) : 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) break;
    FT_Outline* outline = &face->glyph->outline;
    const FT_Matrix flip{0x10000, 0, 0, -0x10000};
    FT_Outline_Transform(outline, &flip);
    FT_Outline_Translate(outline, to_26_6(*pen_x), to_26_6(*pen_y));
    if (stroker_parse_outline_append(stroker, outline, false) != 0) return false;
    *pen_x += double(face->glyph->advance.x) / 64;
  }
  return true;
}
