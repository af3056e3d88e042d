// Feeds arbitrary text to the test-language compiler. Whatever compiles must
// pass the machine's load-time check (the compiler never emits a chunk the
// loader refuses) and then runs under a step budget, with the hooks the input
// picks (see fuzz_common.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "core/vm/vm.h"
#include "core/vm/vm_debug_access.h"
#include "fuzz_common.h"
#include "tlc.h"

namespace {

constexpr int kMaxSteps = 20000;
constexpr int kMaxKilobytes = 64 * 1024;

int g_steps = 0;
int g_mode = 0;
void budget(VmState* s, VmDebugInfo*, int* error) {
  if (++g_steps > kMaxSteps || vm_get_gc_count(s) > kMaxKilobytes) {
    *error = ERR_USERABORT;
    return;
  }
  if (g_mode != 0) fuzz::walk_stack(s, 4);
}

int ignore(VmState*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> chunk;
  std::string error;
  if (!tlc_compile_chunk(source, "fuzz.tl", chunk, error)) return 0;
  VmState* s = vm_open();
  if (!s) return 0;
  fuzz::define(s, "print", ignore);
  fuzz::Whole w{&chunk, false};
  ErrorCode code = vm_load(s, fuzz::read_whole, &w, "fuzz.tl");
  if (code != 0 && code != ERR_MEM) std::abort();  // the compiler emitted a chunk the machine refuses
  if (code == 0) {
    g_steps = 0;
    g_mode = static_cast<int>(size % fuzz::kHookModes);
    vm_set_hook(s, budget, fuzz::hook_mask_of_mode(g_mode), 1);
    vm_pcall(s, 0, 0, 0);
  }
  vm_close(s);
  return 0;
}
