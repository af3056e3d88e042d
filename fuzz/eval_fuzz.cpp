// Eval: an expression from the input with up to three variables whose names
// and values the input gives too.
#include "command_fuzz.h"
#include "stdlib/string/string_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VmState* s = vm_open();
  if (!s) return 0;
  fuzz::Cursor in{data, size};
  int count = in.byte() % 4;
  fuzz::call_command(s, cmd_eval, [&](VmState* v) {
    vm_push_nil(v);  // the expression's place
    vm_new_table(v);
    vm_push_string(v, "variables");
    vm_new_table(v);
    for (int i = 0; i < count; i++) {
      vm_new_table(v);
      vm_push_string(v, "name");
      in.piece(v, 70);
      vm_raw_set(v, -3);
      vm_push_string(v, "value");
      vm_push_number(v, in.number());
      vm_raw_set(v, -3);
      vm_raw_set_index(v, -2, i);
    }
    vm_raw_set(v, -3);
    in.tail(v, 4096);
    vm_replace(v, 2);
  });
  vm_close(s);
  err_set_stop_flag(0);
  return 0;
}
