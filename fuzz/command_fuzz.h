// Shared by the fuzz targets of script commands: a reader that takes the
// command's arguments from the input, and a protected call of the command in
// a fresh machine, as the interpreter would make it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/error/error.h"
#include "core/vm/vm.h"

namespace fuzz {

// Takes pieces from the front of the input; whatever remains is the tail.
struct Cursor {
  const uint8_t* data;
  size_t size;

  uint8_t byte() {
    if (size == 0) return 0;
    size--;
    return *data++;
  }
  // A piece of at most max bytes, its length given by the next byte.
  void piece(VmState* s, size_t max) {
    size_t n = byte() % (max + 1);
    if (n > size) n = size;
    vm_push_lstring(s, reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
  }
  double number() {
    double d = 0;
    if (size >= sizeof d) {
      std::memcpy(&d, data, sizeof d);
      data += sizeof d;
      size -= sizeof d;
    }
    return d;
  }
  // The rest of the input, cut to max bytes.
  void tail(VmState* s, size_t max) {
    size_t n = size < max ? size : max;
    vm_push_lstring(s, reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
  }
};

// Calls fn with the values pushed by push (the function is placed below
// them); returns the code of the protected call, the results dropped.
template <typename Push>
ErrorCode call_command(VmState* s, VmNativeFunction fn, Push push) {
  vm_set_top(s, 0);
  vm_push_native_closure(s, fn, 0);
  push(s);
  ErrorCode code = vm_pcall(s, vm_get_top(s) - 1, VM_MULTRET, 0);
  err_set_stop_flag(0);
  return code;
}

}  // namespace fuzz
