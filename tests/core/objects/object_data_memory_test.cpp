// Object data when the machine runs out of memory while a value is set: the
// entry keeps a value it really holds, and no reference is lost or shared.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/auxlib/auxlib.h"
#include "core/objects/object_data.h"
#include "core/vm/vm.h"

// mem_alloc of the modules, wrapped by the linker (see CMakeLists.txt).
extern "C" void* __real__Z9mem_allocmi(size_t size, int clear);
namespace {
bool g_fail = false;
}
extern "C" void* __wrap__Z9mem_allocmi(size_t size, int clear)
{
  return g_fail ? nullptr : __real__Z9mem_allocmi(size, clear);
}

namespace {

ObjectDataEntry* g_list = nullptr;

// Sets "a" to its argument with every allocation failing.
int set_while_memory_fails(VmState* s)
{
  g_fail = true;
  ErrorCode code = objdata_set(s, "a", 1, &g_list);
  g_fail = false;
  return code;
}

std::string value_of(VmState* s, const char* name)
{
  objdata_push(s, objdata_find(g_list, name));
  std::string v = vm_type(s, -1) == VM_TSTRING ? vm_to_string(s, -1) : "<not a string>";
  vm_set_top(s, 0);
  return v;
}

TEST(ObjectDataMemory, AFailedSetKeepsTheOldValue)
{
  // The registry's shape decides where taking a reference allocates: try
  // every number of references held before, so that some hit a growth and
  // the set fails with ERR_MEM.
  int failed = 0;
  for (int held = 0; held < 40; held++) {
    VmState* s = vm_open();
    ASSERT_NE(s, nullptr);
    g_list = nullptr;
    for (int i = 0; i < held; i++) {
      vm_push_number(s, i);
      vm_ref(s, AUX_REGISTRY);
    }
    vm_push_string(s, "old");
    ASSERT_EQ(objdata_set(s, "a", -1, &g_list), ERR_NONE);
    vm_set_top(s, 0);
    vm_push_native_closure(s, set_while_memory_fails, 0);
    vm_push_string(s, "new");
    ErrorCode code = vm_pcall(s, 1, 0, 0);
    g_fail = false;
    failed += code == ERR_MEM;
    vm_set_top(s, 0);
    std::string now = value_of(s, "a");
    if (code == ERR_NONE) EXPECT_EQ(now, "new") << held;
    else EXPECT_EQ(now, "old") << held;
    // A later value takes a reference of its own, never the entry's.
    vm_push_string(s, "other");
    ASSERT_EQ(objdata_set(s, "b", -1, &g_list), ERR_NONE);
    vm_set_top(s, 0);
    EXPECT_EQ(value_of(s, "a"), code == ERR_NONE ? "new" : "old") << held;
    EXPECT_EQ(value_of(s, "b"), "other") << held;
    objdata_free_all(s, &g_list);
    vm_close(s);
  }
  EXPECT_GT(failed, 0);
}

}  // namespace
