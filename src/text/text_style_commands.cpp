// The style, measure and encoding commands of the text library.
#include <algorithm>
#include <cstring>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/font_front_end.h"
#include "text/layout/text_extent.h"
#include "text/text_commands.h"
#include "text/text_style.h"

namespace {

// An encoding argument: absent gives the text library's default; anything
// but 0 and 1 is refused before a text is looked at.
int arg_text_encoding(VmState* s, int index)
{
  const int encoding = arg_opt_int(s, index, text_default_encoding());
  if (encoding != 0 && encoding != ENCODING_UTF8) vm_raise_error(s, ERR_WRONGUSAGE);
  return encoding;
}

// Shared by the width and extent commands. The encoding is checked even for an empty text, which
// then gives ERR_NONE and a zeroed extent without being measured. Other texts are measured in the
// current style, with the length capped at INT32_MAX because the callee takes an int.
ErrorCode measure(VmState* s, RunExtent* e, size_t* length)
{
  const char* text = arg_check_string(s, 1, length);
  const int encoding = arg_text_encoding(s, 2);
  *e = RunExtent{};
  if (*length == 0) return ERR_NONE;
  return text_style_extent(text, static_cast<int>(std::min<size_t>(*length, INT32_MAX)), encoding, e,
                           text_current_style());
}

}  // namespace

int cmd_set_font_color(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  // The value is stored unmasked, so a transparency in the top byte stays in the record and
  // cmd_get_font_color returns it too.
  text_current_style()->colour = number_to_u32(arg_check_number(s, 1));
  return 0;
}

int cmd_get_font_color(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, text_current_style()->colour);
  return 1;
}

int cmd_set_font_style(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  const int style = arg_check_int(s, 1);
  const int n = vm_get_top(s);
  TextStyle* st = text_current_style();
  // The NORMAL bit wins over all others: 3 (NORMAL and BOLD) resets the flags to NORMAL. Further
  // arguments are ignored, and colours and sizes keep their values for the next time an effect is
  // switched on.
  if (style & TEXTSTYLE_NORMAL) {
    st->flags = TEXTSTYLE_NORMAL;
    return 0;
  }
  // Effect arguments go only with SHADOW or EDGE given alone. SHADOW and BOLD together (34) is
  // accepted as a single argument, but with a colour it ends in ERR_TOOMANYARGS before the flags
  // change.
  if (style == TEXTSTYLE_SHADOW) {
    if (n >= 2) st->shadow_colour = number_to_u32(arg_check_number(s, 2));
    if (n >= 3) st->shadow_size = arg_check_int(s, 3);
    if (n >= 4) st->shadow_direction = arg_check_int(s, 4);
  } else if (style == TEXTSTYLE_EDGE) {
    // A fourth argument leaves colour and size as they are.
    if (n >= 2 && n < 4) st->edge_colour = number_to_u32(arg_check_number(s, 2));
    if (n == 3) st->edge_size = arg_check_int(s, 3);
  } else if (n > 1) {
    return ERR_TOOMANYARGS;
  }
  // NORMAL means no style: it goes once another one is set.
  if (style) st->flags = (st->flags & ~TEXTSTYLE_NORMAL) | style;
  // The sizes and the direction were stored as the script gave them, so they are brought into
  // range here; a shadow size of 100 ends as 64.
  text_style_clamp(st);
  return 0;
}

int cmd_get_font_style(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  const TextStyle* st = text_current_style();
  vm_push_number(s, st->flags);
  // The table is a second result that exists only while an effect is on, and it holds only the
  // fields of the effects that are set.
  if (!(st->flags & (TEXTSTYLE_SHADOW | TEXTSTYLE_EDGE))) return 1;
  vm_new_table(s);
  if (st->flags & TEXTSTYLE_SHADOW) {
    table_set_uint(s, "shadowcolor", st->shadow_colour);
    table_set_int(s, "shadowsize", st->shadow_size);
    table_set_int(s, "shadowdir", st->shadow_direction);
  }
  if (st->flags & TEXTSTYLE_EDGE) {
    table_set_int(s, "bordersize", st->edge_size);
    table_set_uint(s, "bordercolor", st->edge_colour);
  }
  return 2;
}

int cmd_text_width(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  RunExtent e{};
  size_t length = 0;
  if (ErrorCode code = measure(s, &e, &length)) return code;
  vm_push_number(s, e.advance);
  return 1;
}

int cmd_text_height(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  // The argument is checked to be a string but does not affect the result, which is the height of
  // the style's font, or 0 without one.
  arg_check_string(s, 1, nullptr);
  const FontHandle* font = text_style_font(text_current_style());
  vm_push_number(s, font ? font->height : 0);
  return 1;
}

int cmd_text_extent(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  RunExtent e{};
  size_t length = 0;
  if (ErrorCode code = measure(s, &e, &length)) return code;
  vm_new_table(s);
  const bool empty = length == 0;
  // The four sides include the margins while width is the advance, so maxx - minx need not equal
  // width.
  table_set_int(s, "minx", empty ? 0 : e.left + e.margin_left);
  table_set_int(s, "maxx", empty ? 0 : e.right + e.margin_right);
  table_set_int(s, "miny", empty ? 0 : e.top + e.margin_top);
  table_set_int(s, "maxy", empty ? 0 : e.bottom + e.margin_bottom);
  table_set_int(s, "width", empty ? 0 : e.advance);
  table_set_int(s, "height", empty ? 0 : e.height);
  return 1;
}

int cmd_get_kerning_pair(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  size_t first_length = 0, second_length = 0;
  const char* first = arg_check_string(s, 1, &first_length);
  const char* second = arg_check_string(s, 2, &second_length);
  const int encoding = arg_text_encoding(s, 3);
  int kerning = 0;
  if (first_length && second_length) {
    char pair[256];
    // Both texts share 255 bytes plus the terminator, and the first is served first: with 200
    // bytes in the first, at most 55 of the second are copied.
    const size_t a = std::min<size_t>(first_length, 255), b = std::min<size_t>(second_length, 255 - a);
    std::memcpy(pair, first, a);
    std::memcpy(pair + a, second, b);
    pair[a + b] = 0;
    const TextStyle* st = text_current_style();
    kerning = font_kerning(text_style_font(st), pair, st->flags, encoding);
  }
  vm_push_number(s, kerning);
  return 1;
}

int cmd_set_default_encoding(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  const int encoding = arg_check_int(s, 1);
  if (encoding != 0 && encoding != ENCODING_UTF8) return ERR_WRONGUSAGE;
  text_set_default_encoding(encoding);
  if (arg_is_absent(s, 2)) return 0;
  const int strings = arg_check_int(s, 2);
  // The string library's default changes only for 0 or 1; -1 is accepted and leaves it as it is.
  if (strings == 0 || strings == ENCODING_UTF8)
    string_set_default_encoding(strings);
  else if (strings != -1)
    return ERR_WRONGUSAGE;
  return 0;
}

int cmd_get_default_encoding(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // The order of the results matches the arguments of cmd_set_default_encoding: text first, then
  // string.
  vm_push_number(s, text_default_encoding());
  vm_push_number(s, string_default_encoding());
  return 2;
}
