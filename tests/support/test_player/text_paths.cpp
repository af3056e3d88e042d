// The text renderer's two paths for plain text:
//
//   TestTextDirectPath(on)   draws plain text straight into the output (1,
//                            the default) or always through planes (0)
//   TestTextDirectDraws()    -> how many draws took the direct path
#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "support/test_player/test_library.h"
#include "text/layout/text_draw.h"

namespace {

int cmd_test_text_direct_path(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  text_set_direct_path(arg_check_int(s, 1) != 0);
  return 0;
}

int cmd_test_text_direct_draws(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, text_direct_draws());
  return 1;
}

}  // namespace

const CommandTable kTextPathCommands[] = {
    {"TestTextDirectPath", cmd_test_text_direct_path},
    {"TestTextDirectDraws", cmd_test_text_direct_draws},
    {nullptr, nullptr},
};
