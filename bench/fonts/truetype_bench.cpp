// The TrueType engine against bare FreeType on the built-in Vera Sans:
// 2,000 characters drawn from warm glyph tables into an alpha plane against
// FT_Load_Glyph and FT_Render_Glyph of the same glyphs (target: at most
// 0.5), and a pixel-mode open at 20 pixels against the 227 loads and renders
// it makes (223 at 100 points to measure, 4 for the baseline; target: at
// most 1.2). Prints the medians of RUNS runs and the ratios ours / reference.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_clock.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "text/fonts/builtin_faces.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/truetype.h"
#include "text/fonts/truetype_font.h"
#include "text/text_library.h"
#include "text/text_style.h"

namespace {

FT_Face bare_face()
{
  const BuiltinFace* vera = builtin_face(BUILTIN_FACE_SANS);
  FT_Face face = nullptr;
  FT_New_Memory_Face(freetype_library(), vera->data, static_cast<FT_Long>(vera->size), 0, &face);
  return face;
}

void load_and_render(FT_Face face, FT_ULong code)
{
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (index && FT_Load_Glyph(face, index, FT_LOAD_NO_AUTOHINT) == 0)
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  FontHandle* font = nullptr;
  if (font_open_cached("Bitstream Vera Sans", 20, FONTENGINE_INBUILT, 1, 0, 0, &font) != ERR_NONE) {
    std::fprintf(stderr, "cannot open the built-in face\n");
    return 1;
  }
  std::string text;
  while (text.size() < 2000) text += "Hamburgefonstiv AVATAR To. ";
  text.resize(2000);
  BitmapHandle* plane = alpha_plane_new(1024, 32, 1, nullptr, 0);
  const FontClip clip{0, 0, 1024, 32};
  FT_Face face = bare_face();
  FT_Set_Pixel_Sizes(face, tt_font_data(font)->face->size->metrics.x_ppem, 0);
  // Runs of 100 characters, each drawn from the line's start.
  auto cached = [&] {
    for (size_t at = 0; at < text.size(); at += 100)
      tt_text_render(font, plane, 0, 0, text.data() + at, 100, TEXTSTYLE_ANTIALIAS, 0, &clip, FONT_MASK_MODE);
  };
  auto rendered = [&] {
    for (unsigned char c : text) load_and_render(face, c);
  };
  const bench::Medians draw = bench::run_alternately(runs, cached, rendered);
  std::printf("2000 characters from the glyph tables: ours %.3f ms  FreeType load and render %.3f ms  ratio %.2f\n",
              draw.ours, draw.reference, draw.ours / draw.reference);

  auto open = [&] {
    FontHandle h{};
    h.scale_x = h.scale_y = 1.0;
    if (tt_font_open("Bitstream Vera Sans", 20, 1, &h)) tt_font_free(&h);
  };
  FT_Set_Char_Size(face, 0, 6400, 72, 72);
  auto measured = [&] {
    for (FT_ULong code = 33; code <= 255; code++) load_and_render(face, code);
    for (FT_ULong code : {FT_ULong{'A'}, FT_ULong{192}, FT_ULong{196}, FT_ULong{'q'}}) load_and_render(face, code);
  };
  const bench::Medians opening = bench::run_alternately(runs, open, measured);
  std::printf("pixel-mode open at 20: ours %.3f ms  227 loads and renders %.3f ms  ratio %.2f\n", opening.ours,
              opening.reference, opening.ours / opening.reference);
  FT_Done_Face(face);
  plane_free(plane);
  text_close(nullptr);
  return 0;
}
