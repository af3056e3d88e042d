/*
 * Holds the single draw style in a file-level variable and gives scripts commands to change and
 * read it. The form and fill setters edit a copy, pass it through validation and only then assign
 * it back, so an early return changes nothing. Helpers work on whatever style or shadow values
 * they are handed: they clamp it, compute the room a shadow needs, or move effects into layer
 * attributes. That last step alters the style and colour it is given, so it must get a shape's own
 * copy and not the shared style.
 */
#include "layers/draw_style.h"

#include <algorithm>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/events/draw_attrs.h"
#include "core/vm/vm.h"
#include "layers/gradient_args.h"

namespace {

FillStyle g_draw_style;

// Also guards the table index in shadow_margins, so the range must match the eight rows there.
bool valid_dir(int32_t dir) { return dir >= 0 && dir <= 7; }

// Keeps all 32 bits, top byte included; a caller that wants plain RGB masks the result itself, as
// the gradient colours do.
uint32_t arg_color(VmState* s, int index) { return number_to_u32(arg_check_number(s, index)); }

}  // namespace

FillStyle* draw_style_get() { return &g_draw_style; }

void draw_style_defaults(FillStyle* style)
{
  *style = FillStyle{};
  style->fill_type = FILLNONE;
  style->form_flags = FORM_NORMAL;
  style->gradient.start_color = 0x0000FF;
  style->gradient.end_color = 0;
  gradient_defaults(&style->gradient, 0);
  DrawStyleTail& d = style->tail.draw;
  d.border_size = 2;
  d.border_color = 0x0093DD;
  d.shadow_size = 4;
  d.shadow_dir = DRAW_SHADOW_DIR_DEFAULT;
  d.shadow_color = 0;
  d.line_width = 1;
}

void draw_style_reset() { draw_style_defaults(&g_draw_style); }

void fill_style_validate(FillStyle* style)
{
  // Sizes are pulled to the nearest limit, so 0 becomes 1 and 100 becomes 64, while a bad
  // direction or fill type falls back to its default, because the nearest value would mean
  // something unrelated.
  DrawStyleTail& d = style->tail.draw;
  d.line_width = std::max(d.line_width, 1);
  d.shadow_size = std::clamp(d.shadow_size, DRAW_EDGE_MIN, DRAW_EDGE_MAX);
  d.border_size = std::clamp(d.border_size, DRAW_EDGE_MIN, DRAW_EDGE_MAX);
  if (!valid_dir(d.shadow_dir)) d.shadow_dir = DRAW_SHADOW_DIR_DEFAULT;
  if (style->fill_type < FILLNONE || style->fill_type > FILLTEXTURE) style->fill_type = FILLNONE;
}

bool fill_style_valid(const FillStyle* style)
{
  // The limits are written out a second time here, so a limit changed in fill_style_validate has
  // to be changed in this test as well.
  const DrawStyleTail& d = style->tail.draw;
  auto edge = [](int32_t v) { return v >= DRAW_EDGE_MIN && v <= DRAW_EDGE_MAX; };
  return d.line_width >= 1 && edge(d.shadow_size) && edge(d.border_size) && valid_dir(d.shadow_dir) &&
         style->fill_type >= FILLNONE && style->fill_type <= FILLTEXTURE;
}

ShadowMargins shadow_margins(int32_t size, int32_t dir)
{
  // Which sides a shadow in each direction reaches past: left, top, right, bottom.
  static const uint8_t kSides[8][4] = {
      {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 1},
      {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 0}, {1, 1, 0, 0},
  };
  const uint8_t* side = kSides[valid_dir(dir) ? dir : DRAW_SHADOW_DIR_DEFAULT];
  // The table holds 0 or 1 for each side, so the product is either nothing or the full size. Size
  // 4 in direction 3 gives left 0, top 0, right 4, bottom 4; diagonal directions reach past two
  // sides, straight ones past one.
  return ShadowMargins{side[0] * size, side[1] * size, side[2] * size, side[3] * size};
}

