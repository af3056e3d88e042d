/*
 * Writes a gradient's scalar values under prefixed keys into the table on the stack top and then,
 * when there are stops, one nested array holding them flat.
 */
#include "core/args/gradient_table.h"

#include <cstdio>

#include "core/args/command_args.h"
#include "core/vm/vm.h"

namespace {

void set_key(VmState* s, const char* prefix, const char* key, double value)
{
  char name[64];
  std::snprintf(name, sizeof name, "%s%s", prefix, key);
  table_set_double(s, name, value);
}

}  // namespace

void table_set_gradient(VmState* s, const char* prefix, const GradientTableValues& g)
{
  set_key(s, prefix, "style", g.style);
  set_key(s, prefix, "startcolor", g.start_color);
  set_key(s, prefix, "endcolor", g.end_color);
  set_key(s, prefix, "angle", g.angle);
  set_key(s, prefix, "centerx", g.center_x);
  set_key(s, prefix, "centery", g.center_y);
  set_key(s, prefix, "balance", g.balance);
  set_key(s, prefix, "border", g.border);
  if (g.stop_count <= 0) return;
  char name[64];
  std::snprintf(name, sizeof name, "%scolors", prefix);
  vm_push_string(s, name);
  vm_new_table(s);
  // Stop i fills indices 2i and 2i + 1, so two stops fill 0 to 3.
  for (int i = 0; i < g.stop_count; i++) {
    vm_push_number(s, g.stops[i].colour);
    vm_raw_set_index(s, -2, 2 * i);
    vm_push_number(s, g.stops[i].position);
    vm_raw_set_index(s, -2, 2 * i + 1);
  }
  // Here -3 is the caller's table, beneath the key and the finished array.
  vm_set_table(s, -3);
}
