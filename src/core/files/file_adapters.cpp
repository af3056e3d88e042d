// Adapter lists, admission of an adapter for one open, and the conversion of
// the adapters' file records.
#include "core/files/file_adapters.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "core/files/loader_list.h"
#include "base/text_encoding.h"

namespace {

std::mutex& lists_lock() {
  static std::mutex lock;
  return lock;
}
std::vector<VfsAdapter*> g_file_adapters;
std::vector<VfsAdapter*> g_dir_adapters;
VfsLoaderHooks g_hooks{};

std::vector<VfsAdapter*>* list_of(uint32_t capability) {
  if (capability == VFS_CAP_FILEADAPTER) return &g_file_adapters;
  if (capability == VFS_CAP_DIRADAPTER) return &g_dir_adapters;
  return nullptr;
}

bool is_default_list(const char* loaders) {
  return !loaders || !*loaders || std::strcmp(loaders, "default") == 0;
}

// Calls visit(item) for each '|'-separated item until it returns true.
template <typename F>
bool any_item(const char* loaders, F visit) {
  std::string list(loaders ? loaders : "");
  size_t start = 0;
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    if (visit(list.substr(start, bar - start))) return true;
    start = bar + 1;
  }
  return false;
}

int default_match_explicit(const char* loaders, const char* name) {
  if (!name || is_default_list(loaders)) return 0;
  return any_item(loaders, [&](const std::string& item) {
           return text_compare_nocase(item.c_str(), name) == 0;
         })
             ? 1
             : 0;
}

}  // namespace

void vfs_adapter_add(uint32_t capability, VfsAdapter* adapter) {
  std::lock_guard<std::mutex> g(lists_lock());
  auto* list = list_of(capability);
  if (!list || !adapter) return;
  if (std::find(list->begin(), list->end(), adapter) == list->end()) list->push_back(adapter);
}

void vfs_adapter_remove(VfsAdapter* adapter) {
  std::lock_guard<std::mutex> g(lists_lock());
  for (auto* list : {&g_file_adapters, &g_dir_adapters})
    list->erase(std::remove(list->begin(), list->end(), adapter), list->end());
}

void vfs_adapters_clear() {
  std::lock_guard<std::mutex> g(lists_lock());
  g_file_adapters.clear();
  g_dir_adapters.clear();
}

std::vector<VfsAdapter*> vfs_adapter_list(uint32_t capability) {
  std::lock_guard<std::mutex> g(lists_lock());
  auto* list = list_of(capability);
  return list ? *list : std::vector<VfsAdapter*>();
}

void vfs_set_loader_hooks(const VfsLoaderHooks& hooks) {
  std::lock_guard<std::mutex> g(lists_lock());
  g_hooks = hooks;
}

static VfsLoaderHooks current_hooks() {
  std::lock_guard<std::mutex> g(lists_lock());
  return g_hooks;
}

int vfs_loaders_admit(const char* loaders, const char* name, int plugin_admits_all) {
  const VfsLoaderHooks hooks = current_hooks();
  return hooks.match ? hooks.match(loaders, name, plugin_admits_all)
                     : loaderlist_match(loaders, name, plugin_admits_all);
}

std::vector<VfsAdapter*> vfs_admitted_adapters(uint32_t capability, const char* loaders,
                                               bool linked) {
  const VfsLoaderHooks hooks = current_hooks();
  if (hooks.activate) hooks.activate(loaders, capability);
  std::vector<VfsAdapter*> out;
  for (VfsAdapter* a : vfs_adapter_list(capability)) {
    if (a->disabled || a->foreign) continue;
    const bool only_required = capability == VFS_CAP_FILEADAPTER
                                   ? (a->file_flags & VFS_FA_ONLY_REQUIRED) != 0
                                   : (a->dir_flags & VFS_DA_ONLY_REQUIRED) != 0;
    if (only_required && !a->required) continue;
    const char* name = a->name ? a->name : "";
    if (!(hooks.match ? hooks.match(loaders, name, 1) : loaderlist_match(loaders, name, 1))) continue;
    if (a->added_by_name &&
        !(hooks.match_explicit ? hooks.match_explicit(loaders, name)
                               : default_match_explicit(loaders, name)))
      continue;
    if (linked && !(a->file_flags & VFS_FA_LINKED)) continue;
    out.push_back(a);
  }
  return out;
}

void api_file_info_preset(ApiFileInfo* info) {
  std::memset(info, 0, sizeof *info);
  const DateFields start = vfs_startup_date();
  info->modification = start;
  info->access = start;
  info->creation = start;
}

void api_file_info_to_file_info(const ApiFileInfo& rec, FileInfo* info, const char* path) {
  std::memset(info, 0, sizeof *info);
  info->is_directory = rec.kind == 1 ? 1 : 0;
  info->size = rec.size;
  info->flags = rec.flags;
  if (rec.comment) {
    const size_t n = strnlen(rec.comment, sizeof info->comment - 1);
    std::memcpy(info->comment, rec.comment, n);
    info->comment[n] = 0;
  }
  date_fields_to_filetime(&rec.modification, info->times, FILETIME_WRITE);
  date_fields_to_filetime(&rec.access, info->times, FILETIME_ACCESS);
  date_fields_to_filetime(&rec.creation, info->times, FILETIME_CREATION);
  info->pass32 = rec.pass32;
  info->pass64 = rec.pass64;
  info->path = path;
}