void shadow_dir_offset(int32_t dir, int32_t size, int64_t* width, int64_t* height)
{
  // No direction reaches both left and right or both top and bottom, so size is added at most once
  // to each measure. A 10 x 10 shape with size 4 becomes 14 x 14 in direction 3 and 10 x 14 in
  // direction 0.
  const ShadowMargins m = shadow_margins(size, dir);
  if (m.left || m.right) *width += size;
  if (m.top || m.bottom) *height += size;
}

void style_bits_to_attrs(FillStyle* style, ObjectAttributes* a, uint32_t* color)
{
  DrawStyleTail& d = style->tail.draw;
  if (style->form_flags & FORM_EDGE) {
    // Clearing the bit leaves the effect in one place only: the attributes now carry it and the
    // style copy no longer asks for it.
    style->form_flags &= ~uint32_t(FORM_EDGE);
    a->border = BorderAttrs{1, d.border_color, d.border_size};
    a->changed = 1;
  }
  if (style->form_flags & FORM_SHADOW) {
    style->form_flags &= ~uint32_t(FORM_SHADOW);
    a->shadow.on = 1;
    a->shadow.color = d.shadow_color;
    a->shadow.size = d.shadow_size;
    a->shadow.direction = d.shadow_dir;
    a->changed = 1;
  }
  // Runs after the edge step and assigns the same border, so with both in force the thick outline
  // replaces the edge border. A width of 5 gives a border of 2, and a width of 2 or 3 gives 1.
  if (style->fill_type == FILLNONE && d.line_width > 1) {
    // A thick outline is drawn one pixel wide with a layer border around it.
    a->border = BorderAttrs{1, *color & 0xFFFFFF, std::max(d.line_width / 2, 1)};
    // The width has moved into the border; left as it was, the style would still describe a thick
    // line.
    d.line_width = 1;
    a->changed = 1;
  }
  // Comes last because the colour is changed here; the border above masks the transparency byte
  // off for itself. 0x80FF0000 becomes transparency 128 and colour 0xFF0000.
  if (*color >> 24) {
    a->transparency = static_cast<int32_t>(*color >> 24);
    *color &= 0xFFFFFF;
    a->changed = 1;
  }
}

// ---- Commands -----------------------------------------------------------------------------

int cmd_set_form_style(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  const int count = vm_get_top(s);
  const uint32_t style = number_to_u32(arg_check_number(s, 1));
  FillStyle next = g_draw_style;
  DrawStyleTail& d = next.tail.draw;
  // The normal bit wins over all others in the same call and drops the effects set earlier.
  // Without it the new bits are added to the old ones: normal (1) followed by shadow (32) leaves
  // 33, and edge (64) after that leaves 97.
  if (style & FORM_NORMAL) {
    next.form_flags = FORM_NORMAL;
  } else {
    // Compared as a whole value, not as a bit, because the optional arguments mean different
    // things for shadow and edge. A combined style such as 96 has no arguments of its own, and
    // giving it some ends in ERR_TOOMANYARGS. Absent arguments keep the stored values.
    if (style == FORM_SHADOW) {
      if (!arg_is_absent(s, 2)) d.shadow_color = arg_color(s, 2);
      if (!arg_is_absent(s, 3)) d.shadow_size = arg_check_int(s, 3);
      if (!arg_is_absent(s, 4)) d.shadow_dir = arg_check_int(s, 4);
    } else if (style == FORM_EDGE) {
      if (count < 4) {
        if (!arg_is_absent(s, 2)) d.border_color = arg_color(s, 2);
        if (!arg_is_absent(s, 3)) d.border_size = arg_check_int(s, 3);
      }
    } else if (count > 1) {
      return ERR_TOOMANYARGS;
    }
    next.form_flags |= style;
  }
  fill_style_validate(&next);
  g_draw_style = next;
  return 0;
}

