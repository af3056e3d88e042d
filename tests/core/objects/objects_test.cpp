// The object registry and object data.
#include <gtest/gtest.h>

#include "core/auxlib/auxlib.h"
#include "core/objects/invoke_script.h"
#include "core/objects/object_data.h"
#include "core/objects/object_registry.h"
#include "base/text_encoding.h"
#include "core/vm/vm.h"

namespace {

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    s = vm_open();
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override
  {
    obj_registry_free();
    vm_close(s);
  }
  VmState* s = nullptr;
};

struct Thing {
  ObjectHeader header;
  int payload;
};

TEST_F(ObjectsTest, DataNamesIgnoreCaseAndKeepOrder)
{
  ObjectDataEntry* list = nullptr;
  vm_push_number(s, 1);
  ASSERT_EQ(objdata_set(s, "Color", -1, &list), 0);
  vm_push_number(s, 2);
  ASSERT_EQ(objdata_set(s, "size", -1, &list), 0);
  vm_push_number(s, 3);
  ASSERT_EQ(objdata_set(s, "COLOR", -1, &list), 0);  // replaces the first
  vm_set_top(s, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->name, "Color");
  EXPECT_STREQ(list->next->name, "size");
  EXPECT_EQ(list->next->next, nullptr);
  objdata_push(s, objdata_find(list, "color"));
  EXPECT_EQ(vm_to_number(s, -1), 3);
  vm_set_top(s, 0);
  EXPECT_EQ(objdata_remove(s, &list, "cOlOr"), 1);
  EXPECT_EQ(objdata_remove(s, &list, "color"), 0);
  EXPECT_EQ(objdata_find(list, "color"), nullptr);
  objdata_free_all(s, &list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(ObjectsTest, CopiedDataRefersToTheSameTable)
{
  ObjectDataEntry* list = nullptr;
  vm_new_table(s);
  ASSERT_EQ(objdata_set(s, "t", -1, &list), 0);
  vm_set_top(s, 0);
  ObjectDataEntry* copy = nullptr;
  ASSERT_EQ(objdata_copy(s, list, &copy), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->value, list->value);  // a reference of its own
  objdata_push(s, list);
  objdata_push(s, copy);
  EXPECT_TRUE(vm_raw_equal(s, -1, -2));
  vm_set_top(s, 0);
  objdata_free_all(s, &list);
  // The copy's value survives the original's release.
  objdata_push(s, copy);
  EXPECT_EQ(vm_type(s, -1), VM_TTABLE);
  vm_set_top(s, 0);
  objdata_free_all(s, &copy);
}

ErrorCode answer(VmState*, int attribute, void* out)
{
  *static_cast<int*>(out) = attribute * 2;
  return 0;
}

TEST_F(ObjectsTest, PluginKindsAreNumberedFrom59)
{
  ObjectHeader* a = nullptr;
  ObjectHeader* b = nullptr;
  int na = 0, nb = 0;
  ASSERT_EQ(register_plugin_object_type(&a, "gizmo", answer, &na, 0), 0);
  ASSERT_EQ(register_plugin_object_type(&b, "widget", nullptr, &nb, 0), 0);
  EXPECT_EQ(na, 59);
  EXPECT_EQ(nb, 60);
  EXPECT_EQ(obj_plugin_type_count(), 2);
  int out = 0;
  EXPECT_EQ(obj_type_get_attribute(s, 59, 21, &out), 0);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(obj_type_get_attribute(s, 60, 1, &out), ERR_WRONGUSAGE);
  EXPECT_EQ(obj_type_get_attribute(s, 61, 1, &out), ERR_WRONGUSAGE);
}

TEST_F(ObjectsTest, WalksSeeEveryRegisteredList)
{
  static ObjectHeader* list1;
  static ObjectHeader* list2;
  Thing t1{}, t2{}, t3{};
  t1.header = {OBJ_BRUSH, {3, nullptr}, nullptr, &t2.header};
  t2.header = {OBJ_SAMPLE, {0, &t2}, nullptr, nullptr};
  t3.header = {OBJ_BRUSH, {0, &t3}, nullptr, nullptr};
  list1 = &t1.header;
  list2 = &t3.header;
  ASSERT_EQ(register_object_list(&list1), 0);
  ASSERT_EQ(register_object_list(&list2), 0);
  EXPECT_EQ(obj_count_of_type(OBJ_BRUSH), 2);
  EXPECT_EQ(obj_type_of_handle(nullptr), -1);
  EXPECT_EQ(obj_type_of_handle(&t2), OBJ_SAMPLE);
  EXPECT_EQ(obj_type_of_handle(&t1), -1);  // numbered: no handle
  EXPECT_EQ(obj_find(OBJ_BRUSH, ObjectRef{3, nullptr}), &t1.header);
  EXPECT_EQ(obj_find(OBJ_BRUSH, ObjectRef{3, &t1}), nullptr);  // both fields count
  vm_new_table(s);
  EXPECT_EQ(obj_push_ids_of_type(s, OBJ_BRUSH), 2);
  vm_raw_get_index(s, -1, 0);
  EXPECT_EQ(vm_to_number(s, -1), 3);
  vm_set_top(s, -2);
  vm_raw_get_index(s, -1, 1);
  EXPECT_EQ(vm_to_userdata(s, -1), &t3);
  vm_set_top(s, 0);
  unregister_object_list(&list1);
  EXPECT_EQ(obj_count_of_type(OBJ_BRUSH), 1);
}

TEST_F(ObjectsTest, TypeNamesFollowTheNumbering)
{
  struct Case {
    int type;
    const char* name;
  } cases[] = {{0, ""}, {1, "BGPIC"}, {21, "DISPLAY"}, {41, "INTERVAL"}, {46, "X"},
               {49, "VECTORPATH"}, {57, "MENU"}, {58, "X"}};
  for (const Case& c : cases) EXPECT_STREQ(object_type_name(c.type), c.name) << c.type;
  EXPECT_EQ(object_type_name(59), nullptr);
  EXPECT_EQ(object_type_name(-1), nullptr);
}

int g_seen_args = 0;
int recorder(VmState* s)
{
  g_seen_args = vm_get_top(s);
  // number, unsigned, string, nil, userdata, object ref with handle, without
  EXPECT_EQ(vm_to_number(s, 1), -4);
  EXPECT_EQ(vm_to_number(s, 2), 4000000000.0);
  EXPECT_STREQ(vm_to_string(s, 3), "txt");
  EXPECT_EQ(vm_type(s, 4), VM_TNIL);
  EXPECT_EQ(vm_type(s, 5), VM_TLIGHTUSERDATA);
  EXPECT_EQ(vm_type(s, 6), VM_TLIGHTUSERDATA);
  EXPECT_EQ(vm_to_number(s, 7), 12);
  vm_push_number(s, 99);
  return 1;
}

TEST_F(ObjectsTest, InvokeScriptFunctionPushesTypedArguments)
{
  EXPECT_EQ(invoke_script_function(nullptr, "x", 0, 0), 0);
  vm_push_string(s, "creatething");
  vm_push_native_closure(s, recorder, 0);
  vm_set_table(s, VM_GLOBALS_INDEX);
  int dummy = 0;
  ObjectRef with{0, &dummy}, without{12, nullptr};
  ErrorCode code = invoke_script_function(s, "CreateThing", 1, 7, INVOKE_INT, -4, INVOKE_UINT, 4000000000u,
                                          INVOKE_STRING, "txt", INVOKE_NIL, INVOKE_USERDATA, &dummy,
                                          INVOKE_OBJECT_REF, &with, INVOKE_OBJECT_REF, &without);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_seen_args, 7);
  EXPECT_EQ(vm_to_number(s, -1), 99);
}

}  // namespace
