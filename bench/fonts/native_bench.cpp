// The native engine against bare FreeType on the system's DejaVu Sans at
// 20 pixels: 2,000 characters drawn into an alpha plane (anti-aliased) and
// into a mask (plain), in runs of 100, against FT_Load_Glyph and
// FT_Render_Glyph of the same glyphs with the same load and render modes
// (target: at most 1.3). Prints the medians of RUNS runs and the ratios
// ours / reference.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_clock.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "platform/fonts/font_match.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/freetype_library.h"
#include "text/fonts/native_font.h"
#include "text/fonts/native_font_data.h"
#include "text/text_library.h"
#include "text/text_style.h"

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  FontHandle* font = nullptr;
  if (font_open_cached("DejaVu Sans", 20, FONTENGINE_NATIVE, 1, 0, 0, &font) != ERR_NONE ||
      font->kind != FONTKIND_NATIVE) {
    std::fprintf(stderr, "DejaVu Sans is not a system font here (fonts-dejavu-core)\n");
    return 1;
  }
  const NativeStyleFont& regular = native_font_data(font)->styles[NATIVE_REGULAR];
  SystemFontFace file;
  FT_Face face = nullptr;
  if (!system_font_match("DejaVu Sans", 400, false, &file) ||
      FT_New_Face(freetype_library(), file.file.c_str(), file.index, &face) != 0) {
    std::fprintf(stderr, "cannot open the face file\n");
    return 1;
  }
  FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(regular.ppem), static_cast<FT_UInt>(regular.ppem));
  std::string text;
  while (text.size() < 2000) text += "Hamburgefonstiv AVATAR To. ";
  text.resize(2000);
  BitmapHandle* plane = alpha_plane_new(2048, 32, 1, nullptr, 0);
  BitmapHandle* mask = mask_new(nullptr, 2048, 32, 1, nullptr, 0);
  for (int antialias = 1; antialias >= 0; antialias--) {
    BitmapHandle* target = antialias ? plane : mask;
    const int style = antialias ? TEXTSTYLE_ANTIALIAS : TEXTSTYLE_NORMAL;
    auto ours = [&] {
      for (size_t at = 0; at < text.size(); at += 100)
        native_font_render(font, target, 0, 0, text.data() + at, 100, style, 0, nullptr, FONT_MASK_MODE);
    };
    auto reference = [&] {
      for (unsigned char c : text) {
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), antialias ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO) == 0)
          FT_Render_Glyph(face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO);
      }
    };
    const bench::Medians m = bench::run_alternately(runs, ours, reference);
    std::printf("2000 characters %s: ours %.3f ms  FreeType load and render %.3f ms  ratio %.2f\n",
                antialias ? "anti-aliased" : "plain", m.ours, m.reference, m.ours / m.reference);
  }
  FT_Done_Face(face);
  plane_free(plane);
  plane_free(mask);
  text_close(nullptr);
  return 0;
}
