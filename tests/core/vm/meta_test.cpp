// Events: indexing with __index and __newindex, arithmetic, equality, order
// and concatenation fallbacks, and the default metatable counting as none.
#include <string>

#include "core/error/error.h"
#include "vm_data_fixture.h"

using namespace vmtest;

namespace {

using VmEvents = Machine;

// Raised by each native event below, so a test can tell whether a function ran and how often. It
// outlives a test, so a test that checks the count sets it to 0 first.
int g_calls = 0;

// The object arrives at index 1 and the key at 2. The concatenation replaces the copied key and
// the "!" with one string, which is the single result.
int index_bang(VmState* s) {  // t[k] = k .. "!"
  g_calls++;
  vm_push_value(s, 2);
  vm_push_string(s, "!");
  vm_concat(s, 2);
  return 1;
}
int no_results(VmState*) {
  g_calls++;
  return 0;
}
// Hands back an error code where the other events return their number of results. The read through
// it still gives nil and the run still ends with 0.
int fails(VmState*) {
  g_calls++;
  return ERR_WRONGUSAGE;
}
int push_one(VmState* s) {
  g_calls++;
  vm_push_number(s, 1);
  return 1;
}
int push_zero(VmState* s) {
  g_calls++;
  vm_push_number(s, 0);
  return 1;
}
int push_false(VmState* s) {
  g_calls++;
  vm_push_boolean(s, 0);
  return 1;
}
// The arguments are the object, the key and the value. "log" goes on the stack first so that, once
// the three pieces above it are joined, key and value lie in the order the raw store needs.
int log_newindex(VmState* s) {  // globals.log = k .. "=" .. v
  g_calls++;
  vm_push_string(s, "log");
  vm_push_value(s, 2);
  vm_push_string(s, "=");
  vm_push_value(s, 3);
  vm_concat(s, 3);
  vm_raw_set(s, VM_GLOBALS_INDEX);
  return 0;
}
// The sign shows the order in which the operands reached the event, so a test can tell that they
// were not exchanged.
int arith_42(VmState* s) {  // 42, or -42 when the table came second
  g_calls++;
  vm_push_number(s, vm_type(s, 1) == VM_TTABLE ? 42 : -42);
  return 1;
}
// Each raw read replaces the pushed "v" with the field, which leaves a.v at -2 and b.v at -1. The
// answer is the number 1 or 0, and 0 counts as false.
int less_by_v(VmState* s) {  // a.v < b.v
  g_calls++;
  vm_push_string(s, "v");
  vm_raw_get(s, 1);
  vm_push_string(s, "v");
  vm_raw_get(s, 2);
  vm_push_number(s, vm_to_number(s, -2) < vm_to_number(s, -1));
  return 1;
}

// Pushes a new table whose metatable holds event = value (a function or the
// value at value_index when fn is NULL).
void push_with_event(VmState* s, const char* event, VmNativeFunction fn, int value_index = 0) {
  // A relative index has to become absolute before the two tables below move the top: with three
  // values on the stack, -1 becomes 3. Only real stack slots may be given as negative indices.
  if (value_index < 0) value_index = vm_get_top(s) + value_index + 1;
  vm_new_table(s);
  vm_new_table(s);
  vm_push_string(s, event);
  if (fn) vm_push_native_closure(s, fn, 0);
  else vm_push_value(s, value_index);
  // The stack holds object, metatable, event name and value, so -3 is the metatable. The store
  // takes off name and value, the next call takes off the metatable, and only the object remains
  // for the caller.
  vm_raw_set(s, -3);
  vm_set_metatable(s, -2);
}

// Reads t[key] with events and returns it as text, leaving the stack as it was. A missing field
// and the string "nil" give the same text.
std::string get_field(VmState* s, int t, const char* key) {
  vm_push_string(s, key);
  // The pushed key shifts relative indices by one, so -1 must be passed as -2. Positive indices
  // and pseudo-indices such as the globals do not move.
  vm_get_table(s, t < 0 && t > VM_REGISTRY_INDEX ? t - 1 : t);
  std::string r = vm_type(s, -1) == VM_TNIL ? "nil" : vm_to_string(s, -1);
  // Drops the result only after its text has been copied into r.
  vm_set_top(s, -2);
  return r;
}

TEST_F(VmEvents, IndexThroughTablesAndFunctions) {
  g_calls = 0;
  ASSERT_EQ(run([](VmState* s) {
              vm_new_table(s);  // 1: base = {x = "1"}
              vm_push_string(s, "x");
              vm_push_string(s, "1");
              vm_raw_set(s, 1);
              push_with_event(s, "__index", nullptr, 1);  // 2: falls back to base
              push_with_event(s, "__index", nullptr, 2);  // 3: two levels deep
              push_with_event(s, "__index", index_bang);  // 4
              push_with_event(s, "__index", no_results);  // 5
              push_with_event(s, "__index", fails);       // 6
              EXPECT_EQ(get_field(s, 2, "x"), "1");
              EXPECT_EQ(get_field(s, 3, "x"), "1");
              EXPECT_EQ(get_field(s, 3, "y"), "nil");  // the interface gives nil for a missing field
              EXPECT_EQ(get_field(s, 4, "key"), "key!");
              EXPECT_EQ(get_field(s, 5, "key"), "nil");
              EXPECT_EQ(get_field(s, 6, "key"), "nil");  // a native event's code is dropped
            }),
            0);
  // One call each for objects 4, 5 and 6; the lookups that go through tables call no function.
  EXPECT_EQ(g_calls, 3);
}

TEST_F(VmEvents, MissingFieldRaisesWithTheKeyAsArgument) {
  const struct {
    // A function rather than a value, because a string key needs the state that exists only inside
    // the run.
    VmValue (*key)(VmState*);
    const char* arg;
  } cases[] = {
      {[](VmState* s) { return str(s, "missing"); }, "\"missing\""},
      {[](VmState*) { return num(1.5); }, "1.5"},
      {[](VmState*) { return num(1e20); }, "1e+20"},
  };
  for (const auto& c : cases) {
    ErrorCode code = run([&](VmState* s) {
      vm_new_table(s);
      VmValue k = c.key(s), r;
      // With true as the last argument a missing field raises, where the same miss through
      // get_field gives nil.
      value_get(s, s->top - 1, &k, &r, true);
    });
    EXPECT_EQ(code, ERR_FIELDINIT);
    EXPECT_STREQ(error_arg_string(), c.arg);
  }
  // A chain that ends in a table without __index fails the same way.
  EXPECT_EQ(run([](VmState* s) {
              vm_new_table(s);
              // The empty table is slot 1 and the new object lies on top, so s->top - 1 is the
              // object whose lookup falls back to slot 1.
              push_with_event(s, "__index", nullptr, 1);
              VmValue k = str(s, "deep"), r;
              value_get(s, s->top - 1, &k, &r, true);
            }),
            ERR_FIELDINIT);
  EXPECT_STREQ(error_arg_string(), "\"deep\"");
}

TEST_F(VmEvents, IndexingErrors) {
  // A value that is not a table and has no __index.
  EXPECT_EQ(run([](VmState* s) {
              vm_push_number(s, 3);
              vm_push_string(s, "x");
              vm_get_table(s, 1);
            }),
            ERR_TABLEDECLA);
  EXPECT_EQ(run([](VmState* s) {
              vm_push_boolean(s, 1);
              vm_push_string(s, "x");
              vm_push_number(s, 1);
              vm_set_table(s, 1);
            }),
            ERR_TABLEDECLA);
  // A metatable that is its own __index table loops.
  EXPECT_EQ(run([](VmState* s) {
              vm_new_table(s);
              vm_new_table(s);
              vm_push_string(s, "__index");
              // Slot 1 is the object and slot 2 its metatable. The event names slot 1 again, so
              // each miss leads back to the same object until the lookup gives up.
              vm_push_value(s, 1);
              vm_raw_set(s, 2);
              vm_set_metatable(s, 1);
              get_field(s, 1, "x");
            }),
            ERR_INTERNAL1);
  // The argument tells the two loops apart: "#1" for a read, "#2" for the write below.
  EXPECT_STREQ(error_arg_string(), "#1");
  EXPECT_EQ(run([](VmState* s) {
              vm_new_table(s);
              vm_new_table(s);
              vm_push_string(s, "__newindex");
              vm_push_value(s, 1);
              vm_raw_set(s, 2);
              vm_set_metatable(s, 1);
              vm_push_string(s, "x");
              vm_push_number(s, 1);
              vm_set_table(s, 1);
            }),
            ERR_INTERNAL1);
  EXPECT_STREQ(error_arg_string(), "#2");
}

TEST_F(VmEvents, UserdataIndexedThroughItsMetatable) {
  ASSERT_EQ(run([](VmState* s) {
              vm_new_userdata(s, 8);
              vm_new_table(s);
              vm_push_string(s, "__index");
              vm_push_native_closure(s, index_bang, 0);
              vm_raw_set(s, -3);
              vm_set_metatable(s, 1);
              EXPECT_EQ(get_field(s, 1, "u"), "u!");
            }),
            0);
}

TEST_F(VmEvents, NewIndexFunctionAndTable) {
  g_calls = 0;
  ASSERT_EQ(run([](VmState* s) {
              push_with_event(s, "__newindex", log_newindex);  // 1
              vm_push_string(s, "a");
              vm_push_number(s, 5);
              vm_set_table(s, 1);
              EXPECT_EQ(get_field(s, VM_GLOBALS_INDEX, "log"), "a=5");
              // The raw read bypasses events and shows what the object itself holds.
              vm_push_string(s, "a");
              vm_raw_get(s, 1);
              EXPECT_EQ(vm_type(s, -1), VM_TNIL);  // nothing stored
              // Removes the nil just read, so that the target table created below lands in slot 2.
              vm_set_top(s, 1);
              // An existing key is assigned directly.
              vm_push_string(s, "b");
              vm_push_number(s, 1);
              // Plants the key without running the event; the assignment that follows then finds
              // it present.
              vm_raw_set(s, 1);
              vm_push_string(s, "b");
              vm_push_number(s, 2);
              vm_set_table(s, 1);
              EXPECT_EQ(get_field(s, 1, "b"), "2");
              // A table __newindex receives the write.
              vm_new_table(s);                             // 2: target
              push_with_event(s, "__newindex", nullptr, 2);  // 3
              vm_push_string(s, "c");
              vm_push_number(s, 3);
              vm_set_table(s, 3);
              EXPECT_EQ(get_field(s, 2, "c"), "3");
              vm_push_string(s, "c");
              vm_raw_get(s, 3);
              EXPECT_EQ(vm_type(s, -1), VM_TNIL);
            }),
            0);
  // Only the write to "a" reached the function: "b" already existed and "c" went to a table.
  EXPECT_EQ(g_calls, 1);
}

TEST_F(VmEvents, EqualityThroughASharedEqEvent) {
  const struct {
    VmNativeFunction first, second;  // __eq of each metatable
    int expected;
    int calls;
  } cases[] = {
      {push_one, push_one, 1, 1},       // different metatables, one function
      {push_zero, push_zero, 0, 1},     // the number 0 is false
      {push_false, push_false, 1, 1},   // a boolean counts as true
      {push_one, push_zero, 0, 0},      // different functions: unequal, nothing called
      {push_one, nullptr, 0, 0},        // the second has none
  };
  for (const auto& c : cases) {
    g_calls = 0;
    int eq = -1, api_eq = -1;
    ASSERT_EQ(run([&](VmState* s) {
                // Two closures made from the same function are different values and would not
                // count as a shared event, so both metatables must take this one.
                vm_push_native_closure(s, c.first, 0);  // 1: one closure shared when both match
                // Gives every object a metatable of its own, even without an event, so that only
                // the __eq values decide the outcome.
                auto push_obj = [&](VmNativeFunction fn) {
                  vm_new_table(s);
                  vm_new_table(s);
                  if (fn) {
                    vm_push_string(s, "__eq");
                    if (fn == c.first) vm_push_value(s, 1);
                    else vm_push_native_closure(s, fn, 0);
                    vm_raw_set(s, -3);
                  }
                  vm_set_metatable(s, -2);
                };
                push_obj(c.first);   // 2
                push_obj(c.second);  // 3
                // Stack pointers count from zero and interface indices from one: base + 1 is slot
                // 2, the same object that vm_equal names as 2.
                eq = value_equal(s, s->base + 1, s->base + 2);
                api_eq = vm_equal(s, 2, 3);
              }),
              0);
    EXPECT_EQ(eq, c.expected);
    EXPECT_EQ(api_eq, c.expected);
    // Each pair is compared twice, once directly and once through the interface, hence the factor
    // of 2.
    EXPECT_EQ(g_calls, 2 * c.calls);
  }
}

TEST_F(VmEvents, OrderEvents) {
  ASSERT_EQ(run([](VmState* s) {
              vm_push_native_closure(s, less_by_v, 0);  // 1
              vm_new_table(s);                           // 2: shared metatable with __lt only
              vm_push_string(s, "__lt");
              vm_push_value(s, 1);
              vm_raw_set(s, 2);
              for (int v : {1, 2}) {  // 3: {v = 1}, 4: {v = 2}
                vm_new_table(s);
                vm_push_string(s, "v");
                vm_push_number(s, v);
                vm_raw_set(s, -3);
                vm_push_value(s, 2);
                vm_set_metatable(s, -2);
              }
              // Slot 3, the object with v = 1; a + 1 is slot 4 with v = 2.
              VmValue* a = s->base + 2;
              EXPECT_EQ(value_less(s, a, a + 1), 1);
              EXPECT_EQ(value_less(s, a + 1, a), 0);
              // Without __le, a <= b is not (b < a).
              EXPECT_EQ(value_less_equal(s, s->base + 2, s->base + 3), 1);
              // Here the event is asked whether 1 < 2; it says yes, and the negation gives 0.
              EXPECT_EQ(value_less_equal(s, s->base + 3, s->base + 2), 0);
              EXPECT_EQ(vm_less_than(s, 3, 4, 0), 1);
            }),
            0);
  // Operands that do not share the event cannot be ordered.
  EXPECT_EQ(run([](VmState* s) {
              push_with_event(s, "__lt", push_one);
              // Each call makes a new closure, so the two __lt values differ although the function
              // is the same.
              push_with_event(s, "__lt", push_one);
              value_less(s, s->base, s->base + 1);
            }),
            ERR_WRONGOP);
}

TEST_F(VmEvents, ArithmeticAndConcatenationEvents) {
  g_calls = 0;
  ASSERT_EQ(run([](VmState* s) {
              push_with_event(s, "__add", arith_42);  // 1
              VmValue one = num(1), r;
              value_arith(s, &r, s->base, &one, VM_EV_ADD);
              EXPECT_EQ(val_num(&r), 42);
              value_arith(s, &r, &one, s->base, VM_EV_ADD);  // taken from the second operand
              EXPECT_EQ(val_num(&r), -42);
              // The table is the left operand of the concatenation, so the event gives 42, and
              // that number replaces both operands instead of a joined string.
              push_with_event(s, "__concat", arith_42);  // 2
              vm_push_string(s, "x");
              vm_concat(s, 2);
              EXPECT_EQ(vm_to_number(s, -1), 42);
            }),
            0);
  // Two additions and one concatenation.
  EXPECT_EQ(g_calls, 3);
  // An operand event that is not a function is no fallback.
  EXPECT_EQ(run([](VmState* s) {
              vm_push_number(s, 1);
              // Stores the number from slot 1 as __sub, an event that cannot be called.
              push_with_event(s, "__sub", nullptr, 1);
              VmValue r;
              value_arith(s, &r, s->base + 1, s->base, VM_EV_SUB);
            }),
            ERR_WRONGOP);
}

TEST_F(VmEvents, DefaultMetatableCountsAsNone) {
  ASSERT_EQ(run([](VmState* s) {
              vm_new_table(s);
              // Returns 0 and pushes nothing, which is why the userdata created next is slot 2.
              EXPECT_EQ(vm_get_metatable(s, 1), 0);
              vm_new_userdata(s, 1);
              EXPECT_EQ(vm_get_metatable(s, 2), 0);
              vm_new_table(s);
              EXPECT_EQ(vm_set_metatable(s, 1), 1);
              EXPECT_EQ(vm_get_metatable(s, 1), 1);
              // Drops the metatable that the successful query pushed.
              vm_set_top(s, 2);
              vm_push_nil(s);
              // Setting nil takes the object back to the state in which it reports no metatable.
              EXPECT_EQ(vm_set_metatable(s, 1), 1);
              EXPECT_EQ(vm_get_metatable(s, 1), 0);
              vm_push_number(s, 1);
              vm_new_table(s);
              EXPECT_EQ(vm_set_metatable(s, -2), 0);  // numbers have none
              // The refused metatable was still taken off the stack: table, userdata and number
              // remain.
              EXPECT_EQ(vm_get_top(s), 3);
            }),
            0);
}

}  // namespace
