#include <cstring>
#include <string>

#include "core/debug/debug.h"
#include "core/error/error.h"
#include "core/runtime/library_registry.h"

namespace {

bool is_script(const VmDebugInfo& ar) {
  return std::strcmp(ar.what, "Pantomime") == 0 || std::strcmp(ar.what, "main") == 0;
}

std::string cut(const char* text, size_t max) {
  std::string s(text ? text : "");
  if (s.size() > max) s.resize(max);
  return s;
}

}  // namespace

void debug_capture_position(VmState* vm, int after_command) {
  std::string source;
  std::string command = "----";
  int line = -1;
  VmDebugInfo ar{};
  for (int level = 0; vm_get_stack(vm, level, &ar); ++level) {
    vm_get_info(vm, "Snl", &ar);
    if (source.empty() && ar.source && ar.source[0] != '=' && ar.source[0] != '?')
      source = cut(ar.source, 1023);
    // The line of the innermost level that has one: the failing instruction
    // of a script, or the script line that called a failing command.
    if (line == -1 && ar.current_line != -1) line = ar.current_line;
    // A command that returned its error code has left the stack: the script
    // level that called it still names it at its call instruction.
    if (level == 0 && after_command && is_script(ar)) {
      const char* called = nullptr;
      if (vm_get_call_site_name(vm, &ar, &called) && called) {
        const char* canonical = command_canonical_name(called);
        command = cut(canonical ? canonical : called, 127);
      }
    }
    if (command == "----") {
      bool named = ar.namewhat && ar.namewhat[0];
      if (!named) {
        if (is_script(ar)) command = "<<unnamed>>";
      } else if (is_script(ar)) {
        command = cut(ar.name ? ar.name : "anonymous", 127);
      } else {
        const char* canonical = ar.name ? command_canonical_name(ar.name) : nullptr;
        command = cut(canonical ? canonical : (ar.name ? ar.name : "anonymous"), 127);
      }
    }
  }
  if (!source.empty()) err_set_source_name(source.c_str());
  err_set_command_name(command.c_str());
  err_set_raw_line(line);
}

void debug_set_call_trace(int debug_output, int no_debug) {
  vm_trace_native_calls = (debug_output && !no_debug) ? 1 : 0;
}
