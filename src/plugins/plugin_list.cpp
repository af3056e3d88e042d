// The plug-in list, loading by file, and the folder scan.
#include "plugins/plugin_list.h"
#include "plugins/vector_engines.h"

#include <cstring>
#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/applet/applet_state.h"
#include "core/error/error.h"
#include "core/events/timed_callbacks.h"
#include "core/files/dir_handle.h"
#include "core/files/file_adapters.h"
#include "display/display_adapter_ops.h"
#include "display/requester_dispatch.h"
#include "platform/dynlib.h"
#include "platform/fs.h"
#include "plugins/file_types.h"
#include "plugins/plugin_activate.h"
#include "plugins/plugin_views.h"

namespace {

PluginListEntry* g_first = nullptr;

bool ends_with_pmp(const char* name)
{
  size_t n = std::strlen(name);
  return n > 4 && text_compare_nocase(name + n - 4, ".pmp") == 0;
}

PluginListEntry* find_entry(const char* file_name)
{
  for (PluginListEntry* e = g_first; e; e = e->next)
    if (text_compare_nocase(e->file_name, file_name) == 0) return e;
  return nullptr;
}

PluginListEntry* append_entry()
{
  auto* e = static_cast<PluginListEntry*>(mem_alloc(sizeof(PluginListEntry), 1));
  if (!e) return nullptr;
  PluginListEntry** tail = &g_first;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return e;
}

// Knows the file without loading it, unless an entry of that name exists.
ErrorCode list_file(const char* path, const char* file_name)
{
  if (find_entry(file_name)) return ERR_NONE;
  PluginListEntry* e = append_entry();
  if (!e) return ERR_MEM;
  text_copy_bounded(e->file_name, sizeof e->file_name, file_name);
  text_copy_bounded(e->path, sizeof e->path, path);
  return ERR_NONE;
}

// The skip list names the file: an item beginning with '*' names every one.
bool skipped(const std::vector<std::string>& skip, const char* file_name)
{
  for (std::string item : skip) {
    if (item.empty()) continue;
    if (!ends_with_pmp(item.c_str())) item += ".pmp";
    if (item[0] == '*' || text_compare_nocase(item.c_str(), file_name) == 0) return true;
  }
  return false;
}

// The plug-in host installed nothing that outlives its plug-ins.
void uninstall_adapters()
{
  display_adapter_remove();  // with the bitmap layer's record and the event hooks
  requester_adapter_remove();
  clear_timer_adapter();
  vfs_adapters_clear();
}

}  // namespace

PluginListEntry* plugin_list_first() { return g_first; }

PluginListEntry* plugin_node_of_info(const PluginInfo* info)
{
  for (PluginListEntry* e = g_first; e; e = e->next)
    if (e->loaded && e->loaded->info == info) return e;
  return nullptr;
}

void plugin_report_load_failure(ErrorCode code, bool with_reason)
{
  if (console_quiet()) return;
  print_failed();
  if (with_reason) {
    char message[1024], line[1200];
    error_text(code, message, sizeof message);
    const char* format = message_text(MSG_PLUGIN_REASON);
    error_format(line, sizeof line, format ? format : "(Reason: %s)\n", message, nullptr);
    console_printf("%s", line);
  }
  if (*plugin_load_cause()) console_printf("(%s)\n", plugin_load_cause());
}

ErrorCode plugin_load_file(const char* path, int load_listed, PluginListEntry** out)
{
  const char* file_name = path_file_part(path);
  PluginListEntry* e = find_entry(file_name);
  if (e && (e->loaded || !load_listed)) {
    *out = e;
    return ERR_USERABORT;
  }
  char absolute[1024];
  if (!absolute_path(path, absolute, sizeof absolute)) absolute[0] = '\0';
  if (e) {
    char native[1024];
    // A listed entry keeps its own file when the path given is none.
    if (!absolute[0] || !dynlib_readable_file(native_path(absolute, native, sizeof native, 1))) {
      text_copy_bounded(absolute, sizeof absolute, e->path);
      file_name = e->file_name;
    }
  }
  console_status(message_text(MSG_LOADING_PLUGIN), file_name, 1);
  LoadedPlugin* loaded = nullptr;
  uint32_t capabilities = 0;
  ErrorCode code = plugin_load_module(absolute[0] ? absolute : path, &capabilities, &loaded);
  if (code) return code;
  if (!e && !(e = append_entry())) {
    plugin_unload_module(loaded);
    return ERR_MEM;
  }
  e->loaded = loaded;
  e->capabilities = capabilities;
  text_copy_bounded(e->file_name, sizeof e->file_name, file_name);
  text_copy_bounded(e->path, sizeof e->path, absolute);
  print_done();
  *out = e;
  return ERR_NONE;
}

ErrorCode plugins_scan_dir(const char* folder, const std::vector<std::string>& skip)
{
  DirHandle* dir = vfs_opendir(folder, VFS_DIR_SHARED, nullptr);
  if (!dir) return ERR_NONE;
  ErrorCode code = ERR_NONE;
  const char* name = nullptr;
  int is_directory = 0;
  if (vfs_dir_check(dir) == ERR_NONE) {
    while (!code && vfs_dir_next(dir, &name, &is_directory, nullptr)) {
      if (is_directory || !ends_with_pmp(name)) continue;
      std::string path = std::string(folder) + "/" + name;
      if (name[0] == '_') {
        code = list_file(path.c_str(), name + 1);
      } else if (skipped(skip, name)) {
        code = list_file(path.c_str(), name);
      } else {
        // A second file of a name already known is passed over silently.
        PluginListEntry* e = nullptr;
        ErrorCode load = plugin_load_file(path.c_str(), 0, &e);
        if (load && load != ERR_USERABORT) plugin_report_load_failure(load, true);
      }
    }
  }
  vfs_closedir(dir);
  return code;
}

ErrorCode plugins_load_all(const char* program_path, const std::vector<std::string>& skip)
{
  const std::string& linked = link_state().temp_plugin_folder;
  if (!linked.empty())
    if (ErrorCode code = plugins_scan_dir(linked.c_str(), skip)) return code;
  // Beside the program, also for a linked executable: its own folder may be
  // a downloads folder, where any ".pmp" would run.
  std::string folder(program_path, path_part_end(program_path) - program_path);
  if (folder.empty()) return ERR_NONE;
  return plugins_scan_dir((folder + "/Plugins").c_str(), skip);
}

void plugins_free_all()
{
  plugin_views_clear();
  plugin_vector_engines_free();
  while (g_first) {
    PluginListEntry* e = g_first;
    g_first = e->next;
    if (e->loaded) {
      plugin_file_types_free(e->loaded->info);
      plugin_saver_formats_free(e->loaded->info);
      plugin_unload_module(e->loaded);
    }
    mem_free(e);
  }
  uninstall_adapters();
}
