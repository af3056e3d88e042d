// Where the script was when it failed, the hooks of the layers above, and the
// handling of a failed command.
#include <cstring>

#include "core/error/error.h"
#include "base/text_util.h"

std::atomic<int> g_stop_flag{0};

namespace {

char g_source[1024] = "?";
char g_command[128] = "----";
// A value of -1 means no line is known; err_clear_position brings it back to that.
int g_line = -1;
int g_last_error = 0;
ErrorHooks g_hooks = {};

// The source map lookup shared by err_current_line and err_current_file.
bool lookup(VmState* vm, const char** file, int* line) {
  // Without a source map hook both callers fall back to their own defaults, -1 and "---".
  if (!g_hooks.map_source_line) return false;
  // The "?" placeholder goes to the hook as an empty chunk name. Only the first character is
  // tested, so a name that merely begins with "?" is treated the same way.
  const char* chunk = g_source[0] == '?' ? "" : g_source;
  const char* f = nullptr;
  int l = -1;
  // The outputs are written only on success. Both callers leave their variables uninitialised and
  // must not read them after false.
  if (!g_hooks.map_source_line(vm, chunk, g_line, &f, &l)) return false;
  *file = f ? f : "---";
  *line = l;
  return true;
}

}  // namespace

void set_error_hooks(const ErrorHooks& hooks) { g_hooks = hooks; }
const ErrorHooks& error_hooks() { return g_hooks; }

void err_capture_position(VmState* vm) {
  if (g_hooks.capture_position) g_hooks.capture_position(vm, 0);
}

// Resets the command and line but keeps g_source, so the script name survives.
void err_clear_position() {
  text_copy_bounded(g_command, sizeof g_command, "----");
  g_line = -1;
}

int err_current_line(VmState* vm) {
  const char* file;
  int line;
  return lookup(vm, &file, &line) ? line : -1;
}

const char* err_current_file(VmState* vm) {
  const char* file;
  int line;
  return lookup(vm, &file, &line) ? file : "---";
}

const char* err_source_name() { return g_source; }
const char* err_command_name() { return g_command; }
int err_raw_line() { return g_line; }
void err_set_source_name(const char* source) { text_copy_bounded(g_source, sizeof g_source, source ? source : "?"); }
void err_set_command_name(const char* command) {
  text_copy_bounded(g_command, sizeof g_command, command ? command : "----");
}
void err_set_raw_line(int line) { g_line = line; }

int err_last_error() { return g_last_error; }
void err_set_last_error(ErrorCode code) { g_last_error = code; }

// Records the code first, so err_last_error has it whether the script goes on or stops.
void command_failure(VmState* vm, ErrorCode code) {
  g_last_error = code;
  // With no hook installed, an error ends the script.
  bool exit_on_error = g_hooks.exit_on_error ? g_hooks.exit_on_error(vm) != 0 : true;
  bool in_handler = g_hooks.error_handler_depth && g_hooks.error_handler_depth(vm) > 0;
  if (!exit_on_error) {
    // Inside an error handler the stored position stays, so the handler can still read it.
    if (!in_handler) err_clear_position();
    return;  // the script goes on
  }
  // Position and stop flag are set before throw_error runs, so both are in place even if that hook
  // does not return.
  if (g_hooks.capture_position) g_hooks.capture_position(vm, 1);
  if (!in_handler) err_set_stop_flag(1);
  if (g_hooks.throw_error) g_hooks.throw_error(vm, code);
}

void error_text_with_pos(VmState* vm, ErrorCode code, char* buf, int size, const char** file, int* line) {
  error_text(code, buf, size);
  const ErrorHooks& h = error_hooks();
  bool valid = h.positions_valid && h.positions_valid(vm);
  if (file) *file = valid ? err_current_file(vm) : nullptr;
  if (line) *line = valid ? err_current_line(vm) : 0;
}
