// Small pieces the machine's fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/vm/vm.h"

namespace fuzz {

// A chunk reader handing out a whole buffer in one block, then the end.
struct Whole {
  const std::vector<uint8_t>* bytes;
  bool given;
};
inline const char* read_whole(VmState*, void* user, size_t* size) {
  auto* w = static_cast<Whole*>(user);
  *size = w->given ? 0 : w->bytes->size();
  const char* p = w->given ? nullptr : reinterpret_cast<const char*>(w->bytes->data());
  w->given = true;
  return p;
}

// Sets the global name to a native function.
inline void define(VmState* s, const char* name, VmNativeFunction fn) {
  vm_push_string(s, name);
  vm_push_native_closure(s, fn, 0);
  vm_raw_set(s, VM_GLOBALS_INDEX);
}

}  // namespace fuzz
