// Bench runner: loads one binary chunk into the script machine and runs it,
// with the few globals the bench programs use (print, math.sqrt, math.floor,
// pairs, next). With --hook the player's own line hook is installed the way
// start-up installs it (line events only), so the figure includes its cost.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/events/line_hook.h"
#include "core/vm/vm.h"

namespace {

int bench_print(VmState* s) {
  int n = vm_get_top(s);
  for (int i = 1; i <= n; i++) {
    if (i > 1) std::fputc('\t', stdout);
    int t = vm_type(s, i);
    if (t == VM_TNUMBER) {
      std::printf("%.14g", vm_to_number(s, i));
    } else if (t == VM_TSTRING) {
      std::fwrite(vm_to_string(s, i), 1, vm_strlen(s, i), stdout);
    } else {
      std::fputs(t == VM_TNIL ? "nil" : vm_type_name(s, t), stdout);
    }
  }
  std::fputc('\n', stdout);
  return 0;
}

int bench_sqrt(VmState* s) {
  vm_push_number(s, std::sqrt(vm_to_number(s, 1)));
  return 1;
}

int bench_floor(VmState* s) {
  vm_push_number(s, std::floor(vm_to_number(s, 1)));
  return 1;
}

int bench_next(VmState* s) {
  vm_set_top(s, 2);
  if (vm_next(s, 1)) return 2;
  vm_push_nil(s);
  return 1;
}

int bench_pairs(VmState* s) {
  vm_set_top(s, 1);
  vm_push_native_closure(s, bench_next, 0);
  vm_insert(s, 1);
  vm_push_nil(s);
  return 3;
}

void set_function(VmState* s, int table, const char* name, VmNativeFunction fn) {
  vm_push_string(s, name);
  vm_push_native_closure(s, fn, 0);
  vm_set_table(s, table);
}

struct Input {
  std::string bytes;
  bool done = false;
};

const char* read_chunk(VmState*, void* user, size_t* size) {
  auto* in = static_cast<Input*>(user);
  if (in->done) {
    *size = 0;
    return nullptr;
  }
  in->done = true;
  *size = in->bytes.size();
  return in->bytes.data();
}

}  // namespace

int main(int argc, char** argv) {
  bool hook = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--hook") == 0) hook = true;
    else path = argv[i];
  }
  if (!path) {
    std::fprintf(stderr, "usage: pmbench [--hook] CHUNK.pmc\n");
    return 2;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "pmbench: cannot open %s\n", path);
    return 2;
  }
  Input in;
  std::stringstream ss;
  ss << file.rdbuf();
  in.bytes = ss.str();

  VmState* s = vm_open();
  if (!s) return 2;
  set_function(s, VM_GLOBALS_INDEX, "print", bench_print);
  set_function(s, VM_GLOBALS_INDEX, "pairs", bench_pairs);
  set_function(s, VM_GLOBALS_INDEX, "next", bench_next);
  vm_push_string(s, "math");
  vm_new_table(s);
  set_function(s, -3, "sqrt", bench_sqrt);
  set_function(s, -3, "floor", bench_floor);
  vm_set_table(s, VM_GLOBALS_INDEX);

  int code = vm_load(s, read_chunk, &in, path);
  if (code == 0) {
    if (hook) line_hook_install(s);  // the player's own hook, as start-up installs it
    code = vm_pcall(s, 0, 0, 0);
    if (hook) line_hook_shutdown();
  }
  std::fflush(stdout);
  vm_close(s);
  if (code != 0) {
    std::fprintf(stderr, "pmbench: %s failed with error %d\n", path, code);
    return 1;
  }
  return 0;
}
