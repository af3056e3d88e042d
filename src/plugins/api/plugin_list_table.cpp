// PluginListApiTable: the loaded plug-ins and their disabled flag and user
// data.
#include <vector>

#include "base/mem.h"
#include "plugins/api/api_tables.h"
#include "plugins/plugin_list.h"

namespace {

PluginListItem* plugin_list_snapshot()
{
  std::vector<PluginInfo*> loaded;
  for (PluginListEntry* e = plugin_list_first(); e; e = e->next)
    if (e->loaded) loaded.push_back(e->loaded->info);
  if (loaded.empty()) return nullptr;
  auto* items = static_cast<PluginListItem*>(mem_alloc(loaded.size() * sizeof(PluginListItem), 1));
  if (!items) return nullptr;
  for (size_t i = 0; i < loaded.size(); i++) {
    items[i].info = loaded[i];
    items[i].next = i + 1 < loaded.size() ? &items[i + 1] : nullptr;
  }
  return items;
}

void plugin_set_disabled(PluginInfo* info, int disabled)
{
  if (info) info->disabled = disabled ? 1 : 0;
}
void plugin_set_user_data(PluginInfo* info, void* user)
{
  if (info) info->userdata = user;
}
void* plugin_get_user_data(PluginInfo* info) { return info ? info->userdata : nullptr; }

const PluginListApiTable kTable = {
    .plugin_list_snapshot = plugin_list_snapshot,
    .mem_free = mem_free,
    .plugin_set_disabled = plugin_set_disabled,
    .plugin_set_user_data = plugin_set_user_data,
    .plugin_get_user_data = plugin_get_user_data,
};

}  // namespace

const PluginListApiTable* plugin_list_api_table() { return &kTable; }
