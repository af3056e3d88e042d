// Lists (tables indexed from 0 up to the first nil), tables, their
// traversal and sorting.
#include <string>

#include "core/args/command_args.h"
#include "core/runtime/runtime_tags.h"
#include "base/text_encoding.h"
#include "stdlib/sort.h"
#include "stdlib/system/system_commands.h"

namespace {

// Deep copies nest no deeper than this, so a table that holds itself (or a
// very deep one) ends with ERR_STACK long before the native stack would.
constexpr int kCopyMaxDepth = 1000;

void push_global(VmState* s, const char* name)
{
  vm_push_string(s, name);
  vm_get_table(s, VM_GLOBALS_INDEX);
}

// Pushes a copy of the table at index (a positive index); nested tables are
// copied too unless shallow.
ErrorCode copy_table(VmState* s, int index, bool shallow, int depth)
{
  if (depth > kCopyMaxDepth || !vm_check_stack(s, 4)) return ERR_STACK;
  vm_new_table(s);
  int copy = vm_get_top(s);
  vm_push_nil(s);
  while (vm_next(s, index)) {
    if (!shallow && vm_type(s, -1) == VM_TTABLE) {
      ErrorCode code = copy_table(s, vm_get_top(s), false, depth + 1);
      if (code) return code;
      vm_remove(s, -2);  // the copy takes the original's place
    }
    vm_push_value(s, -2);
    vm_insert(s, -2);  // key, key, value
    vm_raw_set(s, copy);
  }
  return ERR_NONE;
}

// Calls func(key, value [, userdata]) for one pair in protected mode with the
// handler nesting counter raised. *stop is set when func gave a value.
ErrorCode visit(VmState* s, int key, int value, bool with_userdata, bool* stop)
{
  int top = vm_get_top(s);
  key += top + 1;  // both are given from the top
  value += top + 1;
  vm_push_value(s, 2);
  vm_push_value(s, key);
  vm_push_value(s, value);
  if (with_userdata) vm_push_value(s, 3);
  ErrorCode code = callback_pcall(s, with_userdata ? 3 : 2, 1);
  if (code) return code;
  *stop = vm_type(s, -1) != VM_TNIL;
  if (!*stop) vm_set_top(s, -2);
  return ERR_NONE;
}

int for_each(VmState* s, bool by_index)
{
  arg_check_count(s, 2, 3, 0, 0);
  arg_check_table(s, 1);
  arg_check_function(s, 2);
  bool with_userdata = !arg_is_absent(s, 3);
  vm_set_top(s, with_userdata ? 3 : 2);
  bool stop = false;
  if (by_index) {
    for (int i = 0;; i++) {
      vm_raw_get_index(s, 1, i);
      if (vm_type(s, -1) == VM_TNIL) return 0;
      vm_push_number(s, i);
      ErrorCode code = visit(s, -1, -2, with_userdata, &stop);
      if (code) return code;
      if (stop) return 1;
      vm_set_top(s, -3);
    }
  }
  vm_push_nil(s);
  while (vm_next(s, 1)) {
    ErrorCode code = visit(s, -2, -1, with_userdata, &stop);
    if (code) return code;
    if (stop) return 1;
    vm_set_top(s, -2);  // the key stays for the next step
  }
  return 0;
}

}  // namespace

int cmd_sort(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  arg_check_table(s, 1);
  bool with_cmp = !arg_is_absent(s, 2);
  if (with_cmp) arg_check_function(s, 2);
  int n = sort_count_items(s, 1, with_cmp ? 0 : 1);
  return sort_quick(s, 1, 0, n - 1, with_cmp ? 2 : 0);
}

int cmd_list_items(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  vm_push_number(s, sort_count_items(s, 1, 0));
  return 1;
}

int cmd_insert_item(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  arg_check_table(s, 1);
  int n = sort_count_items(s, 1, 0);
  int pos = arg_opt_int(s, 3, -1);
  if (pos < 0 || pos > n) pos = n;
  for (int i = n - 1; i >= pos; i--) {
    vm_raw_get_index(s, 1, i);
    vm_raw_set_index(s, 1, i + 1);
  }
  vm_push_value(s, 2);
  vm_raw_set_index(s, 1, pos);
  return 0;
}

