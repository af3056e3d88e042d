// Debug output and input, End and the line-hook switch.
#include <string>
#include <vector>

#include "core/applet/applet_state.h"
#include "core/args/command_args.h"
#include "core/debug/debug.h"
#include "core/error/error.h"
#include "core/events/line_hook.h"
#include "core/runtime/run_records.h"
#include "platform/console.h"
#include "stdlib/system/system_commands.h"

namespace {

// Without an options record debugging counts as on.
bool debug_off(VmState* vm)
{
  RunOptions* o = get_clargs_record(vm);
  return o && o->no_debug;
}

// Converts every argument through the global "tostring" and prints them
// separated by blanks.
int debug_print(VmState* vm, bool newline)
{
  int n = vm_get_top(vm);
  if (n < 1) return ERR_MISSINGPARAMTR;
  if (debug_off(vm)) return 0;
  std::string text;
  for (int i = 1; i <= n; i++) {
    // The name is looked up in the globals for each argument, so a script that replaces "tostring"
    // changes this output as well.
    vm_push_string(vm, "tostring");
    vm_get_table(vm, VM_GLOBALS_INDEX);
    vm_push_value(vm, i);
    ErrorCode code = vm_call(vm, 1, 1);
    // Printing waits until all arguments are converted, so an error here leaves nothing half
    // printed.
    if (code) return code;
    size_t len = vm_strlen(vm, -1);
    const char* s = vm_to_string(vm, -1);
    if (i > 1) text.push_back(' ');
    if (s) text.append(s, len);
    // Drops the conversion's result, so the stack is back to the n arguments before the next
    // round.
    vm_set_top(vm, n);
  }
  if (newline) text.push_back('\n');
  // The text goes through "%s" so that a percent sign in it is not taken for a format.
  console_printf("%s", text.c_str());
  return 0;
}

}  // namespace

int cmd_debug_print(VmState* vm) { return debug_print(vm, true); }
int cmd_debug_print_nr(VmState* vm) { return debug_print(vm, false); }

// Ends the script by way of the error path: the end value and the stop flag are set first, then
// ERR_USERABORT is returned in place of a result count.
int cmd_end(VmState* vm)
{
  int value = arg_is_absent(vm, 1) ? 0 : arg_check_int(vm, 1);
  run_state().end_value = value;
  err_set_stop_flag(1);
  return ERR_USERABORT;
}

// The line-hook switch: while set, new lines poll neither windows nor quits.
int cmd_disable_line_hook(VmState* vm)
{
  if (vm_get_top(vm) > 0) return ERR_TOOMANYARGS;
  line_hook_set_disabled(1);
  return 0;
}

int cmd_enable_line_hook(VmState* vm)
{
  if (vm_get_top(vm) > 0) return ERR_TOOMANYARGS;
  line_hook_set_disabled(0);
  return 0;
}

int cmd_debug_output(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int on = arg_check_int(s, 1) != 0;
  RunOptions* o = get_clargs_record(s);
  if (o) o->debug_output = on;
  // The call trace is switched even without an options record, with no_debug then taken as 0.
  debug_set_call_trace(on, o ? o->no_debug : 0);
  return 0;
}

int cmd_debug_prompt(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* prompt = arg_check_string(s, 1, nullptr);
  if (*prompt) console_printf("%s", prompt);
  std::vector<char> line(16385);
  // When no line can be read the buffer is emptied, so the script gets an empty string and not an
  // error.
  if (!console_read_line(line.data(), line.size())) line[0] = 0;
  std::string text = line.data();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Line ends were removed above, both '\n' and '\r', so "yes\r\n" arrives as "yes".
  vm_push_lstring(s, text.data(), text.size());
  return 1;
}
