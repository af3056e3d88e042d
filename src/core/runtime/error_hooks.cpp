// Connects the error module (below the machine) with what only the runtime
// knows: the switches, the running applet's source map and the call stack.
#include "core/debug/debug.h"
#include "core/error/error.h"
#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"

namespace {

int positions_valid(VmState*) { return runtime_positions_valid(); }
int in_error_handler(VmState*) { return runtime_error_handler_nesting(); }
int exit_on_error(VmState*) { return runtime_exit_on_error(); }

int map_source_line(VmState* vm, const char* source, int raw_line, const char** file, int* line) {
  return source_map_lookup(get_applet_record(vm), source, raw_line, file, line);
}

void throw_error(VmState* vm, ErrorCode code) { vm_throw(vm, code); }

}  // namespace

void runtime_install_error_hooks() {
  ErrorHooks hooks = error_hooks();
  hooks.capture_position = debug_capture_position;
  hooks.positions_valid = positions_valid;
  hooks.error_handler_depth = in_error_handler;
  hooks.exit_on_error = exit_on_error;
  hooks.map_source_line = map_source_line;
  if (!hooks.throw_error) hooks.throw_error = throw_error;
  set_error_hooks(hooks);
}
