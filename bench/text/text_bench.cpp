// TextOut and Print into a selected brush through text_draw, against the
// glyph work underneath them:
//   - 2,000 words in Vera Sans 20, anti-aliased, wrapped at 1,000 pixels,
//     against FT_Load_Glyph and FT_Render_Glyph of the same characters at the
//     same size (target: at most 1.5 with the glyph tables warm), and twice
//     the text (target: at most 2.2 times the time of the single text);
//   - the same words printed in the built-in font against
//     bitmap_fill_through_mask of each character's 8 x 8 cell at the same
//     places.
// Prints the medians of RUNS runs and the ratios.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_clock.h"
#include "core/events/draw_attrs.h"
#include "display/output_state.h"
#include "display/special_position.h"
#include "layers/brush_store.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "text/fonts/bitmap_font.h"
#include "text/fonts/builtin_faces.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/truetype.h"
#include "text/fonts/truetype_font.h"
#include "text/layout/text_draw.h"

namespace {

std::string words(int count)
{
  static const char* const kWords[] = {"Hamburgefonstiv", "AVATAR", "To.", "quick", "brown", "fox", "jumps",
                                       "over", "the", "lazy", "dog", "and", "keeps", "running"};
  std::string text;
  for (int i = 0; i < count; i++) {
    if (i) text += ' ';
    text += kWords[i % (sizeof kWords / sizeof *kWords)];
  }
  return text;
}

ErrorCode text_out(const std::string& text, FontHandle* font, int flags, int wrap)
{
  TextStyle style = kTextStyleDefaults;
  style.font = font;
  style.flags = flags;
  TextJob job = text_job_make(style, text.c_str());
  job.wrap = wrap;
  job.encoding = 0;
  TransformRecord t;
  copy_default_transform(&t);
  return text_draw(nullptr, nullptr, nullptr, &job, OBJ_TEXTOUT, 0, &t, nullptr, 0, nullptr);
}

ErrorCode print(const std::string& text, FontHandle* font)
{
  TextStyle style = kTextStyleDefaults;
  style.font = font;
  TextJob job = text_job_make(style, text.c_str());
  job.x = special_position::CENTER;
  job.wrap = 999;  // the right margin
  job.encoding = 0;
  TransformRecord t;
  copy_default_transform(&t);
  OutputState* o = output_current();
  o->cursor_x = o->cursor_y = 0;
  return text_draw(nullptr, nullptr, nullptr, &job, OBJ_PRINT, 0, &t, nullptr, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  FontHandle *vera = nullptr, *topaz = nullptr;
  if (font_open_cached("Bitstream Vera Sans", 20, FONTENGINE_INBUILT, 1, 0, 0, &vera) || font_default(&topaz)) {
    std::fprintf(stderr, "cannot open the fonts\n");
    return 1;
  }
  ObjectRef target{1, nullptr};
  BrushCreateOptions options;
  BrushRecord* brush = nullptr;
  if (brush_create(nullptr, &target, 1000, 6000, options, &brush) ||
      select_output(nullptr, OBJ_BRUSH, target, OBJ_BRUSH, 0, SELMODE_NORMAL, 0)) {
    std::fprintf(stderr, "cannot select the target\n");
    return 1;
  }
  const std::string text = words(2000), twice = words(4000);

  FT_Face face = nullptr;
  const BuiltinFace* sans = builtin_face(BUILTIN_FACE_SANS);
  FT_New_Memory_Face(freetype_library(), sans->data, static_cast<FT_Long>(sans->size), 0, &face);
  FT_Set_Pixel_Sizes(face, tt_font_data(vera)->face->size->metrics.x_ppem, 0);
  auto rendered = [&] {
    for (unsigned char c : text) {
      const FT_UInt index = FT_Get_Char_Index(face, c);
      if (index && FT_Load_Glyph(face, index, FT_LOAD_NO_AUTOHINT) == 0)
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    }
  };
  ErrorCode failed = ERR_NONE;
  auto once = [&] { failed = failed ? failed : text_out(text, vera, TEXTSTYLE_ANTIALIAS, 1000); };
  auto double_text = [&] { failed = failed ? failed : text_out(twice, vera, TEXTSTYLE_ANTIALIAS, 1000); };
  const bench::Medians m = bench::run_alternately(runs, once, rendered);
  const bench::Medians d = bench::run_alternately(runs, double_text, once);
  std::printf("TextOut of 2000 words, Vera 20 anti-aliased, wrapped at 1000: ours %.3f ms  FreeType load and render "
              "%.3f ms  ratio %.2f\n",
              m.ours, m.reference, m.ours / m.reference);
  std::printf("twice the words: %.3f ms  once %.3f ms  ratio %.2f\n", d.ours, d.reference, d.ours / d.reference);

  // The built-in font: each character's cell filled where the text puts it.
  const auto* cells = static_cast<const BitmapFontData*>(topaz->engine_data);
  auto printed = [&] { failed = failed ? failed : print(text, topaz); };
  auto filled = [&] {
    int x = 0, y = 0;
    for (size_t i = 0; i < text.size(); i++) {
      if (x + 8 > 1000) x = 0, y += 8;
      const uint32_t entry = cells->location[bitmap_font_glyph(cells, static_cast<unsigned char>(text[i]))];
      bitmap_fill_through_mask(nullptr, static_cast<int>(entry >> 16), 0, brush->bitmap, x, y, 8, 8, 0xFFFFFFFFu,
                               cells->char_data, cells->modulo);
      x += 8;
    }
  };
  const bench::Medians p = bench::run_alternately(runs, printed, filled);
  std::printf("Print of 2000 words in the built-in font: ours %.3f ms  bitmap_fill_through_mask of the cells %.3f ms  "
              "ratio %.2f\n",
              p.ours, p.reference, p.ours / p.reference);
  FT_Done_Face(face);
  end_select(nullptr, output_current(), 1);
  brush_free_all(nullptr);
  if (failed) std::fprintf(stderr, "a draw failed with %d\n", failed);
  return failed ? 1 : 0;
}
