/*
 * Puts the commands of each test part into the script's globals in one pass, then installs the
 * fake adapters, whose error code decides the result.
 */
#include "support/test_player/test_library.h"

#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"

namespace {

const CommandTable* const kParts[] = {kAsyncOwnerCommands, kTextPathCommands, kFakeAdapterCommands,
                                      kHookCommands, kFxTestCommands};

}  // namespace

ErrorCode test_library_open(VmState* vm)
{
  vm_set_top(vm, 0);
  vm_push_value(vm, VM_GLOBALS_INDEX);
  for (const CommandTable* part : kParts) register_commands(vm, nullptr, part, 0);
  return fake_adapters_install(vm);
}
