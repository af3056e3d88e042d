#include "plugins/plugin_hooks.h"

#include <vector>

#include "base/mem.h"

struct PluginHook {
  PluginHook* next;
  uint32_t kind;
  uint32_t foreign;
  void* user;
  uint32_t disabled;
  void* callback;
  // While a run walks the list: taken out (freed when the run ends) and the
  // disabled flag that counts from the next run.
  uint32_t removed;
  int32_t pending_disabled;  // -1: none
};

namespace {

PluginHook* g_first = nullptr;
int g_running = 0;

bool listed(const PluginHook* hook)
{
  for (PluginHook* h = g_first; h; h = h->next)
    if (h == hook && !h->removed) return true;
  return false;
}

void unlink_and_free(PluginHook* hook)
{
  for (PluginHook** link = &g_first; *link; link = &(*link)->next)
    if (*link == hook) {
      *link = hook->next;
      mem_free(hook);
      return;
    }
}

// After the outermost run: the removals and flag changes made during it.
void settle()
{
  for (PluginHook** link = &g_first; *link;) {
    PluginHook* h = *link;
    if (h->removed) {
      *link = h->next;
      mem_free(h);
      continue;
    }
    if (h->pending_disabled >= 0) h->disabled = static_cast<uint32_t>(h->pending_disabled);
    h->pending_disabled = -1;
    link = &h->next;
  }
}

ErrorCode call(VmState* vm, const PluginHook* h, void* pointer, int value, bool* stop)
{
  switch (h->kind) {
    case 0: {
      auto fn = reinterpret_cast<PluginHookIdleFn>(h->callback);
      int r;
      while ((r = fn(h->user)) == 0) {
      }
      *stop = true;
      return r == -1 ? ERR_NONE : static_cast<ErrorCode>(r);
    }
    case 1: {
      ErrorCode code = static_cast<ErrorCode>(reinterpret_cast<PluginHookPollFn>(h->callback)(vm, h->user));
      *stop = code != ERR_NONE;
      return code;
    }
    case 2: reinterpret_cast<PluginHookValueFn>(h->callback)(value, h->user); break;
    case 3: reinterpret_cast<PluginHookTextModeFn>(h->callback)(value, h->user); break;
    case 4: reinterpret_cast<PluginHookDropFn>(h->callback)(pointer, value, h->user); break;
  }
  return ERR_NONE;
}

}  // namespace

PluginHook* plugin_hook_add(int kind, void* callback, void* user, int foreign)
{
  if (kind < 0 || kind >= PLUGINHOOK_KINDS) return nullptr;
  auto* hook = static_cast<PluginHook*>(mem_alloc(sizeof(PluginHook), 1));
  if (!hook) return nullptr;
  hook->kind = static_cast<uint32_t>(kind);
  hook->foreign = foreign ? 1 : 0;
  hook->user = user;
  hook->callback = callback;
  hook->pending_disabled = -1;
  PluginHook** link = &g_first;
  while (*link) link = &(*link)->next;
  *link = hook;
  return hook;
}

PluginHook* api_plugin_hook_add(int kind, void* callback, void* user)
{
  return plugin_hook_add(kind, callback, user, 0);
}

void plugin_hook_set_disabled(PluginHook* hook, int disabled)
{
  if (!listed(hook)) return;
  if (g_running)
    hook->pending_disabled = disabled ? 1 : 0;
  else
    hook->disabled = disabled ? 1 : 0;
}

void plugin_hook_remove(PluginHook* hook)
{
  if (!listed(hook)) return;
  if (g_running)
    hook->removed = 1;
  else
    unlink_and_free(hook);
}

ErrorCode plugin_hooks_run(VmState* vm, int kind, void* pointer, int value)
{
  // The hooks of this run are those listed when it began; a hook added
  // during it waits for the next.
  std::vector<PluginHook*> run;
  for (PluginHook* h = g_first; h; h = h->next)
    if (static_cast<int>(h->kind) == kind && !h->disabled && !h->foreign && h->callback) run.push_back(h);
  if (run.empty()) return ERR_NONE;
  ErrorCode code = ERR_NONE;
  g_running++;
  try {
    for (PluginHook* h : run) {
      bool stop = false;
      code = call(vm, h, pointer, value, &stop);
      if (stop) break;
    }
  } catch (...) {
    if (--g_running == 0) settle();
    throw;
  }
  if (--g_running == 0) settle();
  return code;
}

void plugin_hooks_free()
{
  while (g_first) {
    PluginHook* next = g_first->next;
    mem_free(g_first);
    g_first = next;
  }
}

int plugin_hook_count()
{
  int n = 0;
  for (PluginHook* h = g_first; h; h = h->next) n += !h->removed;
  return n;
}
