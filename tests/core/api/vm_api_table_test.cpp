// The plug-in machine interface: slot order, and every slot driven through
// the table alone.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "core/api/vm_api_table.h"
#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"

extern "C" {
// Has to be called before c_plugin_sum: the plug-in keeps the table pointer in a static that
// starts as null and reaches the machine through it. These prototypes repeat the definitions in
// plugin_abi.c by hand, and C linkage matches names rather than parameter types, so a changed
// signature must be changed in both places.
void c_plugin_set_api(const VmApiTable* api);
int c_plugin_sum(VmState* s);
size_t c_plugin_slot_count(void);
}

namespace {

// The slot number is the member's byte offset divided by the size of a pointer, which holds as
// long as the table consists of function pointers: with 8-byte pointers, vm_remove at offset 24
// gives 3. One name serves both as table member and as function, so a row carries the address
// found in the table next to the address expected there.
#define SLOT(name) {#name, offsetof(VmApiTable, name) / sizeof(void*), reinterpret_cast<const void*>(vm_api_table()->name), reinterpret_cast<const void*>(&name)}

// The two addresses are held as plain pointers so that functions of different signatures fit into
// one array and can be compared.
struct SlotCase {
  const char* name;
  size_t slot;
  const void* in_table;
  const void* function;
};

// A compiled plug-in finds an operation by its offset, so moving a member breaks plug-ins already
// built. The position in this array is the expected slot number; a new operation must be listed at
// its own slot, not just anywhere.
TEST(VmApiTable, SlotsHoldTheirOperationsInOrder) {
  const SlotCase slots[] = {
      SLOT(vm_get_top), SLOT(vm_set_top), SLOT(vm_push_value), SLOT(vm_remove), SLOT(vm_insert),
      SLOT(vm_replace), SLOT(vm_is_native_function), SLOT(vm_is_number), SLOT(vm_is_string),
      SLOT(vm_is_userdata), SLOT(vm_type), SLOT(vm_equal), SLOT(vm_raw_equal), SLOT(vm_less_than),
      SLOT(vm_to_number), SLOT(vm_to_string), SLOT(vm_strlen), SLOT(vm_to_native_function),
      SLOT(vm_to_userdata), SLOT(vm_to_pointer), SLOT(vm_push_nil), SLOT(vm_push_number),
      SLOT(vm_push_lstring), SLOT(vm_push_string), SLOT(vm_push_light_userdata),
      SLOT(vm_push_native_closure), SLOT(vm_get_table), SLOT(vm_raw_get), SLOT(vm_raw_get_index),
      SLOT(vm_new_table), SLOT(vm_get_fenv), SLOT(vm_set_table), SLOT(vm_raw_set),
      SLOT(vm_raw_set_index), SLOT(vm_set_fenv), SLOT(vm_pcall), SLOT(vm_next), SLOT(vm_concat),
      SLOT(vm_push_upvalues), SLOT(vm_get_upvalue), SLOT(vm_set_upvalue), SLOT(vm_new_userdata),
      SLOT(vm_set_metatable), SLOT(vm_get_metatable), SLOT(api_vm_error), SLOT(arg_check_string),
      SLOT(arg_opt_string), SLOT(arg_check_number), SLOT(arg_opt_number), SLOT(arg_check_int),
      SLOT(arg_opt_int), SLOT(arg_check_table), SLOT(arg_check_function), SLOT(arg_check_type),
      SLOT(vm_ref), SLOT(vm_unref), SLOT(api_arg_object_id), SLOT(vm_new_metatable),
      SLOT(vm_get_named_metatable), SLOT(vm_check_udata), SLOT(vm_buffer_init),
      SLOT(vm_buffer_prepare), SLOT(vm_buffer_add_bytes), SLOT(vm_buffer_add_string),
      SLOT(vm_buffer_add_value), SLOT(vm_buffer_push_result), SLOT(vm_find_string),
      SLOT(vm_check_stack), SLOT(api_arg_file_name), SLOT(api_arg_int_or_nil), SLOT(vm_push_boolean),
      SLOT(vm_to_boolean), SLOT(vm_create_table), SLOT(vm_type_name), SLOT(vm_call),
      SLOT(vm_get_gc_threshold), SLOT(vm_get_gc_count), SLOT(vm_set_gc_threshold),
  };
  // Fatal on purpose: the loop below runs to VM_API_SLOT_COUNT and would read past the array if
  // the list were shorter.
  ASSERT_EQ(sizeof slots / sizeof slots[0], static_cast<size_t>(VM_API_SLOT_COUNT));
  for (size_t i = 0; i < VM_API_SLOT_COUNT; ++i) {
    SCOPED_TRACE(slots[i].name);
    EXPECT_EQ(slots[i].slot, i);
    // The order of the members says nothing about their values; this catches a table whose
    // initialisers are swapped, even between operations of the same type.
    EXPECT_EQ(slots[i].in_table, slots[i].function);
    EXPECT_NE(slots[i].in_table, nullptr);
  }
  // The same header seen by the C compiler must give a table of the same size as here.
  EXPECT_EQ(c_plugin_slot_count(), static_cast<size_t>(VM_API_SLOT_COUNT));
}
#undef SLOT

// ---- Every slot through the table -------------------------------------------------

const VmApiTable* api() { return vm_api_table(); }

// Carries the upvalue count out of the native function; tests set it to -1 first, so a function
// that did not run can be told from one that saw 0 upvalues.
int g_seen_upvalues = -1;
int with_upvalues(VmState* s) {
  g_seen_upvalues = api()->vm_push_upvalues(s);
  return 0;
}
// The raised error leaves the function through vm_pcall, so the return value serves the signature
// alone.
int raises(VmState* s) {
  api()->api_vm_error(s, ERR_WRONGUSAGE);
  return 0;
}
// Reports failure by its return value instead of raising; CallsAndErrors expects vm_call to hand
// this code back.
int returns_code(VmState*) { return ERR_READFILE; }

class ThroughTable : public ::testing::Test {
 protected:
  // A fresh machine for each test: the stack starts empty, so the tests can use absolute indices
  // counted from their first push.
  void SetUp() override {
    s = vm_open();
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override { vm_close(s); }
  VmState* s = nullptr;
};

TEST_F(ThroughTable, StackSlots) {
  const VmApiTable* a = api();
  a->vm_push_number(s, 1);                   // 21
  // Five bytes with a zero in the middle; the vm_strlen check below gives 5, where a C string
  // length would give 3.
  a->vm_push_lstring(s, "two\0x", 5);        // 22
  a->vm_push_string(s, "three");             // 23
  EXPECT_EQ(a->vm_get_top(s), 3);            // 0
  a->vm_push_value(s, 1);                    // 2
  a->vm_insert(s, 1);                        // 4: 1 1 "two" "three"
  a->vm_remove(s, 2);                        // 3: 1 "two" "three"
  a->vm_push_nil(s);                         // 20
  a->vm_replace(s, 1);                       // 5: nil "two" "three"
  EXPECT_EQ(a->vm_type(s, 1), VM_TNIL);      // 10
  EXPECT_EQ(a->vm_type(s, 9), VM_TNONE);
  // Has to stand before the vm_to_string call on the same index, because that call turns the nil
  // in place into a string, as the second vm_type check shows.
  EXPECT_EQ(a->vm_is_number(s, 1), 1);       // 7: nil counts as 0
  EXPECT_EQ(a->vm_to_number(s, 1), 0);       // 14
  EXPECT_EQ(a->vm_strlen(s, 2), 5u);         // 16
  EXPECT_EQ(a->vm_is_string(s, 3), 1);       // 8
  EXPECT_STREQ(a->vm_to_string(s, 1), "");   // 15: nil becomes ""
  EXPECT_EQ(a->vm_type(s, 1), VM_TSTRING);
  a->vm_set_top(s, 1);                       // 1
  EXPECT_EQ(a->vm_get_top(s), 1);
  // A negative top counts from the end: -2 keeps everything up to the second value from the top,
  // so it drops one value, here from 1 to 0.
  a->vm_set_top(s, -2);
  EXPECT_EQ(a->vm_get_top(s), 0);
  EXPECT_EQ(a->vm_check_stack(s, 100), 1);   // 67
  // A request beyond what the stack can grow to is answered with 0 and raises no error.
  EXPECT_EQ(a->vm_check_stack(s, 5000), 0);
  a->vm_push_boolean(s, 0);                  // 70
  a->vm_push_number(s, 0);
  EXPECT_EQ(a->vm_to_boolean(s, 1), 0);      // 71
  EXPECT_EQ(a->vm_to_boolean(s, 2), 1);      // the number 0 is true here
  // Index 7 lies above the top of 2; an absent value reads as false.
  EXPECT_EQ(a->vm_to_boolean(s, 7), 0);
  EXPECT_STREQ(a->vm_type_name(s, VM_TTABLE), "table");  // 73
  EXPECT_STREQ(a->vm_type_name(s, VM_TNONE), "no value");
}

// The stack only grows here, so indices stay fixed: 1 nil, 2 the number 0, 3 "a", 4 "b", 5 light
// userdata, 6 table, 7 closure. A new push in the middle would shift the later ones.
TEST_F(ThroughTable, ComparisonsAndPointers) {
  const VmApiTable* a = api();
  int x = 0;
  a->vm_push_nil(s);
  a->vm_push_number(s, 0);
  EXPECT_EQ(a->vm_equal(s, 1, 2), 0);        // 11: nil and 0 differ here
  EXPECT_EQ(a->vm_raw_equal(s, 2, 2), 1);    // 12
  a->vm_push_string(s, "a");
  a->vm_push_string(s, "b");
  EXPECT_EQ(a->vm_less_than(s, 3, 4, 0), 1);  // 13
  EXPECT_EQ(a->vm_less_than(s, 4, 3, 1), 0);
  a->vm_push_light_userdata(s, &x);          // 24
  EXPECT_EQ(a->vm_is_userdata(s, 5), 1);     // 9
  EXPECT_EQ(a->vm_to_userdata(s, 5), &x);    // 18
  a->vm_new_table(s);                        // 29
  EXPECT_NE(a->vm_to_pointer(s, 6), nullptr);  // 19
  // A number has no identity of its own, so there is no pointer to give.
  EXPECT_EQ(a->vm_to_pointer(s, 2), nullptr);
  a->vm_push_native_closure(s, with_upvalues, 0);  // 25
  EXPECT_EQ(a->vm_is_native_function(s, 7), 1);    // 6
  EXPECT_EQ(a->vm_to_native_function(s, 7), &with_upvalues);  // 17
  EXPECT_EQ(a->vm_to_native_function(s, 6), nullptr);
}

// The table stays at index 1 throughout; vm_set_top(s, 1) after a lookup removes the value read,
// so that -1 means the next result.
TEST_F(ThroughTable, Tables) {
  const VmApiTable* a = api();
  a->vm_create_table(s, 4, 2);               // 72
  a->vm_push_string(s, "k");
  a->vm_push_number(s, 5);
  a->vm_set_table(s, 1);                     // 31
  a->vm_push_string(s, "k");
  a->vm_get_table(s, 1);                     // 26
  EXPECT_EQ(a->vm_to_number(s, -1), 5);
  a->vm_set_top(s, 1);
  a->vm_push_string(s, "r");
  a->vm_push_number(s, 6);
  a->vm_raw_set(s, 1);                       // 32
  a->vm_push_string(s, "r");
  a->vm_raw_get(s, 1);                       // 27
  EXPECT_EQ(a->vm_to_number(s, -1), 6);
  a->vm_set_top(s, 1);
  a->vm_push_number(s, 7);
  // The value on top goes under the number key 0, which becomes the third key next to "k" and "r".
  a->vm_raw_set_index(s, 1, 0);              // 33
  a->vm_raw_get_index(s, 1, 0);              // 28
  EXPECT_EQ(a->vm_to_number(s, -1), 7);
  a->vm_set_top(s, 1);
  int keys = 0;
  // A nil key starts the traversal; vm_next replaces the key on top with the following key and its
  // value, and returns 0 at the end.
  a->vm_push_nil(s);
  while (a->vm_next(s, 1)) {                 // 36
    ++keys;
    // Drops the value but leaves the key, which the next vm_next needs in order to go on.
    a->vm_set_top(s, -2);
  }
  EXPECT_EQ(keys, 3);
  a->vm_push_string(s, "a");
  a->vm_push_number(s, 1);
  a->vm_concat(s, 2);                        // 37
  EXPECT_STREQ(a->vm_to_string(s, -1), "a1");
  // Joining zero values pushes an empty string, so the stack grows by one here.
  a->vm_concat(s, 0);
  EXPECT_STREQ(a->vm_to_string(s, -1), "");
}

TEST_F(ThroughTable, EnvironmentsUpvaluesMetatablesUserdata) {
  const VmApiTable* a = api();
  a->vm_push_native_closure(s, with_upvalues, 0);
  a->vm_get_fenv(s, 1);                      // 30: a native closure reads the globals
  a->vm_push_value(s, VM_GLOBALS_INDEX);
  EXPECT_EQ(a->vm_raw_equal(s, -1, -2), 1);
  a->vm_set_top(s, 1);
  a->vm_new_table(s);
  EXPECT_EQ(a->vm_set_fenv(s, 1), 0);        // 34: not a script function
  a->vm_set_top(s, 0);

  // These two values become the upvalues and leave the stack, which puts the closure at index 1.
  // Upvalue 2 is therefore 20.
  a->vm_push_number(s, 10);
  a->vm_push_number(s, 20);
  a->vm_push_native_closure(s, with_upvalues, 2);
  // A native closure's upvalues have no names, so success is an empty string; a null pointer, as
  // for index 3 below, means there is no such upvalue.
  EXPECT_STREQ(a->vm_get_upvalue(s, 1, 2), "");  // 39
  EXPECT_EQ(a->vm_to_number(s, -1), 20);
  a->vm_set_top(s, 1);
  a->vm_push_number(s, 21);
  EXPECT_STREQ(a->vm_set_upvalue(s, 1, 2), "");  // 40
  EXPECT_EQ(a->vm_get_upvalue(s, 1, 3), nullptr);
  g_seen_upvalues = -1;
  // Relies on the closure being on top again: vm_set_upvalue took the 21, and the failed read of
  // upvalue 3 pushed nothing. The call removes the closure, so the userdata below lands at index
  // 1.
  EXPECT_EQ(a->vm_pcall(s, 0, 0, 0), 0);     // 35 (and 38 inside)
  EXPECT_EQ(g_seen_upvalues, 2);

  void* block = a->vm_new_userdata(s, 16);   // 41
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(a->vm_get_metatable(s, 1), 0);   // 43: the default metatable counts as none
  // Returns 1 for a name not registered before and leaves the new metatable on top, where
  // vm_set_metatable takes it from.
  EXPECT_EQ(a->vm_new_metatable(s, "Thing"), 1);  // 57
  EXPECT_EQ(a->vm_set_metatable(s, 1), 1);   // 42
  EXPECT_EQ(a->vm_check_udata(s, 1, "Thing"), block);  // 59
  a->vm_get_named_metatable(s, "Thing");     // 58
  EXPECT_EQ(a->vm_get_metatable(s, 1), 1);
  // Both lookups push the very same table: the one found by name and the one attached to the
  // userdata.
  EXPECT_EQ(a->vm_raw_equal(s, -1, -2), 1);
}

TEST_F(ThroughTable, CallsAndErrors) {
  const VmApiTable* a = api();
  a->vm_push_native_closure(s, raises, 0);
  EXPECT_EQ(a->vm_pcall(s, 0, 0, 0), ERR_WRONGUSAGE);  // 44 inside
  a->vm_push_native_closure(s, returns_code, 0);
  EXPECT_EQ(a->vm_call(s, 0, 0), ERR_READFILE);        // 74

  // From here on the C code in plugin_abi.c runs as a native function, using nothing but the table
  // handed over.
  c_plugin_set_api(a);
  a->vm_push_native_closure(s, c_plugin_sum, 0);
  // The sum is 2 + 3 + 0 = 5: the string "3" is converted and nil counts as 0. With two results
  // asked for, the sum ends up at -2 and the greeting at -1.
  a->vm_push_number(s, 2);
  a->vm_push_string(s, "3");
  a->vm_push_nil(s);
  EXPECT_EQ(a->vm_pcall(s, 3, 2, 0), 0);
  EXPECT_EQ(a->vm_to_number(s, -2), 5);
  EXPECT_STREQ(a->vm_to_string(s, -1), "from C");
  a->vm_set_top(s, 0);
  a->vm_push_native_closure(s, c_plugin_sum, 0);
  // A table cannot be read as a number, so arg_check_number raises from inside the C function and
  // vm_pcall returns the code.
  a->vm_new_table(s);
  EXPECT_EQ(a->vm_pcall(s, 1, 0, 0), ERR_NUMEXPECTED);
}

// Argument readers of slots 45-56, 68 and 69, called from a native function.
int readers(VmState* s) {
  // Runs as a native function because the readers look at the arguments of the current call, which
  // ArgumentReaders pushes in this order: 1 "abc", 2 the number 2.5, 3 nil, 4 a table, 5 a
  // function. The checks are EXPECT ones, since a fatal ASSERT needs a function that returns void.
  const VmApiTable* a = api();
  size_t len = 0;
  EXPECT_STREQ(a->arg_check_string(s, 1, &len), "abc");      // 45
  EXPECT_EQ(len, 3u);
  // Argument 9 was not passed, which is the case where the default applies.
  EXPECT_STREQ(a->arg_opt_string(s, 9, "d", &len), "d");     // 46
  EXPECT_EQ(a->arg_check_number(s, 2), 2.5);                 // 47
  EXPECT_EQ(a->arg_opt_number(s, 9, 4), 4);                  // 48
  // The fraction is cut off: 2.5 reads as 2, and the object id below is 2 for the same reason.
  EXPECT_EQ(a->arg_check_int(s, 2), 2);                      // 49
  EXPECT_EQ(a->arg_opt_int(s, 3, 8), 0);                     // 50: nil, not the default
  a->arg_check_table(s, 4);                                  // 51
  a->arg_check_function(s, 5);                               // 52
  EXPECT_EQ(a->arg_check_type(s, 4, VM_TTABLE), VM_TTABLE);  // 53
  ObjectRef ref{};
  a->api_arg_object_id(s, 2, &ref);                          // 56
  EXPECT_EQ(ref.id, 2);
  EXPECT_STREQ(a->api_arg_file_name(s, 1), "abc");           // 68
  IntOrNil v{};
  a->api_arg_int_or_nil(s, 3, &v);                           // 69
  EXPECT_EQ(v.was_nil, 1);
  a->vm_push_string(s, "x");
  RegistryRef r = a->vm_ref(s, VM_REGISTRY_INDEX);           // 54
  // References below 3 are not expected from the registry.
  EXPECT_GE(r, 3);
  a->vm_unref(s, VM_REGISTRY_INDEX, r);                      // 55
  VmBuffer b;
  a->vm_buffer_init(s, &b);                                  // 60
  std::memcpy(a->vm_buffer_prepare(&b), "pre", 3);           // 61
  // vm_buffer_prepare only gives room to write into; the buffer learns of the 3 bytes through this
  // call, and without it the next piece would overwrite them. It is called directly, having no
  // slot in the table.
  vm_buffer_add_size(&b, 3);
  a->vm_buffer_add_bytes(&b, "-bytes", 6);                   // 62
  a->vm_buffer_add_string(&b, "-string");                    // 63
  a->vm_push_number(s, 1);
  // Takes the number from the top of the stack and appends it as the text "1".
  a->vm_buffer_add_value(&b);                                // 64
  a->vm_buffer_push_result(&b);                              // 65
  EXPECT_STREQ(a->vm_to_string(s, -1), "pre-bytes-string1");
  const char* const modes[] = {"r", "w", nullptr};
  // The list ends with a null pointer, and the result is the position counted from 0: "w" is 1.
  EXPECT_EQ(a->vm_find_string("w", modes), 1);               // 66
  return 0;
}

TEST_F(ThroughTable, ArgumentReaders) {
  const VmApiTable* a = api();
  a->vm_push_native_closure(s, readers, 0);
  a->vm_push_string(s, "abc");
  a->vm_push_number(s, 2.5);
  a->vm_push_nil(s);
  a->vm_new_table(s);
  a->vm_push_native_closure(s, returns_code, 0);
  // A reader that rejects its argument raises an error, which would show here as a code other than
  // 0.
  EXPECT_EQ(a->vm_pcall(s, 5, 0, 0), 0);
}

TEST_F(ThroughTable, Collector) {
  const VmApiTable* a = api();
  EXPECT_GT(a->vm_get_gc_count(s), 0);       // 76
  // A negative threshold acts as a very high limit instead of a low one, hence the check for more
  // than a million.
  a->vm_set_gc_threshold(s, -1);             // 77
  EXPECT_GT(a->vm_get_gc_threshold(s), 1000000);  // 75
  a->vm_set_gc_threshold(s, 0);              // collects at once
  EXPECT_GE(a->vm_get_gc_threshold(s), a->vm_get_gc_count(s));
}

}  // namespace

namespace {

// Called without arguments, so its frame is empty and even index 1 is invalid. While checks are
// on, the first bad call raises and the rest is not reached; with checks off, the function runs to
// its end.
int misuse(VmState* s) {
  const VmApiTable* a = api();
  // Nothing here is a valid use: every index lies outside the frame or an
  // operand is missing. None of it may touch memory outside the frame.
  a->vm_replace(s, 1);
  a->vm_remove(s, 50);
  a->vm_insert(s, -30);
  a->vm_push_value(s, 400);
  a->vm_set_top(s, -40);
  a->vm_set_table(s, 1);
  a->vm_raw_set(s, -5);
  a->vm_raw_get(s, 7);
  a->vm_get_table(s, 3);
  a->vm_concat(s, 30);
  a->vm_set_metatable(s, 9);
  a->vm_next(s, 12);
  EXPECT_EQ(a->vm_type(s, 3000), VM_TNONE);
  EXPECT_EQ(a->vm_to_string(s, -700), nullptr);
  // Empties the frame whatever the calls above left in it, so the function returns cleanly with no
  // results.
  a->vm_set_top(s, 0);
  return 0;
}

int raise_once(VmState* s) {
  api()->api_vm_error(s, ERR_STACK);
  return 0;
}

// The order of the three calls matters: the first needs a machine on which nothing has been raised
// yet, the second raises explicitly, and the third repeats the misuse with the checks off.
TEST_F(ThroughTable, MisuseAfterChecksAreOffStaysInTheFrame) {
  const VmApiTable* a = api();
  // Checks on: misuse raises ERR_STACK.
  a->vm_push_native_closure(s, misuse, 0);
  EXPECT_EQ(a->vm_pcall(s, 0, 0, 0), ERR_STACK);
  // After any throw the checks are off for good; misuse must stay harmless.
  a->vm_push_native_closure(s, raise_once, 0);
  EXPECT_EQ(a->vm_pcall(s, 0, 0, 0), ERR_STACK);
  a->vm_push_native_closure(s, misuse, 0);
  EXPECT_EQ(a->vm_pcall(s, 0, 0, 0), 0);
  // Neither the two failed calls nor the last one may leave anything on the caller's stack.
  EXPECT_EQ(a->vm_get_top(s), 0);
}

}  // namespace
