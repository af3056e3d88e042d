/*
 * Moves gradients between script values and a GradientSpec. The argument and option readers settle
 * the style first, then hand over to read_gradient_table, which picks the fields by that style and
 * their names by the key set. An absent fraction or colour list leaves the spec as it stood, so
 * defaults must be in place before the table is read.
 */
#include "layers/gradient_args.h"

#include <algorithm>

#include "core/args/command_args.h"
#include "core/args/gradient_table.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/vm/vm.h"

const GradientKeys kGradientTableKeys = {"centerx", "centery", "balance", "border", "colors"};
const GradientKeys kGradientOptionKeys = {"gradientcenterx", "gradientcentery", "gradientbalance", "gradientborder",
                                          "gradientcolors"};

namespace {

ErrorCode field_error(ErrorCode code, const char* key)
{
  set_error_arg_string(key);
  return code;
}

// A fraction field: 0..1 when present.
ErrorCode read_fraction(VmState* s, int index, const char* key, double* out)
{
  double v = 0;
  // An absent field leaves *out alone, so the default already there survives.
  if (!opt_get_double(s, index, key, &v, nullptr)) return ERR_NONE;
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(v >= 0 && v <= 1)) return ERR_WRONGUSAGE;
  *out = v;
  return ERR_NONE;
}

// The colour stops of the table on the stack top.
ErrorCode read_stops(VmState* s, GradientSpec* g, const char* key)
{
  int pairs = 0;
  // Colours sit at even indexes with their positions behind them, and the first nil colour ends
  // the list: {c0, 0, c1, 1} counted from index 0 stops at i = 4 with pairs = 2.
  for (int i = 0;; i += 2) {
    vm_raw_get_index(s, -1, i);
    const int colour_type = vm_type(s, -1);
    if (colour_type == VM_TNIL) {
      vm_set_top(s, -2);
      break;
    }
    vm_raw_get_index(s, -2, i + 1);
    const int position_type = vm_type(s, -1);
    const double colour = vm_to_number(s, -2), position = vm_to_number(s, -1);
    // Both values are popped before any check, so each return below leaves just the table on top,
    // as the caller's own pop expects.
    vm_set_top(s, -3);
    if (colour_type != VM_TNUMBER) return field_error(ERR_NUMTABLEARG, key);
    if (position_type == VM_TNIL) return ERR_MISSINGPARAMTR;
    if (position_type != VM_TNUMBER) return field_error(ERR_NUMTABLEARG, key);
    if (!(position >= 0 && position <= 1)) return ERR_WRONGUSAGE;
    // Tested before the store, which would otherwise write past the array.
    if (pairs == GRADIENT_MAX_STOPS) return ERR_INTERNAL;
    g->stops[pairs++] = GradientColourStop{number_to_u32(colour) & 0xFFFFFF, position};
  }
  // A single stop is refused, an empty list is accepted. The count is stored only once the whole
  // list has passed.
  if (pairs == 1) return ERR_WRONGUSAGE;
  g->stop_count = pairs;
  return ERR_NONE;
}

}  // namespace

ErrorCode read_gradient_table(VmState* s, int index, GradientSpec* g, const GradientKeys& keys, int* colours_given)
{
  if (colours_given) *colours_given = 0;
  ErrorCode code;
  if (g->style == GRADIENT_RADIAL || g->style == GRADIENT_CONICAL) {
    if ((code = read_fraction(s, index, keys.centre_x, &g->center_x)) != ERR_NONE ||
        (code = read_fraction(s, index, keys.centre_y, &g->center_y)) != ERR_NONE ||
        (code = read_fraction(s, index, keys.balance, &g->balance)) != ERR_NONE ||
        (code = read_fraction(s, index, keys.border, &g->border)) != ERR_NONE)
      return code;
  }
  vm_push_string(s, keys.colours);
  // The pushed key shifts relative indexes by one: -1 has become -2, while a positive index still
  // holds.
  vm_get_table(s, index < 0 ? index - 1 : index);
  if (vm_type(s, -1) == VM_TNIL) {
    vm_set_top(s, -2);
    return ERR_NONE;
  }
  if (vm_type(s, -1) != VM_TTABLE) {
    vm_set_top(s, -2);
    return field_error(ERR_TABEXPECTED, keys.colours);
  }
  code = read_stops(s, g, keys.colours);
  vm_set_top(s, -2);
  if (!code && colours_given) *colours_given = g->stop_count != 0;
  return code;
}

ErrorCode read_gradient_args(VmState* s, int index, GradientSpec* g)
{
  int type = g->style;
  gradient_defaults(g, 0);
  if (type == 0 || type == 1) {
    g->style = GRADIENT_LINEAR;
    g->angle = type == 1 ? 90 : 0;
  } else {
    g->style = type;
  }
  // Tests the type as it came in, not g->style, which by now says LINEAR for 0 and 1 as well.
  if (type == GRADIENT_LINEAR || type == GRADIENT_CONICAL) g->angle = arg_opt_int(s, index, 0);
  if (arg_is_absent(s, index + 1)) return ERR_NONE;
  if (vm_type(s, index + 1) != VM_TTABLE) arg_raise_index(s, ERR_TABEXPECTED, index + 1);
  return read_gradient_table(s, index + 1, g, kGradientTableKeys, nullptr);
}

ErrorCode read_gradient_options(VmState* s, int index, GradientSpec* g, int keep, int reset)
{
  if (reset) gradient_defaults(g, keep);
  // The style must be read before read_gradient_table, which takes the fractions only for RADIAL
  // and CONICAL.
  opt_get_int(s, index, "gradientstyle", &g->style, nullptr);
  opt_get_color(s, index, "gradientstartcolor", &g->start_color, nullptr);
  opt_get_color(s, index, "gradientendcolor", &g->end_color, nullptr);
  opt_get_int(s, index, "gradientangle", &g->angle, nullptr);
  return read_gradient_table(s, index, g, kGradientOptionKeys, nullptr);
}

void table_set_gradient_spec(VmState* s, const char* prefix, const GradientSpec& g)
{
  GradientStopValue stops[GRADIENT_MAX_STOPS];
  // Keeps the loop inside the local array whatever count the spec carries.
  const int count = std::clamp(g.stop_count, 0, GRADIENT_MAX_STOPS);
  for (int i = 0; i < count; i++) stops[i] = GradientStopValue{double(g.stops[i].colour), g.stops[i].position};
  table_set_gradient(s, prefix, GradientTableValues{double(g.style), double(g.start_color), double(g.end_color),
                                                    double(g.angle), g.center_x, g.center_y, g.balance, g.border,
                                                    stops, count});
}
