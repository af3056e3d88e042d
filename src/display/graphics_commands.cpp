/*
 * Script commands for colours, refresh brackets, picture queries, drawing defaults and rectangle
 * intersection. They check their arguments first, then return the number of values pushed or an
 * ErrorCode. Colours are 32-bit values with red at bit 16, green at bit 8 and blue at bit 0. The
 * two bracket commands work as a pair through refresh_held in the current display's record: one
 * sets it, the other clears it and refreshes the display.
 */
#include "display/display_hooks.h"
#include "display/graphics_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/mem.h"
#include "base/rand48.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "core/events/draw_attrs.h"
#include "core/vm/vm.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/graphics_library.h"
#include "display/output_state.h"
#include "display/random_colours.h"
#include "display/vwait.h"
#include "pixel/bitmap/bitmap_heap.h"
#include "pixel/bitmap/picture.h"
#include "pixel/formats/image_load.h"
#include "pixel/kernels/pixel_format_depth.h"

namespace {

constexpr uint32_t kNoColor = 0xFFFFFFFFu;

// Returns 1, the count of results, so that a command with a single value can return this call
// directly.
int push(VmState* s, double v)
{
  vm_push_number(s, v);
  return 1;
}

uint32_t colour_arg(VmState* s, int index) { return number_to_u32(arg_check_number(s, index)); }

// Shifts the wanted channel down and masks it: for 0x123456 a shift of 8 leaves 0x34, which is 52.
int channel(VmState* s, int shift)
{
  arg_check_count(s, 1, 1, 0, 0);
  return push(s, (colour_arg(s, 1) >> shift) & 255);
}

// Why a bracket cannot begin on this output: a selected target is drawn
// into, never presented.
ErrorCode output_refuses_bracket(const OutputState& o)
{
  switch (o.device.kind) {
    case OBJ_BGPIC: return ERR_SELECTBG;
    case OBJ_BRUSH:
      if (o.dbuf_active) return ERR_ENDDOUBLEBUFFER;
      if (o.current_bgpic && o.current_bgpic->proxy_kind == OBJ_ANIM) return ERR_SELECTANIM;
      return ERR_SELECTBRUSH;
    case OBJ_MASK: return ERR_SELECTMASK;
    case OBJ_ALPHACHANNEL: return ERR_SELECTALPHACHANNEL;
    default: return ERR_NONE;
  }
}

// An option string read whole ("" when absent).
std::string option_text(VmState* s, int table, const char* field)
{
  char* copy = nullptr;
  size_t length = 0;
  if (!opt_get_string_dup(s, table, field, 0, nullptr, &copy, &length, nullptr) || !copy) return {};
  std::string text(copy, length);
  // The string was duplicated for this function, which has to free it once text holds its own
  // copy.
  mem_free(copy);
  return text;
}

}  // namespace

// Keeps the bits a screen pixel can hold: five per channel at depth 15, six for green at depth 16,
// so white becomes 0xF8F8F8 or 0xF8FCF8. Both masks also drop the top byte, while other depths
// return the colour whole.
uint32_t screen_real_color(uint32_t c)
{
  switch (pixel_format_depth(heap_screen_format())) {
    case 15: return c & 0xF8F8F8u;
    case 16: return c & 0xF8FCF8u;
    default: return c;
  }
}

int cmd_red(VmState* s) { return channel(s, 16); }
int cmd_green(VmState* s) { return channel(s, 8); }
int cmd_blue(VmState* s) { return channel(s, 0); }

int cmd_rgb(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  // Channels are not clamped: a value past 255 runs into the next one.
  return push(s, (colour_arg(s, 1) << 16) | (colour_arg(s, 2) << 8) | colour_arg(s, 3));
}

// The second colour's top byte is not cleared, so whatever it holds is ORed into the first
// argument. Given 128 and 0xFF0000 the result is 0x80FF0000.
int cmd_argb(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  return push(s, (colour_arg(s, 1) << 24) | colour_arg(s, 2));
}

int cmd_get_real_color(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return push(s, screen_real_color(colour_arg(s, 1)));
}

int cmd_mix_rgb(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  const uint32_t c1 = colour_arg(s, 1), c2 = colour_arg(s, 2);
  const double ratio = arg_number_or_percent(s, 3, 255, 0, nullptr);
  if (!(ratio >= 0 && ratio <= 255)) return ERR_WRONGUSAGE;  // NaN too
  uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((c1 >> shift) & 255), b = static_cast<int>((c2 >> shift) & 255);
    // Dividing by 256 keeps the result between a and b, so no channel spills into its neighbour.
    // From 0 to 255 at ratio 128 the step is 127.5, floored to 127; from 255 to 0 it is -127.5,
    // floored to -128, which gives 127 as well.
    const int ch = a + static_cast<int>(std::floor(ratio * (b - a) / 256));
    mixed |= static_cast<uint32_t>(ch) << shift;
  }
  return push(s, mixed);
}

