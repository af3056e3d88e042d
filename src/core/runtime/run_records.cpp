// The run records in the machine's registry, the applet's version test and
// its source map.
#include "core/runtime/run_records.h"

#include <cstdio>
#include <cstring>

#include "core/auxlib/auxlib.h"
#include "core/error/error.h"

namespace {
// Stands in when a caller has no machine at hand; it stays NULL until the records are published.
VmState* g_startup_vm = nullptr;
}

void runtime_publish_records(VmState* vm, RunOptions* options, AppletRecord* applet) {
  g_startup_vm = vm;
  vm_registry_set_pointer(vm, "applet", applet);
  vm_registry_set_pointer(vm, "clargs", options);
  // This key waits on the stack while the inner table is built above it, and the last raw set then
  // stores that table under it in the registry.
  vm_push_string(vm, "inclevels");
  vm_new_table(vm);
  vm_push_string(vm, "count");
  vm_push_number(vm, 0);
  vm_raw_set(vm, -3);
  vm_raw_set(vm, AUX_REGISTRY);
  vm_push_string(vm, "_g");
  vm_push_value(vm, AUX_GLOBALS);
  vm_raw_set(vm, AUX_GLOBALS);
}

AppletRecord* get_applet_record(VmState* vm) {
  if (!vm) vm = g_startup_vm;
  if (!vm) return nullptr;
  return static_cast<AppletRecord*>(vm_registry_get_userdata(vm, "applet"));
}

RunOptions* get_clargs_record(VmState* vm) {
  if (!vm) vm = g_startup_vm;
  if (!vm) return nullptr;
  return static_cast<RunOptions*>(vm_registry_get_userdata(vm, "clargs"));
}

int runtime_require_version(VmState* vm, int major, int minor) {
  const AppletRecord* applet = get_applet_record(vm);
  // Before an applet has been read there is no version to judge, so the test passes.
  if (!applet || !applet->applet_read) return 1;
  // The minor number counts only when the majors are equal: 7.1 satisfies 7.0 and 6.5, but not 7.2
  // or 8.0.
  if (applet->version_major > major ||
      (applet->version_major == major && applet->version_minor >= minor))
    return 1;
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d", major, minor);
  set_error_arg_string(text);
  return 0;
}

int source_map_lookup(const AppletRecord* applet, const char* source, int raw_line,
                      const char** file, int* line) {
  if (!applet) return 0;
  // Chunks loaded without a name carry a source beginning with '?'; their
  // map entries carry the empty chunk name.
  const char* key = (source && source[0] != '?') ? source : "";
  for (const SourceMapEntry* e = applet->source_map; e; e = e->next) {
    if (std::strcmp(e->chunk_name, key) != 0) continue;
    if (raw_line < e->first_line || raw_line > e->last_line) continue;
    if (file) *file = e->file_name;
    if (line) *line = raw_line + e->file_start_line - e->first_line + 1;
    return 1;
  }
  return 0;
}
