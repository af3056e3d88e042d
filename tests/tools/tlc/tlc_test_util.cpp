/*
 * Takes one test program from source text to collected output. run_program compiles the text,
 * opens a new machine, registers the native functions as globals, then loads the chunk and calls
 * it. Output and the hook's event count travel through two file-level variables, which run_program
 * sets for each run. Runs must therefore not overlap or nest.
 */
#include "tlc_test_util.h"

#include <cstdio>
#include <vector>

#include "core/vm/vm.h"
#include "core/vm/vm_debug_access.h"
#include "tlc.h"

namespace {

// Points into the ProgramRun being filled and is null between runs, so native_print works only
// while run_program is active.
std::string* g_output = nullptr;
int g_hook_events = 0;

void counting_hook(VmState*, VmDebugInfo*, int*) {
  vm_hook_request_done();
  g_hook_events++;
}

int native_sethook(VmState* s) {
  vm_set_hook(s, counting_hook, static_cast<int>(vm_to_number(s, 1)), static_cast<int>(vm_to_number(s, 2)));
  return 0;
}

int native_hookcount(VmState* s) {
  vm_push_number(s, g_hook_events);
  return 1;
}

int native_request(VmState*) {
  vm_hook_request();
  return 0;
}

int native_setmetatable(VmState* s) {
  // Fixes the stack at two values: a missing metatable becomes nil and an extra argument is
  // dropped.
  vm_set_top(s, 2);
  vm_set_metatable(s, 1);
  return 1;
}

int native_print(VmState* s) {
  int n = vm_get_top(s);
  for (int i = 1; i <= n; i++) {
    if (i > 1) *g_output += ' ';
    switch (vm_type(s, i)) {
      case VM_TNIL: *g_output += "nil"; break;
      case VM_TBOOLEAN: *g_output += vm_to_boolean(s, i) ? "true" : "false"; break;
      case VM_TNUMBER: {
        char buf[64];
        // Fourteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 3 prints
        // without a decimal point.
        std::snprintf(buf, sizeof buf, "%.14g", vm_to_number(s, i));
        *g_output += buf;
        break;
      }
      // Appends by length, so a string with a zero byte inside is kept whole.
      case VM_TSTRING: g_output->append(vm_to_string(s, i), vm_strlen(s, i)); break;
      case VM_TTABLE: *g_output += "table"; break;
      case VM_TFUNCTION: *g_output += "function"; break;
      default: *g_output += "?"; break;
    }
  }
  *g_output += '\n';
  return 0;
}

int native_next(VmState* s) {
  vm_set_top(s, 2);
  if (vm_next(s, 1)) return 2;
  vm_push_nil(s);
  return 1;
}

int native_pairs(VmState* s) {
  vm_set_top(s, 1);
  vm_push_native_closure(s, native_next, 0);
  // Puts next below the table; with the nil pushed after it, the results are next, the table and
  // the starting key, in the order a generic for takes them.
  vm_insert(s, 1);
  vm_push_nil(s);
  return 3;
}

void set_global(VmState* s, const char* name, VmNativeFunction fn) {
  vm_push_string(s, name);
  vm_push_native_closure(s, fn, 0);
  vm_set_table(s, VM_GLOBALS_INDEX);
}

struct Input {
  const std::vector<uint8_t>* bytes;
  bool done;
};

const char* read_all(VmState*, void* user, size_t* size) {
  auto* in = static_cast<Input*>(user);
  // The first call hands out the whole chunk without copying it, so the vector must outlive
  // vm_load. The second returns null and size 0 as the end of input.
  if (in->done) {
    *size = 0;
    return nullptr;
  }
  in->done = true;
  *size = in->bytes->size();
  return reinterpret_cast<const char*>(in->bytes->data());
}

}  // namespace

ProgramRun run_program(const std::string& source, int hook_mask, int hook_count) {
  ProgramRun r;
  std::vector<uint8_t> chunk;
  if (!tlc_compile_chunk(source, "prog.tl", chunk, r.compile_error)) return r;
  VmState* s = vm_open();
  if (!s) {
    r.load = ERR_MEM;
    return r;
  }
  g_output = &r.output;
  set_global(s, "print", native_print);
  set_global(s, "next", native_next);
  set_global(s, "pairs", native_pairs);
  set_global(s, "setmetatable", native_setmetatable);
  set_global(s, "sethook", native_sethook);
  set_global(s, "hookcount", native_hookcount);
  set_global(s, "request", native_request);
  g_hook_events = 0;
  if (hook_mask) vm_set_hook(s, counting_hook, hook_mask, hook_count);
  Input in{&chunk, false};
  r.load = vm_load(s, read_all, &in, "prog.tl");
  if (r.load == 0) r.run = vm_pcall(s, 0, 0, 0);
  vm_close(s);
  g_output = nullptr;
  return r;
}
