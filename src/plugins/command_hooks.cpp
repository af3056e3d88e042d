#include "plugins/command_hooks.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/vm/vm_call.h"

struct CommandHook {
  CommandHook* next;
  CommandHookRunFn run;
  CommandHookErrorFn error;
  std::vector<VmApiNativeFunction> functions;
  int disabled;
  void* user;
  int runs;   // nested runs of this hook
  int freed;  // freed inside its own run: goes when the run returns
};

namespace {

CommandHook* g_first = nullptr;
CommandHook* g_running = nullptr;
// Every function an enabled hook lists: the machine asks before each native
// call, and almost every answer is no.
std::vector<VmApiNativeFunction> g_hooked;

void refresh_hooked()
{
  g_hooked.clear();
  for (CommandHook* h = g_first; h; h = h->next)
    if (!h->disabled && !h->freed) g_hooked.insert(g_hooked.end(), h->functions.begin(), h->functions.end());
}

void unlink(CommandHook* hook)
{
  for (CommandHook** link = &g_first; *link; link = &(*link)->next)
    if (*link == hook) {
      *link = hook->next;
      refresh_hooked();
      return;
    }
}

CommandHook* hook_for(VmApiNativeFunction fn)
{
  for (CommandHook* h = g_first; h; h = h->next)
    if (!h->disabled && !h->freed && std::find(h->functions.begin(), h->functions.end(), fn) != h->functions.end())
      return h;
  return nullptr;
}

// Restores the outer running hook when a run ends, also by an error, and
// frees a hook that was freed inside its own run.
struct RunScope {
  CommandHook* hook;
  CommandHook* outer;
  explicit RunScope(CommandHook* h) : hook(h), outer(g_running)
  {
    g_running = h;
    h->runs++;
  }
  ~RunScope()
  {
    g_running = outer;
    if (--hook->runs == 0 && hook->freed) delete hook;
  }
};

int dispatch_hook(VmState* vm, VmNativeFunction fn, int* result)
{
  return command_hook_dispatch(vm, reinterpret_cast<VmApiNativeFunction>(fn), result);
}

int pass_error_hook(VmState* vm, ErrorCode code) { return command_hook_pass_error(vm, code); }

}  // namespace

CommandHook* command_hook_add(void*, void*, CommandHookRunFn run, CommandHookErrorFn error, void* user)
{
  auto* hook = new (std::nothrow) CommandHook{nullptr, run, error, {}, 0, user, 0, 0};
  if (!hook) return nullptr;
  CommandHook** link = &g_first;
  while (*link) link = &(*link)->next;
  *link = hook;
  return hook;
}

void command_hook_free(CommandHook* hook)
{
  if (!hook || hook->freed) return;
  unlink(hook);
  if (hook->runs > 0)
    hook->freed = 1;
  else
    delete hook;
}

int command_hook_add_function(CommandHook* hook, VmApiNativeFunction fn)
{
  if (std::find(hook->functions.begin(), hook->functions.end(), fn) != hook->functions.end()) return 1;
  try {
    hook->functions.push_back(fn);
    refresh_hooked();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void command_hook_set_error_callback(CommandHook* hook, CommandHookErrorFn error) { hook->error = error; }
CommandHookErrorFn command_hook_error_callback(CommandHook* hook) { return hook->error; }
void command_hook_set_disabled(CommandHook* hook, int disabled)
{
  hook->disabled = disabled ? 1 : 0;
  refresh_hooked();
}

int command_hook_dispatch(VmState* vm, VmApiNativeFunction fn, int* result)
{
  const VmApiNativeFunction* f = g_hooked.data();
  const VmApiNativeFunction* end = f + g_hooked.size();
  while (f != end && *f != fn) f++;
  if (f == end) return 0;
  CommandHook* hook = hook_for(fn);
  if (!hook || !hook->run) return 0;
  RunScope scope(hook);
  *result = hook->run(hook, vm, fn, hook->user);
  return 1;
}

int command_hook_pass_error(VmState* vm, ErrorCode code)
{
  CommandHook* hook = g_running;
  if (!hook || !hook->error) return 0;
  hook->error(hook, vm, static_cast<int>(code), hook->user);
  return 1;
}

void command_hooks_install() { vm_set_command_hooks(VmCommandHooks{dispatch_hook, pass_error_hook}); }

void command_hooks_free()
{
  while (g_first) command_hook_free(g_first);
}