int cmd_get_random_color(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // The upper bound keeps the index inside the table even if the product reached the count.
  const int i = std::min(kRandomColourCount - 1, static_cast<int>(rand48_next() * kRandomColourCount));
  const uint32_t e = kRandomColours[i];
  // Entries hold four bits per channel, and times 17 spreads them over 0 to 255: an entry of 0xF80
  // becomes 0xFF8800.
  return push(s, ((e >> 8) & 15) * 17 << 16 | ((e >> 4) & 15) * 17 << 8 | (e & 15) * 17);
}

int cmd_get_pen(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  // Pens outside the range are pulled in, not refused: 300 reads pen 255. Without a palette the
  // answer is kNoColor.
  const int n = std::clamp(arg_check_int(s, 1), 0, 255);
  const BgPicRecord* p = current_bgpic();
  return push(s, p && p->palette ? p->palette[n] : kNoColor);
}

int cmd_vwait(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vwait_current_display(s, 0);
  return 0;
}

int cmd_set_fps_limit(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  graphics_set_fps_limit(arg_check_int(s, 1));
  return 0;
}

int cmd_get_fps_limit(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  return push(s, graphics_fps_limit());
}

int cmd_is_picture(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  // The file layer's buffer holds the name only until its next lookup.
  const std::string file = arg_check_file_name(s, 1, 0, nullptr);
  std::string loader, adapter;
  if (!arg_is_absent(s, 2) && vm_type(s, 2) != VMAPI_TNIL) {
    arg_check_table(s, 2);
    loader = option_text(s, 2, "loader");
    adapter = option_text(s, 2, "adapter");
  }
  PictureIdentity id;
  const int picture = picture_identify(file.c_str(), loader.c_str(), adapter.c_str(), &id);
  // Only a negative result is an error; zero is returned to the script along with the table.
  if (picture < 0) return ERR_MEM;
  push(s, picture);
  vm_new_table(s);
  table_set_int(s, "width", id.width);
  table_set_int(s, "height", id.height);
  table_set_int(s, "alpha", id.has_alpha);
  table_set_int(s, "vector", id.scalable);
  table_set_int(s, "transparency", id.has_transparent_pen);
  return 2;
}

int cmd_set_draw_tags_default(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  // The table changes the defaults in force; what it leaves out stays.
  TransformRecord t;
  ObjectAttributes a;
  copy_default_transform(&t);
  copy_default_attrs(&a);
  // Reading works on copies, so a bad table returns here with the defaults in force unchanged.
  if (ErrorCode code = read_object_attrs(s, 1, 0, 0, 0, 0, 0, &t, &a, 0)) return code;
  set_default_drawing_attrs(&t, &a);
  return 0;
}

int cmd_begin_refresh(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  bool force = arg_opt_int(s, 1, 0) != 0;
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  // Hooks that mirror whole frames ask for brackets too.
  force = force || display_hooks_keep_brackets(d);
  // Brackets only matter where a present costs a whole frame.
  if (!(d->autoscale && display_scaled(d)) && !d->adapter_full_refresh && !force) return 0;
  if (ErrorCode code = output_refuses_bracket(d->output)) return code;
  if (d->refresh_held) return ERR_WRONGUSAGE;
  d->refresh_held = 1;
  return 0;
}

int cmd_end_refresh(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  if (!d->refresh_held) return 0;
  // Cleared before the refresh, which would otherwise still find the bracket held.
  d->refresh_held = 0;
  return display_refresh(s, d, 0);
}

int cmd_dump_video_time(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  return push(s, -1);
}

// Takes two rectangles as x, y, width, height. 0,0,100,100 and 50,60,100,100 meet in 50,60,50,40.
// Rectangles that only touch have a width or height of 0 and give four zeros, like those apart.
// The 64-bit sums keep a position near the integer limit from wrapping when its width is added.
int cmd_intersection(VmState* s)
{
  arg_check_count(s, 8, 8, 0, 0);
  int64_t v[8];
  for (int i = 0; i < 8; i++) v[i] = arg_check_int(s, i + 1);
  const int64_t x = std::max(v[0], v[4]), y = std::max(v[1], v[5]);
  const int64_t w = std::min(v[0] + v[2], v[4] + v[6]) - x, h = std::min(v[1] + v[3], v[5] + v[7]) - y;
  const bool meet = w > 0 && h > 0;
  push(s, meet ? x : 0);
  push(s, meet ? y : 0);
  push(s, meet ? w : 0);
  return push(s, meet ? h : 0) + 3;
}
