// The six loader lists.
#include "plugins/loader_lists.h"

#include "base/mem.h"
#include "core/applet/applet_reader.h"
#include "plugins/loader_seams.h"

namespace {

// In the order of PluginInfo.loaderflags.
constexpr uint32_t kListCaps[] = {PLUGINCAPS_FILEADAPTER, PLUGINCAPS_DIRADAPTER, PLUGINCAPS_IMAGE,
                                  PLUGINCAPS_ANIM,        PLUGINCAPS_SOUND,      PLUGINCAPS_VIDEO};
// Parallel to kListCaps: list i serves kListCaps[i]. plugin_list_append also tells the two adapter
// lists by the addresses of slots 0 and 1, so the order of both arrays must stay in step.
PluginLoaderNode* g_lists[6] = {};

}  // namespace

int plugin_loader_index(uint32_t capability)
{
  for (int i = 0; i < 6; i++)
    if (kListCaps[i] == capability) return i;
  return -1;
}

PluginLoaderNode** plugin_list_for_cap(uint32_t capability)
{
  int i = plugin_loader_index(capability);
  return i < 0 ? nullptr : &g_lists[i];
}

ErrorCode plugin_list_append(PluginLoaderNode** list, PluginInfo* info)
{
  // Tested before anything is allocated, so a refusal leaves list and memory as they were.
  if (!require_version(6, 0)) return ERR_OLDAPPLET;
  auto* node = static_cast<PluginLoaderNode*>(mem_alloc(sizeof(PluginLoaderNode), 1));
  if (!node) return ERR_MEM;
  node->info = info;
  PluginLoaderNode** tail = list;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  // The file and directory adapters' lists are the file layer's too.
  if (list == &g_lists[0]) vfs_adapter_joined(info, PLUGINCAPS_FILEADAPTER);
  if (list == &g_lists[1]) vfs_adapter_joined(info, PLUGINCAPS_DIRADAPTER);
  return ERR_NONE;
}

ErrorCode plugin_add_loader(PluginInfo* info, uint32_t capability)
{
  PluginLoaderNode** list = plugin_list_for_cap(capability);
  if (!list) return ERR_WRONGUSAGE;
  return plugin_list_append(list, info);
}

void plugin_remove_loader(PluginInfo* info, uint32_t capability)
{
  PluginLoaderNode** link = plugin_list_for_cap(capability);
  // link moves on only past a node that stays; after a removal it already points at the successor,
  // so neighbouring duplicates go in one pass. An empty or absent list skips the loop.
  while (link && *link) {
    PluginLoaderNode* node = *link;
    if (node->info == info) {
      *link = node->next;
      mem_free(node);
    } else {
      link = &node->next;
    }
  }
  // Runs for any capability; vfs_adapter_left finds mirrors only for the two adapter kinds.
  vfs_adapter_left(info, capability);
}

ErrorCode plugin_set_loader_flags(PluginInfo* info, uint32_t capability, uint32_t flags)
{
  int i = plugin_loader_index(capability);
  if (i >= 0) info->loaderflags[i] = flags;
  return ERR_NONE;
}

void plugin_loader_lists_free()
{
  // Drops the mirrors of both adapter lists in one go, as the loop below frees only the nodes.
  vfs_adapters_forget();
  for (PluginLoaderNode*& head : g_lists) {
    while (head) {
      PluginLoaderNode* next = head->next;
      mem_free(head);
      head = next;
    }
  }
}
