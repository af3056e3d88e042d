// The "filters" tables of layer styles and of the drawing options: read
// into the 21 filter slots and written back from them, both through the
// filter chain's table of names, templates and defaults, so what one
// writes the other reads back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/error_text.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"
#include "layers/filter_chain.h"
#include "layers/layer_style.h"
#include "media/anim/play_anim.h"

namespace {

constexpr const char* kFilters = "filters";

ErrorCode fail_text(ErrorCode code, const char* text)
{
  set_error_arg_string(text);
  return code;
}

// The argument on the top for place i of the filter's template.
ErrorCode read_arg(VmState* s, const FilterInfo& f, int i, double* out)
{
  const int t = vm_type(s, -1);
  if (f.args[i] == 'L' && t == VMAPI_TSTRING) {
    double v = 0;
    int percent = 0;
    if (!parse_number_percent(vm_to_string(s, -1), &v, &percent)) return fail_text(ERR_NUMTABLEARG, "args");
    if (percent) v = v * 255 / 100;
    *out = v;
  } else if (t == VMAPI_TNUMBER) {
    *out = vm_to_number(s, -1);
  } else {
    return fail_text(ERR_NUMTABLEARG, "args");
  }
  if (!std::isfinite(*out)) return f.args[i] == 'R' ? ERR_WRONGUSAGE : ERR_NONE;
  // A level is a byte whatever was asked.
  if (f.args[i] == 'L') *out = std::clamp(*out, 0.0, 255.0);
  return ERR_NONE;
}

// Entry n of the array (the entry table on the top) into its slot.
ErrorCode read_entry(VmState* s, int n, FilterSlot* slots)
{
  const int entry = vm_get_top(s);
  vm_push_string(s, "name");
  vm_get_table(s, entry);
  const int name_type = vm_type(s, -1);
  if (name_type == VMAPI_TNIL) return fail_text(ERR_NOFILTERNAME, std::to_string(n).c_str());
  if (name_type != VMAPI_TSTRING) return fail_text(ERR_STRTABLEARG, "name");
  const std::string name = vm_to_string(s, -1);
  vm_set_top(s, entry);
  const FilterInfo* f = filter_by_name(name.c_str());
  if (!f) return fail_text(ERR_UNKNOWNFILTER, name.c_str());

  FilterSlot slot{};
  filter_slot_set_defaults(&slot, *f);
  slot.enabled = 1;
  auto number = [&](const char* key, double* out) -> ErrorCode {
    vm_push_string(s, key);
    vm_get_table(s, entry);
    const int t = vm_type(s, -1);
    ErrorCode code = ERR_NONE;
    if (t == VMAPI_TNUMBER)
      *out = vm_to_number(s, -1);
    else if (t != VMAPI_TNIL)
      code = fail_text(ERR_NUMTABLEARG, key);
    vm_set_top(s, entry);
    return code;
  };
  double disable = 0, priority = 0;
  if (ErrorCode code = number("disable", &disable)) return code;
  if (ErrorCode code = number("priority", &priority)) return code;
  // The slot holds a byte: 256 would run last as 0.
  slot.priority = static_cast<uint8_t>(number_to_i32(std::clamp(priority, 0.0, 255.0)));

  vm_push_string(s, "args");
  vm_get_table(s, entry);
  const int args_type = vm_type(s, -1);
  if (args_type == VMAPI_TTABLE) {
    const int args = vm_get_top(s);
    const int count = static_cast<int>(std::strlen(f->args));
    for (int i = 0; i < count; i++) {
      vm_raw_get_index(s, args, i);
      if (vm_type(s, -1) != VMAPI_TNIL) {
        double v = 0;
        if (ErrorCode code = read_arg(s, *f, i, &v)) return code;
        filter_slot_set_arg(&slot, *f, i, v);
      }
      vm_set_top(s, args);
    }
  } else if (args_type != VMAPI_TNIL) {
    return fail_text(ERR_TABEXPECTED2, "args");
  }
  vm_set_top(s, entry);
  if (disable != 0 && !std::isnan(disable)) slot = FilterSlot{};
  slots[f->slot] = slot;
  return ERR_NONE;
}

// The seam of the drawing options.
ErrorCode parse_for_options(VmState* s, int index, FilterSlot* slots) { return parse_layer_filters(s, index, slots, nullptr); }

}  // namespace

ErrorCode parse_layer_filters(VmState* s, int index, FilterSlot* slots, int* present)
{
  if (present) *present = 0;
  if (index < 0 && index > AUX_REGISTRY) index = vm_get_top(s) + index + 1;
  const int top = vm_get_top(s);
  vm_push_string(s, kFilters);
  vm_get_table(s, index);
  const int t = vm_type(s, -1);
  if (t == VMAPI_TNIL) {
    vm_set_top(s, top);
    return ERR_NONE;
  }
  if (present) *present = 1;
  if (t != VMAPI_TTABLE) {
    vm_set_top(s, top);
    return fail_text(ERR_TABEXPECTED2, kFilters);
  }
  const int array = vm_get_top(s);
  FilterSlot work[FILTER_SLOT_COUNT];
  std::memcpy(work, slots, sizeof work);
  ErrorCode code = ERR_NONE;
  for (int n = 0; !code; n++) {
    vm_raw_get_index(s, array, n);
    const int et = vm_type(s, -1);
    if (et == VMAPI_TNIL) break;
    code = et == VMAPI_TTABLE ? read_entry(s, n, work) : fail_text(ERR_TABEXPECTED2, kFilters);
    vm_set_top(s, array);
  }
  vm_set_top(s, top);
  if (!code) std::memcpy(slots, work, sizeof work);
  return code;
}

void push_layer_filters(VmState* s, const FilterSlot* slots)
{
  vm_push_string(s, kFilters);
  vm_new_table(s);
  int n = 0;
  for (const FilterInfo& f : kFilterTable) {
    const FilterSlot& slot = slots[f.slot];
    if (!slot.enabled) continue;
    vm_new_table(s);
    table_set_string(s, "name", f.name);
    table_set_int(s, "priority", slot.priority);
    vm_push_string(s, "args");
    vm_new_table(s);
    for (int i = 0; f.args[i]; i++) {
      vm_push_number(s, filter_slot_arg(slot, f, i));
      vm_raw_set_index(s, -2, i);
    }
    vm_set_table(s, -3);
    vm_raw_set_index(s, -2, n++);
  }
  vm_set_table(s, -3);
}

void layer_style_install()
{
  set_layer_filter_parser(parse_for_options);
  // PlayAnim on a display with layers steps its layer's frame as NextFrame does.
  play_anim_set_layer_frame(set_layer_pos_frame);
}