int cmd_remove_item(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  arg_check_table(s, 1);
  int n = sort_count_items(s, 1, 0);
  int pos = arg_opt_int(s, 2, -1);
  if (n == 0) return 0;
  int last = n - 1;
  if (pos < 0 || pos > last) pos = last;
  vm_raw_get_index(s, 1, pos);  // the result
  for (int i = pos; i < last; i++) {
    vm_raw_get_index(s, 1, i + 1);
    vm_raw_set_index(s, 1, i);
  }
  vm_push_nil(s);
  vm_raw_set_index(s, 1, last);
  return 1;
}

int cmd_table_items(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  double count = 0;
  vm_push_nil(s);
  while (vm_next(s, 1)) {
    count++;
    vm_set_top(s, -2);
  }
  vm_push_number(s, count);
  return 1;
}

int cmd_is_table_empty(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  vm_push_nil(s);
  int empty = !vm_next(s, 1);
  vm_set_top(s, 1);
  vm_push_number(s, empty);
  return 1;
}

int cmd_have_item(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  arg_check_table(s, 1);
  if (vm_type(s, 2) == VM_TSTRING) {
    // Whole characters of the TextMode: a UTF-8 key stays valid UTF-8.
    std::string lower(vm_to_string(s, 2), vm_strlen(s, 2));
    lowercase_in_place(lower.data());
    vm_push_lstring(s, lower.data(), lower.size());
  } else {
    vm_push_value(s, 2);
  }
  vm_raw_get(s, 1);
  vm_push_number(s, vm_type(s, -1) != VM_TNIL);
  return 1;
}

int cmd_copy_table(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  arg_check_table(s, 1);
  bool shallow = arg_opt_int(s, 2, 0) != 0;
  vm_set_top(s, 1);
  ErrorCode code = copy_table(s, 1, shallow, 0);
  return code ? code : 1;
}

int cmd_unpack(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  int n = sort_count_items(s, 1, 0);
  if (n > 999 || !vm_check_stack(s, n)) return ERR_STACK;
  for (int i = 0; i < n; i++) vm_raw_get_index(s, 1, i);
  return n;
}

int cmd_pairs(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  push_global(s, "nextitem");
  vm_push_value(s, 1);
  vm_push_nil(s);
  return 3;
}

int cmd_next_item(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  arg_check_table(s, 1);
  vm_set_top(s, 2);  // an absent key is nil: the traversal starts
  if (vm_next(s, 1)) return 2;
  vm_push_nil(s);
  return 1;
}

int cmd_ipairs(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  arg_check_table(s, 1);
  if (arg_is_absent(s, 2)) {
    push_global(s, "ipairs");
    vm_push_value(s, 1);
    vm_push_number(s, -1);
    return 3;
  }
  int next = arg_check_int(s, 2) + 1;
  vm_raw_get_index(s, 1, next);
  if (vm_type(s, -1) == VM_TNIL) return 0;
  vm_push_number(s, next);
  vm_insert(s, -2);
  return 2;
}

int cmd_for_each(VmState* s) { return for_each(s, false); }
int cmd_for_each_i(VmState* s) { return for_each(s, true); }

int cmd_concat(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  arg_check_table(s, 1);
  size_t sep_length = 0;
  const char* sep = arg_opt_string(s, 2, "", &sep_length);
  int n = sort_count_items(s, 1, 0);
  int start = arg_opt_int(s, 3, 0);
  int end = arg_opt_int(s, 4, 0);
  if (end == 0) end = n - 1;
  std::string out;
  for (int64_t i = start; i <= end; i++) {
    vm_raw_get_index(s, 1, static_cast<int>(i));
    int type = vm_type(s, -1);
    if (type != VM_TSTRING && type != VM_TNUMBER) return ERR_STRINGEXPECTED;
    const char* item = vm_to_string(s, -1);
    out.append(item, vm_strlen(s, -1));
    vm_set_top(s, -2);
    if (i < end) out.append(sep, sep_length);
  }
  vm_push_lstring(s, out.data(), out.size());
  return 1;
}
