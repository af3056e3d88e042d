// Bench runner of the pattern commands: loads a compiled chunk into the
// script machine with the string library's commands as globals, the bench
// text as the global `text` and the case to run as `op` and `case`, and runs
// it (bench/patterns.sh drives it). Never installed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/vm/vm.h"
#include "stdlib/string/string_library.h"

namespace {

std::string slurp(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream ss;
  ss << file.rdbuf();
  return ss.str();
}

int bench_print(VmState* s) {
  for (int i = 1, n = vm_get_top(s); i <= n; i++) {
    if (i > 1) std::fputc('\t', stdout);
    vm_push_value(s, i);
    const char* text = vm_to_string(s, -1);
    if (text) std::fwrite(text, 1, vm_strlen(s, -1), stdout);
    vm_set_top(s, n);
  }
  std::fputc('\n', stdout);
  return 0;
}

struct Input {
  std::string bytes;
  bool done = false;
};

const char* read_chunk(VmState*, void* user, size_t* size) {
  auto* in = static_cast<Input*>(user);
  *size = in->done ? 0 : in->bytes.size();
  const char* p = in->done ? nullptr : in->bytes.data();
  in->done = true;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: pmpatbench CHUNK.pmc TEXT OP CASE\n");
    return 2;
  }
  Input in{slurp(argv[1])};
  std::string text = slurp(argv[2]);
  VmState* s = vm_open();
  if (!s) return 2;
  vm_push_value(s, VM_GLOBALS_INDEX);
  string_library_open(s);
  vm_set_top(s, 0);
  vm_push_string(s, "print");
  vm_push_native_closure(s, bench_print, 0);
  vm_raw_set(s, VM_GLOBALS_INDEX);
  vm_push_string(s, "text");
  vm_push_lstring(s, text.data(), text.size());
  vm_raw_set(s, VM_GLOBALS_INDEX);
  vm_push_string(s, "op");
  vm_push_string(s, argv[3]);
  vm_raw_set(s, VM_GLOBALS_INDEX);
  vm_push_string(s, "case");
  vm_push_number(s, std::atoi(argv[4]));
  vm_raw_set(s, VM_GLOBALS_INDEX);
  int code = vm_load(s, read_chunk, &in, argv[1]);
  if (code == 0) code = vm_pcall(s, 0, 0, 0);
  if (code) std::fprintf(stderr, "pmpatbench: error %d\n", code);
  vm_close(s);
  return code ? 1 : 0;
}
