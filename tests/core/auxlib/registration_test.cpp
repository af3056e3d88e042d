// Command and constant registration, lookups, references, named types,
// registry records.
#include <cstring>
#include <string>

#include "core/auxlib/auxlib.h"
#include "core/auxlib/vm_test_util.h"
#include "base/text_encoding.h"

namespace {

// Registers commands, constants, references, metatables and registry records on the fixture's vm
// and looks them up again. Most calls are made directly, and the tests read and clear the vm stack
// by hand, so stack height is part of what they check: a lookup has to leave it as it was. Command
// names are stored in lower case, constants live in separate system and user tables, and
// references are slots of a table that the caller keeps on the stack.
class Registration : public vmtest::VmTest {
 protected:
  // The raw read bypasses metamethods, so a missing global shows as nil. The last step drops the
  // value again and keeps the stack level.
  int type_of_global(const char* name) {
    vm_push_string(vm, name);
    vm_raw_get(vm, VM_GLOBALS_INDEX);
    int t = vm_type(vm, -1);
    vm_set_top(vm, -2);
    return t;
  }
};

// play_sample can report its upvalue count to the test only through this variable; -1 means that
// it has not run.
int g_upvalues_seen = -1;
int play_sample(VmState* s) {
  g_upvalues_seen = vm_push_upvalues(s);
  return 0;
}
int display_brush(VmState*) { return 0; }

TEST_F(Registration, CommandsBecomeLowerCaseGlobals) {
  // An entry with a name but no function is passed over; only a null name ends the table.
  const CommandTable table[] = {
      {"PlaySample", play_sample}, {"DisplayBrush", display_brush}, {"Skipped", nullptr}, {nullptr, nullptr}};
  // Without a table name, the commands go into the table on top of the stack, so pushing the
  // globals makes them global.
  vm_push_value(vm, VM_GLOBALS_INDEX);
  EXPECT_EQ(register_commands(vm, nullptr, table, 0), 1);
  EXPECT_EQ(vm_get_top(vm), 1);  // the target table stays
  vm_set_top(vm, 0);
  EXPECT_EQ(type_of_global("playsample"), VM_TFUNCTION);
  EXPECT_EQ(type_of_global("displaybrush"), VM_TFUNCTION);
  EXPECT_EQ(type_of_global("PlaySample"), VM_TNIL);
  EXPECT_EQ(type_of_global("skipped"), VM_TNIL);
}

TEST_F(Registration, CommandsIntoNamedTableWithUpvalues) {
  const CommandTable table[] = {{"PlaySample", play_sample}, {nullptr, nullptr}};
  // The upvalues have to be on the stack before the call, and the last argument says how many.
  // They are consumed, and the named table takes their place, which leaves one slot.
  vm_push_number(vm, 1);
  vm_push_number(vm, 2);
  EXPECT_EQ(register_commands(vm, "Sound", table, 2), 1);
  EXPECT_EQ(vm_get_top(vm), 1);
  EXPECT_EQ(vm_type(vm, 1), VM_TTABLE);
  vm_push_string(vm, "playsample");
  vm_raw_get(vm, 1);
  g_upvalues_seen = -1;
  EXPECT_EQ(vm_pcall(vm, 0, 0, 0), 0);
  EXPECT_EQ(g_upvalues_seen, 2);
  vm_set_top(vm, 0);
  // The table name keeps its case, unlike the command names inside it.
  EXPECT_EQ(type_of_global("Sound"), VM_TTABLE);
}

TEST_F(Registration, TableWithoutFunctionsRegistersNothing) {
  const CommandTable table[] = {{"A", nullptr}, {nullptr, nullptr}};
  vm_push_value(vm, VM_GLOBALS_INDEX);
  EXPECT_EQ(register_commands(vm, nullptr, table, 0), 0);
}

TEST_F(Registration, ConstantsAreFoundInAnyCase) {
  // Names count only up to their 127th character. The lookup below uses 127 of these letters and a
  // different tail and still finds the 200-character entry, so longer names that agree that far
  // are the same constant.
  std::string long_name(200, 'x');
  const ConstantTable system[] = {{"PM_WINDOWS", nullptr, 3}, {"PM_NAME", "pantomime", 0}, {long_name.c_str(), nullptr, 8},
                                  {"SHARED", nullptr, 1}, {nullptr, nullptr, 0}};
  const ConstantTable user[] = {{"MaxLevel", nullptr, 10}, {"SHARED", nullptr, 2}, {"PM_LINUX", nullptr, 1}, {nullptr, nullptr, 0}};
  register_constants(vm, system, 0);
  // The last argument chooses the table, 0 for system and 1 for user. The system table has
  // priority: "shared" gives 1 although the user table holds 2.
  register_constants(vm, user, 1);
  EXPECT_EQ(vm_get_top(vm), 0);
  struct Case {
    std::string name;
    int found;
    const char* str;
    double num;
  } cases[] = {
      {"pm_windows", 1, nullptr, 3},  {"PM_WINDOWS", 1, nullptr, 3}, {"Pm_Name", 1, "pantomime", 0},
      {"maxlevel", 1, nullptr, 10},   {"shared", 1, nullptr, 1},     {"unknown", 0, nullptr, 0},
      {long_name.substr(0, 127) + "tail that is ignored", 1, nullptr, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* str = "unset";
    double num = -1;
    EXPECT_EQ(constant_lookup(vm, c.name.c_str(), &str, &num), c.found);
    if (!c.found) continue;
    if (c.str)
      EXPECT_STREQ(str, c.str);
    else {
      EXPECT_EQ(str, nullptr);
      EXPECT_EQ(num, c.num);
    }
  }
  EXPECT_EQ(vm_get_top(vm), 0);
  const char* str;
  double num = 0;
  // Naming the user table reaches the value that the system entry hides.
  EXPECT_EQ(constant_lookup_in(vm, "shared", &str, &num, "userconstants"), 1);
  EXPECT_EQ(num, 2);

  // The platform constants leave both tables, PM_WINDOWS the system one and PM_LINUX the user one.
  // PM_NAME stays, so a PM_ prefix alone does not decide it.
  constants_remove_platform(vm);
  EXPECT_EQ(constant_lookup(vm, "PM_WINDOWS", &str, &num), 0);
  EXPECT_EQ(constant_lookup(vm, "PM_LINUX", &str, &num), 0);
  EXPECT_EQ(constant_lookup(vm, "PM_NAME", &str, &num), 1);

  constants_reset_user(vm);
  EXPECT_EQ(constant_lookup(vm, "maxlevel", &str, &num), 0);
  EXPECT_EQ(constant_lookup(vm, "shared", &str, &num), 1);
  constants_remove_platform(vm);  // stops quietly at the missing user table
  EXPECT_EQ(vm_get_top(vm), 0);
}

TEST_F(Registration, LabelsLookUpLowerCased) {
  // -1 stands for a missing table, a missing label and a value that is no number alike.
  EXPECT_EQ(label_lookup(vm, "start"), -1);  // no table
  // The key goes on the stack before the table, so that the final vm_raw_set can store the filled
  // table in the registry.
  vm_push_string(vm, "labels");
  vm_new_table(vm);
  vm_push_string(vm, "start");
  vm_push_number(vm, 12.7);
  vm_raw_set(vm, -3);
  vm_push_string(vm, "word");
  vm_push_string(vm, "x");
  vm_raw_set(vm, -3);
  vm_raw_set(vm, VM_REGISTRY_INDEX);
  // Only the name asked for is lowered, so labels have to be stored in lower case. The position
  // 12.7 is cut to 12.
  EXPECT_EQ(label_lookup(vm, "START"), 12);
  EXPECT_EQ(label_lookup(vm, "word"), -1);
  EXPECT_EQ(label_lookup(vm, "missing"), -1);
  EXPECT_EQ(vm_get_top(vm), 0);
}

TEST_F(Registration, ReferencesReuseFreedSlots) {
  vm_new_table(vm);
  auto ref_of = [&](double v) {
    vm_push_number(vm, v);
    return vm_ref(vm, 1);
  };
  // Slots 1 and 2 are never handed out; the first reference is 3.
  EXPECT_EQ(ref_of(10), 3);
  EXPECT_EQ(ref_of(11), 4);
  EXPECT_EQ(ref_of(12), 5);
  vm_unref(vm, 1, 4);
  // The freed slot is used again before the table grows to 6.
  EXPECT_EQ(ref_of(13), 4);
  vm_push_nil(vm);
  // Nil takes no slot and gets -1, but it is still popped, as the height of 1 shows.
  EXPECT_EQ(vm_ref(vm, 1), -1);
  EXPECT_EQ(vm_get_top(vm), 1);
  vm_raw_get_index(vm, 1, 4);
  EXPECT_EQ(vm_to_number(vm, -1), 13);
  vm_set_top(vm, 1);
}

TEST_F(Registration, BadOrRepeatedUnrefKeepsTheFreeListSound) {
  vm_new_table(vm);
  for (int i = 0; i < 3; ++i) {
    vm_push_number(vm, 100 + i);
    vm_ref(vm, 1);
  }
  // 4 freed twice (once with a number slot in between), then refs never handed out.
  vm_unref(vm, 1, 4);
  // Freeing 4 again must not link it a second time, or two later owners would be given the same
  // slot.
  vm_unref(vm, 1, 4);
  vm_unref(vm, 1, 3);
  vm_unref(vm, 1, 3);
  vm_unref(vm, 1, 4);
  // -1 is what vm_ref returns for nil, so passing it back must do nothing, as for the other
  // numbers that were never handed out.
  for (int bad : {-1, 0, 1, 2, 99}) vm_unref(vm, 1, bad);
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) {
    vm_push_string(vm, "v");
    got.push_back(vm_ref(vm, 1));
  }
  // The slot freed last comes back first: 3, then 4. Slot 5 is still in use, so the next ones are
  // new, 6 and 7.
  EXPECT_EQ(got, (std::vector<int>{3, 4, 6, 7}));
}

TEST_F(Registration, NamedMetatablesIdentifyUserdata) {
  EXPECT_EQ(vm_new_metatable(vm, "File"), 1);
  vm_set_top(vm, 0);
  // A repeated name returns 0 but still pushes the existing table, so a caller has a table to work
  // with in both cases.
  EXPECT_EQ(vm_new_metatable(vm, "File"), 0);
  EXPECT_EQ(vm_type(vm, -1), VM_TTABLE);
  vm_set_top(vm, 0);
  void* block = vm_new_userdata(vm, 8);
  vm_get_named_metatable(vm, "File");
  vm_set_metatable(vm, 1);
  void* plain = vm_new_userdata(vm, 8);
  (void)plain;
  // Userdata is recognised by its metatable. A different name, userdata without a metatable and a
  // value of another type all give null, not an error.
  EXPECT_EQ(vm_check_udata(vm, 1, "File"), block);
  EXPECT_EQ(vm_check_udata(vm, 1, "Dir"), nullptr);
  EXPECT_EQ(vm_check_udata(vm, 2, "File"), nullptr);
  vm_push_number(vm, 1);
  EXPECT_EQ(vm_check_udata(vm, 3, "File"), nullptr);
  EXPECT_EQ(vm_get_top(vm), 3);
  // A missing metafield pushes nothing, so a caller may pop only after a non-zero result.
  EXPECT_EQ(vm_get_metafield(vm, 1, "__gc"), 0);
  EXPECT_EQ(vm_get_top(vm), 3);
}

TEST_F(Registration, FindString) {
  // The null pointer ends the list. Positions count from 0, and case matters here, unlike in
  // command and constant names.
  const char* const list[] = {"read", "write", "append", nullptr};
  EXPECT_EQ(vm_find_string("write", list), 1);
  EXPECT_EQ(vm_find_string("Write", list), -1);
  EXPECT_EQ(vm_find_string("none", list), -1);
}

TEST_F(Registration, RegistryRecords) {
  int record = 0;
  vm_registry_set_pointer(vm, "applet", &record);
  vm_registry_set_string(vm, "script", ":none:");
  vm_registry_set_number(vm, "beginline", 12);
  EXPECT_EQ(vm_registry_get_userdata(vm, "applet"), &record);
  EXPECT_STREQ(vm_registry_get_string(vm, "script"), ":none:");
  // A record stored as a number can be read as text too, and it still reads as a number
  // afterwards.
  EXPECT_STREQ(vm_registry_get_string(vm, "beginline"), "12");
  EXPECT_EQ(vm_registry_get_number(vm, "beginline"), 12);
  // Missing records give null, "" and 0, so a caller cannot tell them from records stored with
  // those values.
  EXPECT_EQ(vm_registry_get_userdata(vm, "missing"), nullptr);
  EXPECT_STREQ(vm_registry_get_string(vm, "missing"), "");
  EXPECT_EQ(vm_registry_get_number(vm, "missing"), 0);
  EXPECT_EQ(vm_get_top(vm), 0);
}

}  // namespace
