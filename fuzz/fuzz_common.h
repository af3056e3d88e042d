// Small pieces the machine's fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/vm/vm.h"
#include "core/vm/vm_debug_access.h"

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

// The hook masks a run may use, picked from the input so that one corpus
// drives the interpreter's plain, line-traced and call/return-hooked paths.
// Mode 0 is the count hook alone; the others also walk the stack at every
// hook call, as a debugger would.
constexpr int kHookModes = 4;
inline int hook_mask_of_mode(int mode) {
  static const int masks[kHookModes] = {VM_MASK_COUNT, VM_MASK_LINE, VM_MASK_LINE | VM_MASK_COUNT,
                                        VM_MASK_LINE | VM_MASK_CALL | VM_MASK_RETURN};
  return masks[mode];
}

// Asks for everything the debug interface can tell about the innermost levels.
inline void walk_stack(VmState* s, int levels) {
  VmDebugInfo d;
  for (int level = 0; level < levels && vm_get_stack(s, level, &d); ++level) {
    vm_get_info(s, "Slnu", &d);
    const char* name = nullptr;
    vm_get_call_site_name(s, &d, &name);
  }
}

}  // namespace fuzz
