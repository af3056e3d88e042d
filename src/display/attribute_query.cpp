#include "display/attribute_query.h"

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"

namespace {

constexpr int kBuiltinKinds = 58;  // ObjectType 1..58; plug-in kinds follow

AttributeRow g_rows[kBuiltinKinds + 1] = {};

}  // namespace

int attribute_number(VmState* s, double value)
{
  vm_push_number(s, value);
  return 1;
}

void attribute_row_add(int type, AttributeRow row)
{
  if (type >= 1 && type <= kBuiltinKinds) g_rows[type] = row;
}

int cmd_get_attribute(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  // The kind is checked before it can index anything: a number outside the
  // built-in and plug-in kinds is a usage error.
  const double type_number = arg_check_number(s, 1);
  const int attr = arg_check_int(s, 3);
  const int kinds = kBuiltinKinds + obj_plugin_type_count();
  if (!(type_number >= 1 && type_number <= kinds)) return ERR_WRONGUSAGE;
  const int type = arg_check_int(s, 1);
  if (attr == ATTR_COUNT) {
    vm_push_number(s, obj_count_of_type(type));
    return 1;
  }
  if (type > kBuiltinKinds) {
    int pushed = 1;
    if (ErrorCode code = obj_type_get_attribute(s, type, attr, &pushed)) return code;
    return pushed;
  }
  AttributeRow row = g_rows[type];
  return row ? row(s, attr) : ERR_WRONGUSAGE;
}
