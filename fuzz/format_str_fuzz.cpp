// FormatStr: a format from the input and up to six arguments, numbers or
// strings as the input says.
#include "command_fuzz.h"
#include "stdlib/string/string_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VmState* s = vm_open();
  if (!s) return 0;
  fuzz::Cursor in{data, size};
  uint8_t kinds = in.byte();
  int count = in.byte() % 7;
  fuzz::call_command(s, cmd_format_str, [&](VmState* v) {
    in.piece(v, 200);  // the format
    for (int i = 0; i < count; i++) {
      if (kinds & (1 << i)) in.piece(v, 150);
      else vm_push_number(v, in.number());
    }
  });
  vm_close(s);
  err_set_stop_flag(0);
  return 0;
}
