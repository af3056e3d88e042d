/*
 * Decides which plug-ins may try a file. loader_candidates first lets loaderlist_activate append
 * plug-ins the list names, then filters the capability's list through loader_admits and returns a
 * copy in list order. The named mark set during activation is what loader_admits later tests, so
 * activation has effects beyond the current call.
 */
#include "plugins/loader_choice.h"

#include <cstring>
#include <string>

#include "base/text_encoding.h"
#include "core/files/loader_list.h"
#include "plugins/loader_lists.h"
#include "plugins/plugin_list.h"

namespace {

bool is_keyword(const std::string& item)
{
  for (const char* k : {"plugin", "native", "inbuilt"})
    if (text_compare_nocase(item.c_str(), k) == 0) return true;
  return false;
}

bool on_list(PluginLoaderNode* node, const PluginInfo* info)
{
  for (; node; node = node->next)
    if (node->info == info) return true;
  return false;
}

PluginInfo* first_loaded_named(const std::string& item)
{
  // A disabled plug-in is passed over rather than ending the search, so a later one of the same
  // name can still be found.
  for (PluginListEntry* e = plugin_list_first(); e; e = e->next) {
    if (!e->loaded) continue;
    PluginInfo* info = e->loaded->info;
    if (!info->disabled && info->modulename && text_compare_nocase(info->modulename, item.c_str()) == 0)
      return info;
  }
  return nullptr;
}

}  // namespace

void loaderlist_activate(const char* loaders, uint32_t capability)
{
  PluginLoaderNode** list = plugin_list_for_cap(capability);
  if (!list || loaderlist_is_default(loaders)) return;
  for (const char* p = loaders;;) {
    const char* bar = std::strchr(p, '|');
    size_t n = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
    // "Foo||native" gives "Foo", "" and "native"; only "Foo" is looked up.
    std::string item(p, n < 255 ? n : 255);
    if (!item.empty() && !is_keyword(item)) {
      PluginInfo* info = first_loaded_named(item);
      // The append comes last in the test, so neither a plug-in already on the list nor one that
      // fails to join gets marked.
      if (info && (info->capabilities & capability) && !on_list(*list, info) &&
          plugin_list_append(list, info) == ERR_NONE)
        info->named = 1;
    }
    if (!bar) break;
    p = bar + 1;
  }
}

bool loader_admits(const PluginInfo* info, uint32_t capability, const char* loaders, bool check_named)
{
  if (info->disabled) return false;
  const int index = plugin_loader_index(capability);
  // A capability without a list has index -1 and no flag word to test.
  if (index >= 0 && (info->loaderflags[index] & PLUGINLOADERFLAGS_ONLYREQUIRED) && !info->required) return false;
  const char* name = info->modulename ? info->modulename : "";
  if (!loaderlist_match(loaders, name, 1)) return false;
  return !check_named || !info->named || loaderlist_match_explicit(loaders, name);
}

std::vector<PluginInfo*> loader_candidates(uint32_t capability, const char* loaders, bool check_named)
{
  if (check_named) loaderlist_activate(loaders, capability);
  std::vector<PluginInfo*> out;
  PluginLoaderNode** list = plugin_list_for_cap(capability);
  for (PluginLoaderNode* node = list ? *list : nullptr; node; node = node->next)
    if (loader_admits(node->info, capability, loaders, check_named)) out.push_back(node->info);
  return out;
}

const char* plugin_loader_module_name(const void* loader)
{
  // Compares addresses only; loader itself is not dereferenced.
  for (PluginListEntry* e = plugin_list_first(); e; e = e->next)
    if (e->loaded && e->loaded->info == loader) return e->loaded->info->modulename;
  return nullptr;
}
