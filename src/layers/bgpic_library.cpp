#include "layers/bgpic_library.h"

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "display/output_state.h"
#include "layers/output_select.h"

namespace {

int cmd_end_select(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  OutputState* o = output_current();
  if (o->dbuf_active || o->device.kind == OBJ_DISPLAY) return ERR_WRONGUSAGE;
  return end_select(s, o, 0);
}

}  // namespace

const CommandTable kBgpicCommands[] = {
    {"EndSelect", cmd_end_select},
    {nullptr, nullptr},
};

ErrorCode bgpic_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kBgpicCommands, 0);
  return register_library(kBgpicCommands, "bgpic");
}
