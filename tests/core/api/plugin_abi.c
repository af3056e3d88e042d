/* Compiled as C: proves the plug-in header holds no C++, and acts as a
 * plug-in command that reaches the machine only through the table. */
#include "pantomime/vm_api.h"

static const VmApiTable *g_api;

void c_plugin_set_api(const VmApiTable *api) { g_api = api; }

/* Sums its number arguments and returns the sum and a greeting. */
int c_plugin_sum(struct VmState *s) {
  int n = g_api->vm_get_top(s);
  double sum = 0;
  int i;
  for (i = 1; i <= n; i++) sum += g_api->arg_check_number(s, i);
  g_api->vm_push_number(s, sum);
  g_api->vm_push_string(s, "from C");
  return 2;
}

size_t c_plugin_slot_count(void) { return sizeof(VmApiTable) / sizeof(void (*)(void)); }
