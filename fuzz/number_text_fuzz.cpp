// The number readers of Val and ToNumber (base 10 and bases 2 to 36) on text
// from the input.
#include "command_fuzz.h"
#include "stdlib/string/number_text.h"
#include "stdlib/string/string_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VmState* s = vm_open();
  if (!s) return 0;
  fuzz::Cursor in{data, size};
  int base = in.byte() % 40;
  const char* text = reinterpret_cast<const char*>(in.data);
  double value;
  int error;
  size_t used = number_text_read(text, in.size, &value, &error);
  if (used > in.size || (used == 0) != (error != 0)) __builtin_trap();
  fuzz::call_command(s, cmd_val, [&](VmState* v) { vm_push_lstring(v, text, in.size); });
  fuzz::call_command(s, cmd_to_number, [&](VmState* v) {
    vm_push_lstring(v, text, in.size);
    vm_push_number(v, base);
  });
  vm_close(s);
  err_set_stop_flag(0);
  return 0;
}
