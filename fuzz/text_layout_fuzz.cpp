// The text layout on whatever a script could hand it: a text with tags,
// blanks, tabs and brackets from the input, in a random style (edge and
// shadow sizes, directions and colours), alignment, wrap width, tab stops,
// replayed wrap and tab tables, raw or not, in either encoding, with the
// built-in font or Vera Sans. Every layout ends in a code; a successful one
// keeps its runs inside the cleaned text, and one whose planes are small
// enough is rendered too, so that every paint stays on its planes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"
#include "display/special_position.h"
#include "fuzz_bytes.h"
#include "text/fonts/font_front_end.h"
#include "text/layout/text_geometry.h"
#include "text/layout/text_layout.h"
#include "text/layout/text_render.h"

namespace {

void check(bool ok)
{
  if (!ok) std::abort();
}

// Constants a tag may name: a number and a text.
const ConstantTable kConstants[] = {
    {"RED", nullptr, 0xFF0000},
    {"SANS", ":::default_sans", 0},
    {nullptr, nullptr, 0},
};

struct Fonts {
  VmState* vm = nullptr;
  FontHandle* topaz = nullptr;
  FontHandle* vera = nullptr;
  Fonts()
  {
    vm = vm_open();
    if (vm) register_constants(vm, kConstants, 0);
    font_default(&topaz);
    font_open_cached("Bitstream Vera Sans", 13, FONTENGINE_INBUILT, 1, 0, 0, &vera);
  }
};

int32_t small(fuzz::Bytes& in, int32_t range)
{
  const uint8_t pick = in.take<uint8_t>();
  return pick < 240 ? static_cast<int32_t>(pick) % range : in.take<int32_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Fonts fonts;
  if (!fonts.vm || !fonts.topaz) return 0;
  fuzz::Bytes in{data, size};
  const uint8_t pick = in.take<uint8_t>();
  TextStyle style = kTextStyleDefaults;
  style.font = (pick & 1) && fonts.vera ? fonts.vera : fonts.topaz;
  style.flags = in.take<uint8_t>() & 0x7F;
  if (style.font == fonts.topaz) style.flags &= ~TEXTSTYLE_ANTIALIAS;
  style.colour = in.take<uint32_t>();
  style.shadow_colour = in.take<uint32_t>();
  style.edge_colour = in.take<uint32_t>();
  style.shadow_size = small(in, 70);
  style.shadow_direction = small(in, 10);
  style.edge_size = small(in, 70);
  text_style_clamp(&style);
  static const int32_t kAlignments[] = {special_position::LEFT, special_position::CENTER, special_position::RIGHT,
                                        special_position::JUSTIFIED};
  TextJob job = text_job_make(style, "");
  job.alignment = kAlignments[(pick >> 1) & 3];
  job.encoding = (pick >> 3) & 1;
  const bool print = pick & 0x10, raw = pick & 0x20;
  job.left_margin = small(in, 50);
  job.cursor_x = small(in, 200);
  job.wrap = small(in, 300);
  job.tab_count = in.take<uint8_t>() % (TEXT_TAB_STOPS + 1);
  int64_t at = 0;  // stops ascend, as AddTab keeps them
  for (int i = 0; i < job.tab_count; i++)
    job.tabs[i] = static_cast<int32_t>(at = std::min<int64_t>(INT32_MAX, at + (small(in, 60) & INT32_MAX)));
  std::vector<int32_t> wraps, tabs;
  if (pick & 0x40)
    for (int n = in.take<uint8_t>() % 8; n > 0; n--) wraps.push_back(small(in, 30));
  if (pick & 0x80)
    for (int n = in.take<uint8_t>() % 8; n > 0; n--) tabs.push_back(small(in, 40) - 1);
  const std::string text(reinterpret_cast<const char*>(in.p), in.n);
  job.text = text.c_str();

  TextLayoutInput li{};
  li.job = &job;
  li.raw = raw;
  li.tab_stops = print;
  li.start_x = print ? int64_t{job.cursor_x} - job.left_margin : 0;
  li.wrap = job.wrap;
  li.wrap_table = (pick & 0x40) ? wraps.data() : nullptr;
  li.wrap_count = static_cast<int32_t>(wraps.size());
  li.tab_table = (pick & 0x80) ? tabs.data() : nullptr;
  li.tab_count = static_cast<int32_t>(tabs.size());
  TextLayout layout;
  if (text_layout(fonts.vm, li, &layout) != ERR_NONE) return 0;
  if (text_trim_line_ends(&layout, job.alignment, job.encoding) != ERR_NONE) return 0;
  const char* begin = layout.cleaned.data();
  for (const TextRun& r : layout.runs) {
    check(r.length > 0 && r.text >= begin && r.text + r.length <= begin + layout.cleaned.size());
    check(r.y % layout.font_height == 0 && r.y >= 0);
  }
  if (layout.runs.empty()) return 0;
  TextGeometry g{};
  text_align(&layout, li.start_x, li.wrap, job.alignment, &g);
  check(g.width >= 1 && g.height > layout.font_height && g.left_offset <= 0 && g.top_offset <= 0);
  if (g.width > 2000 || g.height > 600) return 0;
  TextBitmaps planes{};
  if (text_render(layout, g, job.alignment, job.encoding, &planes) == ERR_NONE) {
    check(planes.bitmap && (planes.mask != nullptr) != (planes.alpha != nullptr));
    check(planes.width == g.width && planes.height == g.height);
  }
  text_bitmaps_free(&planes);
  return 0;
}
