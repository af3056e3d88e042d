#include "plugins/plugin_protect.h"

#include "core/vm/vm.h"

namespace {

struct Work {
  const std::function<ErrorCode()>* work;
  ErrorCode code;
};

int run_work(VmState* vm)
{
  auto* w = static_cast<Work*>(vm_to_userdata(vm, vm_upvalue_index(1)));
  w->code = (*w->work)();
  return 0;
}

}  // namespace

ErrorCode plugin_run_protected(VmState* vm, const std::function<ErrorCode()>& work)
{
  Work w{&work, ERR_NONE};
  vm_push_light_userdata(vm, &w);
  vm_push_native_closure(vm, run_work, 1);
  ErrorCode raised = vm_pcall(vm, 0, 0, 0);
  return raised ? raised : w.code;
}
