// The stack interface of native code: indices, stack shuffling, queries and
// conversions, pseudo indices, calls, and the interface checks.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "vm_data_fixture.h"

using namespace vmtest;

namespace {

using VmApi = Machine;

// The frame as numbers, nil as "n".
std::string frame(VmState* s) {
  std::string r;
  for (int i = 1; i <= vm_get_top(s); i++) {
    if (!r.empty()) r += ",";
    r += vm_type(s, i) == VM_TNIL ? "n" : std::to_string(static_cast<int>(vm_to_number(s, i)));
  }
  return r;
}

TEST_F(VmApi, StackShuffling) {
  const struct {
    const char* name;
    std::function<void(VmState*)> op;
    const char* after;
  } cases[] = {
      {"set_top 2", [](VmState* s) { vm_set_top(s, 2); }, "1,2"},
      {"set_top 6", [](VmState* s) { vm_set_top(s, 6); }, "1,2,3,4,n,n"},
      {"set_top 0", [](VmState* s) { vm_set_top(s, 0); }, ""},
      {"set_top -2", [](VmState* s) { vm_set_top(s, -2); }, "1,2,3"},
      {"set_top -5", [](VmState* s) { vm_set_top(s, -5); }, ""},
      {"push_value 2", [](VmState* s) { vm_push_value(s, 2); }, "1,2,3,4,2"},
      {"push_value -1", [](VmState* s) { vm_push_value(s, -1); }, "1,2,3,4,4"},
      {"push_value 9", [](VmState* s) { vm_push_value(s, 9); }, "1,2,3,4,n"},
      {"remove 1", [](VmState* s) { vm_remove(s, 1); }, "2,3,4"},
      {"remove -1", [](VmState* s) { vm_remove(s, -1); }, "1,2,3"},
      {"insert 1", [](VmState* s) { vm_insert(s, 1); }, "4,1,2,3"},
      {"insert -2", [](VmState* s) { vm_insert(s, -2); }, "1,2,4,3"},
      {"insert -1", [](VmState* s) { vm_insert(s, -1); }, "1,2,3,4"},
      {"replace 1", [](VmState* s) { vm_replace(s, 1); }, "4,2,3"},
      {"replace -2", [](VmState* s) { vm_replace(s, -2); }, "1,2,4"},
  };
  for (const auto& c : cases) {
    std::string got;
    ASSERT_EQ(run([&](VmState* s) {
                for (int i = 1; i <= 4; i++) vm_push_number(s, i);
                c.op(s);
                got = frame(s);
              }),
              0)
        << c.name;
    EXPECT_EQ(got, c.after) << c.name;
  }
}

int returns_three(VmState* s) {
  for (int i = 1; i <= 3; i++) vm_push_number(s, i * 10);
  return 3;
}
int returns_code(VmState*) { return ERR_WRONGUSAGE; }
int raises(VmState* s) {
  api_vm_error(s, ERR_READFILE);
  return 0;
}

TEST_F(VmApi, TypeQueriesAndConversions) {
  int dummy;
  const struct {
    std::function<void(VmState*)> push;
    int type;
    const char* name;
    int is_number, is_string, is_userdata, is_native, to_boolean;
    double to_number;
  } cases[] = {
      {[](VmState* s) { vm_push_nil(s); }, VM_TNIL, "nil", 1, 0, 0, 0, 0, 0},
      {[](VmState* s) { vm_push_boolean(s, 0); }, VM_TBOOLEAN, "boolean", 0, 0, 0, 0, 0, 0},
      {[](VmState* s) { vm_push_boolean(s, 7); }, VM_TBOOLEAN, "boolean", 0, 0, 0, 0, 1, 0},
      {[&](VmState* s) { vm_push_light_userdata(s, &dummy); }, VM_TLIGHTUSERDATA, "userdata", 0, 0, 1, 0, 1, 0},
      {[](VmState* s) { vm_push_number(s, 0); }, VM_TNUMBER, "number", 1, 1, 0, 0, 1, 0},
      {[](VmState* s) { vm_push_string(s, "$10"); }, VM_TSTRING, "string", 1, 1, 0, 0, 1, 16},
      {[](VmState* s) { vm_push_string(s, "x"); }, VM_TSTRING, "string", 0, 1, 0, 0, 1, 0},
      {[](VmState* s) { vm_push_string(s, nullptr); }, VM_TNIL, "nil", 1, 0, 0, 0, 0, 0},
      {[](VmState* s) { vm_new_table(s); }, VM_TTABLE, "table", 0, 0, 0, 0, 1, 0},
      {[](VmState* s) { vm_push_native_closure(s, returns_three, 0); }, VM_TFUNCTION, "function", 0, 0, 0, 1, 1, 0},
      {[](VmState* s) { vm_new_userdata(s, 3); }, VM_TUSERDATA, "userdata", 0, 0, 1, 0, 1, 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const auto& c = cases[i];
    ASSERT_EQ(run([&](VmState* s) {
                c.push(s);
                EXPECT_EQ(vm_type(s, 1), c.type) << i;
                EXPECT_STREQ(vm_type_name(s, vm_type(s, 1)), c.name) << i;
                EXPECT_EQ(vm_is_number(s, 1), c.is_number) << i;
                EXPECT_EQ(vm_is_string(s, 1), c.is_string) << i;
                EXPECT_EQ(vm_is_userdata(s, 1), c.is_userdata) << i;
                EXPECT_EQ(vm_is_native_function(s, 1), c.is_native) << i;
                EXPECT_EQ(vm_to_boolean(s, 1), c.to_boolean) << i;
                EXPECT_EQ(vm_to_number(s, 1), c.to_number) << i;
                // Nothing is there above the top.
                EXPECT_EQ(vm_type(s, 2), VM_TNONE);
                EXPECT_EQ(vm_to_boolean(s, 2), 0);
                EXPECT_EQ(vm_is_number(s, 2), 0);
              }),
              0);
  }
  EXPECT_STREQ(vm_type_name(s, VM_TNONE), "no value");
  EXPECT_STREQ(vm_type_name(s, VM_TTHREAD), "thread");
  EXPECT_STREQ(vm_type_name(s, 99), "?");
}

TEST_F(VmApi, ToStringConvertsInPlace) {
  ASSERT_EQ(run([](VmState* s) {
              vm_push_nil(s);
              vm_push_number(s, 12.5);
              vm_new_table(s);
              vm_push_lstring(s, "a\0b", 3);
              EXPECT_STREQ(vm_to_string(s, 1), "");
              EXPECT_EQ(vm_type(s, 1), VM_TSTRING);
              EXPECT_EQ(vm_strlen(s, 2), 4u);
              EXPECT_EQ(vm_type(s, 2), VM_TSTRING);
              EXPECT_STREQ(vm_to_string(s, 2), "12.5");
              EXPECT_EQ(vm_to_string(s, 3), nullptr);
              EXPECT_EQ(vm_strlen(s, 3), 0u);
              EXPECT_EQ(vm_strlen(s, 4), 3u);
              EXPECT_EQ(vm_to_string(s, 5), nullptr);
            }),
            0);
}

TEST_F(VmApi, EqualityAndOrderOfTheInterface) {
  ASSERT_EQ(run([](VmState* s) {
              vm_push_nil(s);           // 1
              vm_push_number(s, 0);     // 2
              vm_push_string(s, "a");   // 3
              vm_push_string(s, "b");   // 4
              vm_push_string(s, "a");   // 5
              EXPECT_EQ(vm_equal(s, 1, 2), 0);  // different types: unequal, no error
              EXPECT_EQ(vm_equal(s, 2, 3), 0);
              EXPECT_EQ(vm_equal(s, 3, 5), 1);
              EXPECT_EQ(vm_raw_equal(s, 3, 5), 1);
              EXPECT_EQ(vm_raw_equal(s, 1, 2), 0);
              EXPECT_EQ(vm_equal(s, 1, 9), 0);
              EXPECT_EQ(vm_less_than(s, 3, 4, 0), 1);
              EXPECT_EQ(vm_less_than(s, 3, 4, 1), 1);
              EXPECT_EQ(vm_less_than(s, 4, 3, 1), 0);
              EXPECT_EQ(vm_less_than(s, 1, 2, 0), 0);
              EXPECT_EQ(vm_less_than(s, 3, 9, 0), 0);
            }),
            0);
  EXPECT_EQ(run([](VmState* s) {
              vm_push_number(s, 1);
              vm_push_string(s, "1");
              vm_less_than(s, 1, 2, 0);
            }),
            ERR_NUMSTRCMP);
}

TEST_F(VmApi, PseudoIndices) {
  ASSERT_EQ(run([](VmState* s) {
              vm_push_string(s, "g");
              vm_push_number(s, 7);
              vm_set_table(s, VM_GLOBALS_INDEX);
              vm_push_string(s, "r");
              vm_push_number(s, 8);
              vm_raw_set(s, VM_REGISTRY_INDEX);
              vm_push_string(s, "g");
              vm_raw_get(s, VM_GLOBALS_INDEX);
              vm_push_string(s, "r");
              vm_get_table(s, VM_REGISTRY_INDEX);
              EXPECT_EQ(frame(s), "7,8");
              // The running closure has one upvalue (the test body).
              EXPECT_EQ(vm_type(s, vm_upvalue_index(1)), VM_TLIGHTUSERDATA);
              EXPECT_EQ(vm_type(s, vm_upvalue_index(2)), VM_TNONE);
              vm_set_top(s, 0);
              EXPECT_EQ(vm_push_upvalues(s), 1);
              EXPECT_EQ(vm_get_top(s), 1);
              // A native closure's environment is the thread's globals table.
              vm_push_native_closure(s, returns_three, 0);
              vm_get_fenv(s, -1);
              EXPECT_EQ(vm_raw_equal(s, -1, VM_GLOBALS_INDEX), 1);
              vm_new_table(s);
              EXPECT_EQ(vm_set_fenv(s, -3), 0);
            }),
            0);
}

TEST_F(VmApi, NativeClosureUpvalues) {
  ASSERT_EQ(run([](VmState* s) {
              vm_push_number(s, 1);
              vm_push_string(s, "two");
              vm_push_native_closure(s, returns_three, 2);
              EXPECT_EQ(vm_get_top(s), 1);
              EXPECT_STREQ(vm_get_upvalue(s, 1, 2), "");
              EXPECT_STREQ(vm_to_string(s, -1), "two");
              EXPECT_EQ(vm_get_upvalue(s, 1, 3), nullptr);
              EXPECT_EQ(vm_get_upvalue(s, 1, 0), nullptr);
              EXPECT_EQ(vm_get_top(s), 2);
              vm_push_number(s, 9);
              EXPECT_STREQ(vm_set_upvalue(s, 1, 1), "");
              vm_get_upvalue(s, 1, 1);
              EXPECT_EQ(vm_to_number(s, -1), 9);
              EXPECT_EQ(vm_to_native_function(s, 1), returns_three);
              EXPECT_EQ(vm_to_native_function(s, 2), nullptr);
            }),
            0);
}

TEST_F(VmApi, TraversalThroughTheInterface) {
  ASSERT_EQ(run([](VmState* s) {
              vm_create_table(s, 4, 2);
              for (int i = 0; i <= 5; i++) {
                vm_push_number(s, i * 100);
                vm_raw_set_index(s, 1, i);
              }
              vm_push_string(s, "name");
              vm_push_boolean(s, 1);
              vm_raw_set(s, 1);
              double sum = 0;
              int n = 0;
              vm_push_nil(s);
              while (vm_next(s, 1)) {
                if (vm_type(s, -1) == VM_TNUMBER) sum += vm_to_number(s, -1);
                n++;
                vm_set_top(s, -2);
              }
              EXPECT_EQ(n, 7);
              EXPECT_EQ(sum, 1500);
              EXPECT_EQ(vm_get_top(s), 1);
              vm_push_string(s, "not there");
              vm_next(s, 1);
            }),
            ERR_INVNEXTKEY);
}

TEST_F(VmApi, UserdataBlocks) {
  ASSERT_EQ(run([](VmState* s) {
              auto* p = static_cast<unsigned char*>(vm_new_userdata(s, 100));
              ASSERT_NE(p, nullptr);
              EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
              for (int i = 0; i < 100; i++) p[i] = static_cast<unsigned char>(i);
              EXPECT_EQ(vm_to_userdata(s, 1), p);
              EXPECT_EQ(vm_to_pointer(s, 1), p);
              vm_new_table(s);
              EXPECT_NE(vm_to_pointer(s, 2), nullptr);
              EXPECT_EQ(vm_to_pointer(s, 3), nullptr);
              vm_new_userdata(s, 0);
              EXPECT_EQ(vm_type(s, 3), VM_TUSERDATA);
            }),
            0);
}

TEST_F(VmApi, CallsAndProtectedCalls) {
  ASSERT_EQ(run([](VmState* s) {
              vm_push_number(s, -1);  // stays below
              vm_push_native_closure(s, returns_three, 0);
              EXPECT_EQ(vm_call(s, 0, VM_MULTRET), 0);
              EXPECT_EQ(frame(s), "-1,10,20,30");
              vm_push_native_closure(s, returns_three, 0);
              vm_push_number(s, 5);  // an argument
              EXPECT_EQ(vm_call(s, 1, 1), 0);
              EXPECT_EQ(frame(s), "-1,10,20,30,10");
              vm_set_top(s, 1);
              // Raised errors come back from the protected call, the stack cut below the function.
              vm_push_native_closure(s, raises, 0);
              vm_push_number(s, 1);
              EXPECT_EQ(vm_pcall(s, 1, 0, 0), ERR_READFILE);
              EXPECT_EQ(frame(s), "-1");
              // A returned code fails the call as well.
              vm_push_native_closure(s, returns_code, 0);
              EXPECT_EQ(vm_pcall(s, 0, 1, 0), ERR_WRONGUSAGE);
              EXPECT_EQ(frame(s), "-1");
              vm_push_native_closure(s, returns_three, 0);
              EXPECT_EQ(vm_pcall(s, 0, 2, 0), 0);
              EXPECT_EQ(frame(s), "-1,10,20");
            }),
            0);
}

TEST_F(VmApi, CheckStackAndFrameTop) {
  ASSERT_EQ(run([](VmState* s) {
              EXPECT_EQ(vm_check_stack(s, 3000), 0);
              EXPECT_EQ(vm_check_stack(s, 500), 1);
              for (int i = 0; i < 500; i++) vm_push_number(s, i);
              EXPECT_EQ(vm_to_number(s, 500), 499);
              EXPECT_EQ(vm_check_stack(s, 1549), 0);
              EXPECT_EQ(vm_check_stack(s, 1548), 1);
            }),
            0);
  // Pushing past the frame's top is misuse.
  EXPECT_EQ(run([](VmState* s) {
              for (int i = 0; i < 100; i++) vm_push_number(s, i);
            }),
            ERR_STACK);
}

TEST_F(VmApi, MisuseRaisesStackErrors) {
  const std::function<void(VmState*)> misuse[] = {
      [](VmState* s) { vm_type(s, 0); },
      [](VmState* s) { vm_type(s, 5000); },
      [](VmState* s) { vm_push_value(s, -3); },
      [](VmState* s) { vm_replace(s, 1); },
      [](VmState* s) { vm_remove(s, 1); },
      [](VmState* s) { vm_set_top(s, -3); },
      [](VmState* s) { vm_concat(s, 2); },
      [](VmState* s) { vm_push_number(s, 1), vm_raw_get(s, 1); },
      [](VmState* s) { vm_push_number(s, 1), vm_push_number(s, 1), vm_raw_set(s, 1); },
      [](VmState* s) { vm_new_table(s), vm_set_table(s, 1); },
      [](VmState* s) { vm_push_number(s, 1), vm_set_metatable(s, 1); },
      [](VmState* s) { vm_call(s, 0, 0); },
  };
  for (size_t i = 0; i < sizeof misuse / sizeof misuse[0]; i++) {
    VmState* m = vm_open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(vmtest::run(m, misuse[i]), ERR_STACK) << i;
    vm_close(m);
  }
}

TEST_F(VmApi, AfterTheFirstErrorTheChecksAreOff) {
  EXPECT_EQ(run([](VmState* s) { api_vm_error(s, ERR_WRONGUSAGE); }), ERR_WRONGUSAGE);
  int top = -1;
  EXPECT_EQ(run([&](VmState* s) {
              vm_replace(s, 1);  // an empty frame: no ERR_STACK any more, and no harm
              vm_remove(s, 3);
              vm_push_value(s, -7);
              vm_set_top(s, -9);
              vm_concat(s, 4);
              vm_raw_get(s, 40);
              for (int i = 0; i < 100; i++) vm_push_number(s, i);  // the frame grows instead
              top = vm_get_top(s);
            }),
            0);
  EXPECT_EQ(top, 101);
  vm_set_top(s, 0);
  EXPECT_EQ(vm_get_top(s), 0);
}

TEST_F(VmApi, CollectorThresholdInKilobytes) {
  vm_set_gc_threshold(s, 100000);
  EXPECT_EQ(vm_get_gc_threshold(s), 100000);
  EXPECT_GT(vm_get_gc_count(s), 0);
  vm_set_gc_threshold(s, -5);
  EXPECT_EQ(vm_get_gc_threshold(s), INT_MAX);
}

}  // namespace
