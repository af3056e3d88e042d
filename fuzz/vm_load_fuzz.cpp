// Feeds arbitrary bytes to the chunk loader and runs whatever loads under a
// step and memory budget, with a few native helpers as globals. A function
// that loaded must also dump and load again.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/error/error.h"
#include "core/vm/vm.h"
#include "core/vm/vm_debug_access.h"
#include "fuzz_common.h"

namespace {

// The budget is checked every kStepsPerCheck instructions.
constexpr int kStepsPerCheck = 10;
constexpr int kMaxChecks = 5000;
constexpr int kMaxKilobytes = 128 * 1024;
// Single instructions can be costly (a table of 2^24 nodes): a time budget too.
constexpr auto kMaxTime = std::chrono::milliseconds(500);

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// Hands the input out in blocks of 64 bytes, so that items cross blocks.
const char* read_input(VmState*, void* user, size_t* size) {
  auto* in = static_cast<Input*>(user);
  size_t n = in->size - in->at;
  if (n > 64) n = 64;
  *size = n;
  const char* p = reinterpret_cast<const char*>(in->data + in->at);
  in->at += n;
  return n ? p : nullptr;
}

int collect(VmState*, const void* p, size_t n, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  return 0;
}

int g_steps = 0;
int g_mode = 0;
std::chrono::steady_clock::time_point g_start;
void budget(VmState* s, VmDebugInfo*, int* error) {
  if (++g_steps > kMaxChecks || vm_get_gc_count(s) > kMaxKilobytes ||
      std::chrono::steady_clock::now() - g_start > kMaxTime)
    *error = ERR_USERABORT;
  if (g_mode != 0) fuzz::walk_stack(s, 3);
}

int to_int(double d) {
  if (!(d > -2147483648.0 && d < 2147483647.0)) return 0;
  return static_cast<int>(d);
}

int nat_echo(VmState* s) { return vm_get_top(s); }
int nat_code(VmState* s) { return to_int(vm_to_number(s, 1)); }
int nat_jump(VmState* s) {
  VmJumpDistance = to_int(vm_to_number(s, 1));
  return vm_to_number(s, 2) < 0 ? -2 : -1;
}
int nat_next(VmState* s) {
  vm_set_top(s, 2);
  if (vm_type(s, 1) != VM_TTABLE) return 0;
  if (vm_next(s, 1)) return 2;
  vm_push_nil(s);
  return 1;
}
int nat_setmeta(VmState* s) {
  vm_set_top(s, 2);
  if (vm_type(s, 2) == VM_TTABLE || vm_type(s, 2) == VM_TNIL) vm_set_metatable(s, 1);
  return 1;
}
int nat_protect(VmState* s) {
  int n = vm_get_top(s);
  if (n == 0) return 0;
  vm_push_number(s, vm_pcall(s, n - 1, 1, 0));
  return vm_get_top(s);
}

}  // namespace

// Large allocations fail (the machine's ERR_MEM) instead of taking seconds:
// a single table constructor may ask for 2^24 nodes.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  err_set_stop_flag(0);
  VmState* s = vm_open();
  if (!s) return 0;
  fuzz::define(s, "echo", nat_echo);
  fuzz::define(s, "code", nat_code);
  fuzz::define(s, "jump", nat_jump);
  fuzz::define(s, "next", nat_next);
  fuzz::define(s, "setmeta", nat_setmeta);
  fuzz::define(s, "protect", nat_protect);
  // Every fourth size runs with a collection at every step that may collect.
  if (size % 4 == 1) vm_set_gc_threshold(s, 0);

  Input in{data, size, 0};
  if (vm_load(s, read_input, &in, "fuzz") == 0) {
    std::vector<uint8_t> dumped;
    if (vm_dump_function(s, -1, collect, &dumped) != 0) __builtin_trap();
    g_steps = 0;
    g_start = std::chrono::steady_clock::now();
    g_mode = static_cast<int>(size / 4 % fuzz::kHookModes);
    vm_set_hook(s, budget, fuzz::hook_mask_of_mode(g_mode), kStepsPerCheck);
    vm_push_number(s, 1);
    vm_push_number(s, 2);
    vm_pcall(s, 2, VM_MULTRET, 0);
    vm_set_hook(s, nullptr, 0, 0);
    err_set_stop_flag(0);
    vm_set_top(s, 0);
    // What this program wrote must load again, to the same bytes.
    fuzz::Whole whole{&dumped, false};
    if (vm_load(s, fuzz::read_whole, &whole, "again") != 0) __builtin_trap();
    std::vector<uint8_t> again;
    vm_dump_function(s, -1, collect, &again);
    if (again != dumped) __builtin_trap();
  }
  vm_close(s);
  err_set_stop_flag(0);
  return 0;
}
