/*
 * Keeps a window's position, size and scale in the preferences and hands them back at a later
 * start. display_save_placement replaces the display's entry under its id and saves the
 * preferences. read_placement, registered by display_placement_install, accepts an entry only if
 * it was windowed and its scale and sizeable settings match the caller's. Both work on the VM
 * stack and put its top back before they return.
 */
#include "display/display_placement.h"

#include <cstring>

#include "core/applet/declared_objects.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "display/display_record.h"
#include "stdlib/system/prefs.h"

namespace {

constexpr const char* kPlacement = "__placement";

// table[key] of the table at index (a positive index); a new table is made
// and stored when there is none. It is left on the top.
void push_subtable(VmState* vm, int index, bool numbered, int id, const char* key)
{
  // The key is needed twice when the table is missing, since the lookup uses up the first one.
  auto push_key = [&] {
    if (numbered)
      vm_push_number(vm, id);
    else
      vm_push_string(vm, key);
  };
  push_key();
  vm_get_table(vm, index);
  if (vm_type(vm, -1) == VMAPI_TTABLE) return;
  vm_set_top(vm, -2);
  vm_new_table(vm);
  push_key();
  // The copy goes into the parent with the key, so the new table itself stays on the top for the
  // caller.
  vm_push_value(vm, -2);
  vm_set_table(vm, index);
}

// The number of a field of the table on the top, fallback when it is none.
double number_of(VmState* vm, const char* key, double fallback)
{
  vm_push_string(vm, key);
  vm_get_table(vm, -2);
  double v = vm_type(vm, -1) == VMAPI_TNUMBER ? vm_to_number(vm, -1) : fallback;
  vm_set_top(vm, -2);
  return v;
}

int read_placement(VmState* vm, int id, int autoscale, int layerscale, int sizeable, SavedPlacement* out)
{
  const int base = vm_get_top(vm);
  int found = 0;
  if (prefs_load(vm, 0) == ERR_NONE && vm_type(vm, -1) == VMAPI_TTABLE) {
    vm_push_string(vm, kPlacement);
    vm_get_table(vm, -2);
    if (vm_type(vm, -1) == VMAPI_TTABLE) {
      vm_push_number(vm, id);
      vm_get_table(vm, -2);
      // An entry saved in full-screen holds only "active" as 0, so it fails here and out stays
      // untouched. The flags compare as truth values: a stored 1 matches any non-zero argument.
      if (vm_type(vm, -1) == VMAPI_TTABLE && number_of(vm, "active", 0) != 0 &&
          (number_of(vm, "autoscale", 0) != 0) == (autoscale != 0) &&
          (number_of(vm, "layerscale", 0) != 0) == (layerscale != 0) &&
          (number_of(vm, "sizeable", 0) != 0) == (sizeable != 0)) {
        out->x = number_to_i32(number_of(vm, "x", 0));
        out->y = number_to_i32(number_of(vm, "y", 0));
        out->width = number_to_i32(number_of(vm, "width", 0));
        out->height = number_to_i32(number_of(vm, "height", 0));
        out->scale_width = number_to_i32(number_of(vm, "scalewidth", 0));
        out->scale_height = number_to_i32(number_of(vm, "scaleheight", 0));
        vm_push_string(vm, "osdata");
        vm_get_table(vm, -2);
        if (vm_type(vm, -1) == VMAPI_TSTRING) out->osdata.assign(vm_to_string(vm, -1), vm_strlen(vm, -1));
        found = 1;
      }
    }
  }
  vm_set_top(vm, base);
  return found;
}

}  // namespace

ErrorCode display_save_placement(VmState* vm, DisplayRecord* d)
{
  if (!vm || !(d->style & DSTYLE_REMEMBERPOSITION) || d->header.ref.handle) return ERR_NONE;
  const int base = vm_get_top(vm);
  ErrorCode code = prefs_load(vm, 0);
  if (code) {
    vm_set_top(vm, base);
    return code;
  }
  const int prefs = vm_get_top(vm);
  push_subtable(vm, prefs, false, 0, kPlacement);
  const int all = vm_get_top(vm);
  // A fresh entry each time: nothing of an earlier mode lingers.
  vm_push_number(vm, d->header.ref.id);
  vm_new_table(vm);
  const bool windowed = !d->full_screen && !d->fake_fullscreen && !d->fullscreen_scaled;
  table_set_int(vm, "active", windowed ? 1 : 0);
  if (windowed) {
    table_set_int(vm, "x", d->ev.window_x);
    table_set_int(vm, "y", d->ev.window_y);
    table_set_int(vm, "width", d->ev.width);
    table_set_int(vm, "height", d->ev.height);
    // The bars are added back to give the whole scaled extent: a scale width of 800 with bars of
    // 100 on both sides is stored as 1000. An unscaled display stores 0.
    table_set_int(vm, "scalewidth", d->scale_width ? d->scale_width + d->letterbox_left + d->letterbox_right : 0);
    table_set_int(vm, "scaleheight", d->scale_height ? d->scale_height + d->letterbox_top + d->letterbox_bottom : 0);
    table_set_int(vm, "autoscale", d->autoscale ? 1 : 0);
    table_set_int(vm, "layerscale", d->layerscale ? 1 : 0);
    table_set_int(vm, "sizeable", (d->style & DSTYLE_SIZEABLE) ? 1 : 0);
    const WindowSpec& s = d->spec;
    vm_push_string(vm, "osdata");
    vm_push_lstring(vm, reinterpret_cast<const char*>(s.placement_data),
                    s.placement_length > 0 ? static_cast<size_t>(s.placement_length) : 0);
    vm_set_table(vm, -3);
  }
  vm_set_table(vm, all);
  // Set before the save, so a failed write still changes the restore size; a failed load returns
  // earlier and leaves it.
  d->restore_width = d->ev.width;
  d->restore_height = d->ev.height;
  code = prefs_save(vm, prefs);
  vm_set_top(vm, base);
  return code;
}

void display_placement_install() { preload_set_placement_reader(read_placement); }