int cmd_get_form_style(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  const FillStyle& st = g_draw_style;
  const DrawStyleTail& d = st.tail.draw;
  vm_push_number(s, st.form_flags);
  // The table is a second result that exists only when a shadow or an edge is set; its keys depend
  // on which of the two bits are present.
  if (!(st.form_flags & (FORM_SHADOW | FORM_EDGE))) return 1;
  vm_new_table(s);
  if (st.form_flags & FORM_SHADOW) {
    table_set_uint(s, "shadowcolor", d.shadow_color);
    table_set_int(s, "shadowsize", d.shadow_size);
    table_set_int(s, "shadowdir", d.shadow_dir);
  }
  if (st.form_flags & FORM_EDGE) {
    table_set_int(s, "bordersize", d.border_size);
    table_set_uint(s, "bordercolor", d.border_color);
  }
  return 2;
}

int cmd_set_fill_style(VmState* s)
{
  arg_check_count(s, 1, 6, 0, 0);
  const int type = arg_check_int(s, 1);
  // Read into a copy: a failing argument leaves the draw style as it was.
  FillStyle next = g_draw_style;
  switch (type) {
    case FILLNONE:
      // An omitted width means 1, not the width in force before.
      next.tail.draw.line_width = arg_opt_int(s, 2, 1);
      break;
    case FILLCOLOR:
      break;
    case FILLGRADIENT: {
      GradientSpec& g = next.gradient;
      g.style = arg_check_int(s, 2);
      g.start_color = arg_color(s, 3) & 0xFFFFFF;
      g.end_color = arg_color(s, 4) & 0xFFFFFF;
      // The style is range-checked before the remaining arguments are read, so read_gradient_args
      // gets only a known gradient style.
      if (g.style < 0 || g.style > GRADIENT_CONICAL) return ERR_WRONGUSAGE;
      const ErrorCode code = read_gradient_args(s, 5, &g);
      if (code) return code;
      break;
    }
    case FILLTEXTURE:
      arg_check_object_ref(&next.texture, s, 2);  // looked up only when drawn
      next.tail.draw.texture_x = arg_opt_int(s, 3, 0);
      next.tail.draw.texture_y = arg_opt_int(s, 4, 0);
      break;
    default:
      return ERR_WRONGUSAGE;
  }
  next.fill_type = type;
  // Validation raises a width of 0 or less to 1 here, whereas cmd_set_line_width refuses the same
  // number with an error.
  fill_style_validate(&next);
  g_draw_style = next;
  return 0;
}

int cmd_get_fill_style(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  const FillStyle& st = g_draw_style;
  vm_push_number(s, st.fill_type);
  // A plain colour fill has no settings to report, so it returns the type alone without a table.
  if (st.fill_type == FILLCOLOR) return 1;
  vm_new_table(s);
  switch (st.fill_type) {
    case FILLNONE:
      table_set_int(s, "thickness", st.tail.draw.line_width);
      break;
    case FILLGRADIENT:
      // Types 0 and 1 were stored as LINEAR with their angle: "type" is the stored style too.
      table_set_int(s, "type", st.gradient.style);
      table_set_gradient_spec(s, "", st.gradient);
      break;
    case FILLTEXTURE:
      table_set_object_ref(s, "brush", st.texture);
      table_set_int(s, "x", st.tail.draw.texture_x);
      table_set_int(s, "y", st.tail.draw.texture_y);
      break;
  }
  return 2;
}

int cmd_set_line_width(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const int width = arg_check_int(s, 1);
  if (width <= 0) return ERR_WRONGUSAGE;
  // Written straight into the shared style: the test above already ensures the one limit this
  // field has.
  g_draw_style.tail.draw.line_width = width;
  return 0;
}

int cmd_get_line_width(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, g_draw_style.tail.draw.line_width);
  return 1;
}
