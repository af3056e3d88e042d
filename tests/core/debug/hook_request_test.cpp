// A line hook installed on request (VM_MASK_ON_REQUEST): silent until
// vm_hook_request(), then run at the next new line exactly as an ordinary
// line hook would be, and silent again once it took the request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "assembler.h"
#include "support/chunk_input.h"
#include "core/error/error.h"
#include "core/vm/vm.h"
#include "core/vm/vm_debug_access.h"

namespace {

using pm_test::ChunkInput;
using pm_test::read_once;

std::vector<int> g_lines;
bool g_take = true;  // the hook takes the request
std::atomic<int> g_stop_after{0};

void recording_hook(VmState*, VmDebugInfo* ar, int*) {
  if (g_take) vm_hook_request_done();
  g_lines.push_back(ar->current_line);
  if (g_stop_after.load() && static_cast<int>(g_lines.size()) >= g_stop_after.load()) err_set_stop_flag(1);
}

int request(VmState*) {
  vm_hook_request();
  return 0;
}

class HookRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = vm_open();
    ASSERT_NE(vm, nullptr);
    vm_push_string(vm, "request");
    vm_push_native_closure(vm, request, 0);
    vm_raw_set(vm, VM_GLOBALS_INDEX);
    vm_hook_request_done();
    g_lines.clear();
    g_take = true;
    g_stop_after = 0;
  }
  void TearDown() override {
    vm_hook_request_done();
    err_set_stop_flag(0);
    vm_close(vm);
  }

  void load(const std::string& listing) {
    ChunkInput in;
    std::string error;
    ASSERT_TRUE(asm_assemble(listing, in.bytes, error)) << error;
    ASSERT_EQ(vm_load(vm, read_once, &in, "=test"), 0);
  }

  VmState* vm = nullptr;
};

// Line 2 requests at its end, line 3 jumps back to itself twice.
const char* const kListing = R"(
  .line 1
    LOAD_CONST r0, 0
    LOAD_CONST r1, 1
    LOAD_CONST r2, 3
    LOAD_CONST r3, 1
  .line 2
    GET_GLOBAL r4, "request"
    CALL r4, 1, 1
  .line 3
    JUMP check
  loop:
    ADD r0, r0, r1
  check:
    FOR_STEP r1, loop
  .line 4
    RETURN r0, 2
)";

TEST_F(HookRequestTest, RunsAtTheNextNewLineAfterARequest) {
  struct Case {
    const char* what;
    bool take;
    std::vector<int> lines;
  } cases[] = {
      // Taken at line 3: nothing more until the next request.
      {"the hook takes the request", true, {3}},
      // Kept: every new line and each jump back, as an ordinary line hook.
      {"the request stays", false, {3, 3, 3, 4}},
  };
  for (const Case& c : cases) {
    load(kListing);
    g_lines.clear();
    g_take = c.take;
    vm_hook_request_done();
    vm_set_hook(vm, recording_hook, VM_MASK_LINE | VM_MASK_ON_REQUEST, 0);
    EXPECT_EQ(vm_get_hook_mask(vm), VM_MASK_LINE) << c.what;
    ASSERT_EQ(vm_pcall(vm, 0, 1, 0), 0) << c.what;
    EXPECT_EQ(vm_to_number(vm, -1), 2 + 3) << c.what;
    EXPECT_EQ(g_lines, c.lines) << c.what;
    vm_set_top(vm, 0);
  }
  // Without the bit the same hook runs at every line from the start.
  load(kListing);
  g_lines.clear();
  vm_set_hook(vm, recording_hook, VM_MASK_LINE, 0);
  ASSERT_EQ(vm_pcall(vm, 0, 1, 0), 0);
  std::vector<int> every = {2, 3, 3, 3, 4};
  EXPECT_EQ(g_lines, every);
}

TEST_F(HookRequestTest, ARequestFromAnotherThreadEndsALoopOnOneLine) {
  load(R"(
    .line 1
      LOAD_CONST r0, 0
    loop:
      JUMP loop
      RETURN r0, 1
  )");
  g_stop_after = 1;
  vm_set_hook(vm, recording_hook, VM_MASK_LINE | VM_MASK_ON_REQUEST, 0);
  std::thread t([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    vm_hook_request();
  });
  EXPECT_EQ(vm_pcall(vm, 0, 0, 0), ERR_USERABORT);
  t.join();
  std::vector<int> once = {1};
  EXPECT_EQ(g_lines, once);
}

TEST_F(HookRequestTest, NoRequestNoHook) {
  load(kListing);
  vm_set_hook(vm, recording_hook, VM_MASK_LINE | VM_MASK_ON_REQUEST, 0);
  vm_push_string(vm, "request");
  vm_push_native_closure(vm, [](VmState*) { return 0; }, 0);
  vm_raw_set(vm, VM_GLOBALS_INDEX);
  ASSERT_EQ(vm_pcall(vm, 0, 1, 0), 0);
  EXPECT_TRUE(g_lines.empty());
  // The bit means nothing to other masks: a count hook stays exact.
  vm_set_hook(vm, recording_hook, VM_MASK_COUNT | VM_MASK_ON_REQUEST, 1000);
  EXPECT_EQ(vm_get_hook_mask(vm), VM_MASK_COUNT);
}

}  // namespace
