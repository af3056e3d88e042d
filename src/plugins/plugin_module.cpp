// Loading and unloading one plug-in library.
#include "plugins/plugin_module.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/runtime/runtime_tags.h"
#include "platform/dynlib.h"
#include "platform/fs.h"
#include "plugins/entry_points.h"
#include "plugins/loader_lists.h"
#include "plugins/plugin_api.h"

namespace {

std::string g_cause;

// Module names the host keeps for its own loaders.
const char* const kReservedNames[] = {"default", "standard", "inbuilt", "pantomime", "system", "native"};

// ERR_LOADPLUGIN naming the file the caller passed in, with why.
ErrorCode refuse(const char* path, const char* cause)
{
  g_cause = cause ? cause : "";
  set_error_arg_string(path_file_part(path));
  return ERR_LOADPLUGIN;
}

// The file name must be "<modulename>.pmp", or "_<modulename>.pmp", which
// also lets a plug-in take a reserved name. 0 when accepted.
ErrorCode check_name(const char* absolute, const char* passed, const char* modulename)
{
  if (!modulename) return refuse(passed, "no module name");
  std::string stem = path_file_part(absolute);
  stem.resize(stem.size() > 4 ? stem.size() - 4 : 0);
  if (stem[0] == '_' && text_compare_nocase(stem.c_str() + 1, modulename) == 0) return ERR_NONE;
  if (text_compare_nocase(stem.c_str(), modulename) != 0)
    return refuse(passed, ("its module name is \"" + std::string(modulename) + "\"").c_str());
  for (const char* reserved : kReservedNames)
    if (text_compare_nocase(modulename, reserved) == 0) return refuse(passed, "a reserved module name");
  return ERR_NONE;
}

ErrorCode check_version(const PluginInfo* info)
{
  if (info->requiredversion > PLUGIN_INTERFACE_VERSION ||
      (info->requiredversion == PLUGIN_INTERFACE_VERSION && info->requiredrevision > PLUGIN_INTERFACE_REVISION)) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", info->requiredversion, info->requiredrevision);
    set_error_arg_string(text);
    return ERR_NEWPMPLUGIN;
  }
  return ERR_NONE;
}

void leave_loader_lists(PluginInfo* info)
{
  for (uint32_t cap : {PLUGINCAPS_FILEADAPTER, PLUGINCAPS_DIRADAPTER, PLUGINCAPS_IMAGE, PLUGINCAPS_ANIM,
                       PLUGINCAPS_SOUND, PLUGINCAPS_VIDEO})
    plugin_remove_loader(info, cap);
}

// Calls InitPlugin inside the initialisation phase, in which adapters may
// install themselves.
int init_plugin(PluginInfo* info, const char* absolute)
{
  const int outer = plugin_init_phase();
  set_plugin_init_phase(1);
  int accepted = plugin_entry<PluginInitPluginFunc>(info, SLOT_InitPlugin)(info, plugin_api(), absolute);
  set_plugin_init_phase(outer);
  return accepted;
}

// Steps 6 to 11, after InitPlugin accepted.
ErrorCode check_declarations(PluginInfo* info, void* library, const char* absolute, const char* passed)
{
  ErrorCode code = check_name(absolute, passed, info->modulename);
  if (!code) code = check_version(info);
  if (!code) code = plugin_resolve_entry_points(info, library);
  return code;
}

}  // namespace

const char* plugin_load_cause() { return g_cause.c_str(); }

ErrorCode plugin_load_module(const char* path, uint32_t* capabilities, LoadedPlugin** out)
{
  g_cause.clear();
  *out = nullptr;
  auto* plugin = static_cast<LoadedPlugin*>(mem_alloc(sizeof(LoadedPlugin), 1));
  if (!plugin) return ERR_MEM;
  char absolute[DYNLIB_PATH_MAX + 1];
  char native[DYNLIB_PATH_MAX + 1];
  char cause[512];
  ErrorCode code = ERR_NONE;
  if (!path || !absolute_path(path, absolute, sizeof absolute)) {
    code = refuse(path ? path : "", "a path too long");
  } else if (!*native_path(absolute, native, sizeof native, 1)) {
    code = refuse(path, "a path too long");
  } else if (!dynlib_check_file(native, cause, sizeof cause)) {
    code = refuse(path, cause);
  } else if (!(plugin->module = dynlib_open(native, cause, sizeof cause))) {
    code = refuse(path, cause);
  }
  if (code) {
    mem_free(plugin);
    return code;
  }
  auto* info = static_cast<PluginInfo*>(mem_alloc(sizeof(PluginInfo), 1));
  if (!info) {
    dynlib_close(plugin->module);
    mem_free(plugin);
    return ERR_MEM;
  }
  plugin->info = info;
  info->entrypoints[SLOT_InitPlugin] = dynlib_symbol(plugin->module, "InitPlugin");
  info->entrypoints[SLOT_ClosePlugin] = dynlib_symbol(plugin->module, "ClosePlugin");
  if (!info->entrypoints[SLOT_InitPlugin] || !info->entrypoints[SLOT_ClosePlugin]) {
    code = refuse(path, "no InitPlugin and ClosePlugin");
  } else {
    info->requiredversion = PLUGIN_INTERFACE_VERSION;
    info->requiredrevision = PLUGIN_INTERFACE_REVISION;
    if (!init_plugin(info, absolute)) {
      code = refuse(path, "its InitPlugin refused");
    } else if ((code = check_declarations(info, plugin->module, absolute, path))) {
      plugin_call<PluginClosePluginFunc>(info, SLOT_ClosePlugin);
      leave_loader_lists(info);  // a later group may fail after an earlier joined
    }
  }
  if (code) {
    dynlib_close(plugin->module);
    mem_free(info);
    mem_free(plugin);
    return code;
  }
  plugin->capabilities = info->capabilities;
  *capabilities = plugin->capabilities;
  *out = plugin;
  return ERR_NONE;
}

void plugin_unload_module(LoadedPlugin* plugin)
{
  if (!plugin) return;
  plugin_call<PluginClosePluginFunc>(plugin->info, SLOT_ClosePlugin);
  dynlib_close(plugin->module);
  mem_free(plugin->info);
  mem_free(plugin);
}
