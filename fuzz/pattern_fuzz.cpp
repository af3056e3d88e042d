// The pattern matcher: a pattern and a subject from the input, matched in
// byte or UTF-8 mode by each of the four pattern commands.
#include <cstring>

#include "command_fuzz.h"
#include "stdlib/string/string_commands.h"

namespace {

// A replacement function: gives back its first capture, or a table (an
// invalid replacement) when the capture is long.
int replace_with(VmState* s) {
  if (vm_strlen(s, 1) > 3) vm_new_table(s);
  else vm_push_value(s, 1);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VmState* s = vm_open();
  if (!s) return 0;
  fuzz::Cursor in{data, size};
  uint8_t flags = in.byte();
  int utf8 = flags & 1;
  int command = (flags >> 1) & 3;
  // Each repetition multiplies the ways a failing match backtracks (the
  // classic matcher's known cost): a few of them over short subjects keep
  // every input quick without hiding any syntax.
  size_t pattern_length = in.size ? in.data[0] % 65 : 0;
  int repetitions = 0;
  for (size_t i = 1; i <= pattern_length && i < in.size; i++)
    repetitions += std::strchr("*+-?", in.data[i]) != nullptr && in.data[i] != 0;
  if (repetitions > 5) {
    vm_close(s);
    return 0;
  }
  auto push = [&](VmState* v) {
    in.piece(v, 64);  // pattern, then the subject
    in.tail(v, 48);
    vm_insert(v, -2);
    switch (command) {
      case 0: vm_push_number(v, flags >> 4); break;  // PatternFindStrDirect's init
      case 1: vm_push_number(v, 0); break;
      case 2:
        if (flags & 8) vm_push_native_closure(v, replace_with, 0);
        else vm_push_string(v, "<%1%0>");
        vm_push_number(v, 100);
        break;
      default: break;
    }
    vm_push_number(v, utf8);
  };
  static const VmNativeFunction kCommands[] = {cmd_pattern_find_str_direct, cmd_pattern_find_str_short,
                                               cmd_pattern_replace_str, cmd_pattern_find_str};
  ErrorCode code = fuzz::call_command(s, kCommands[command], push);
  if (command == 3 && code == 0 && vm_type(s, 1) == VM_TFUNCTION) {
    // Walk the iterator; every step moves on, so 60 calls see every match.
    for (int i = 0; i < 60; i++) {
      vm_set_top(s, 1);
      vm_push_value(s, 1);
      if (vm_pcall(s, 0, 1, 0) != 0 || vm_type(s, -1) == VM_TNIL) break;
    }
  }
  vm_close(s);
  err_set_stop_flag(0);
  return 0;
}
