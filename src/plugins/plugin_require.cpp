#include "plugins/plugin_require.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/error_text.h"
#include "base/text_encoding.h"
#include "core/error/error.h"
#include "plugins/entry_points.h"
#include "plugins/plugin_activate.h"
#include "plugins/plugin_list.h"
#include "plugins/plugin_protect.h"

namespace {

// The file name without its extension equals name.
bool stem_is(const char* file_name, const std::string& name)
{
  size_t n = std::strlen(file_name);
  return n >= 4 && n - 4 == name.size() && text_compare_nocase_n(file_name, name.c_str(), name.size()) == 0;
}

// Loads and activates a listed entry, with its status line (the applet's
// own status line has ended by now: no line break goes before it).
ErrorCode load_listed(VmState* vm, PluginListEntry* e)
{
  console_status(message_text(MSG_LOADING_PLUGIN), e->file_name, 1);
  ErrorCode code = plugin_load_module(e->path, &e->capabilities, &e->loaded);
  if (!code) code = plugin_activate(vm, e);
  if (code) {
    plugin_report_load_failure(code, false);
    return code;
  }
  print_done();
  return ERR_NONE;
}

// The module name the requirement names. A file "_foo.pmp" holds the
// module foo, so a name with a leading '_' names that module too.
bool names_module(const PluginInfo* info, const std::string& name)
{
  if (!info->modulename) return false;
  if (text_compare_nocase(info->modulename, name.c_str()) == 0) return true;
  return name[0] == '_' && text_compare_nocase(info->modulename, name.c_str() + 1) == 0;
}

bool too_old(const PluginInfo* info, int version, int revision)
{
  return info->version < version || (info->version == version && info->revision < revision);
}

}  // namespace

ErrorCode plugin_require(VmState* vm, const char* name, int version, int revision, int skip, int adapters_only,
                         const PluginRequireOption* options, uint32_t* result)
{
  if (result) *result = 0;
  std::string wanted(name ? name : "", 0, 255);
  if (wanted.size() >= 4 && text_compare_nocase(wanted.c_str() + wanted.size() - 4, ".pmp") == 0)
    wanted.resize(wanted.size() - 4);
  for (PluginListEntry* e = plugin_list_first(); e; e = e->next) {
    if (!e->loaded && stem_is(e->file_name, wanted))
      if (ErrorCode code = load_listed(vm, e)) return code;
    if (!e->loaded) continue;
    PluginInfo* info = e->loaded->info;
    if (!names_module(info, wanted)) continue;
    if (too_old(info, version, revision)) break;
    if ((e->capabilities & PLUGINCAPS_LIBRARY) &&
        plugin_extension_flag(info, PLUGINCAPS_LIBRARY, PLUGINEXT_LIBRARY_ONREQUIRE))
      if (ErrorCode code = plugin_register_library(vm, e, skip, !skip)) return code;
    const bool adapter = (e->capabilities & (PLUGINCAPS_FILEADAPTER | PLUGINCAPS_DIRADAPTER)) != 0;
    if (!(e->capabilities & PLUGINCAPS_REQUIRE) || (adapters_only && !adapter) || skip || e->required)
      return ERR_NONE;
    PluginTagItem tags[3] = {};
    int n = 0;
    if (result) {
      tags[n].tag = PLUGINREQUIRETAG_RESULT;
      tags[n++].pointer = result;
    }
    if (options) {
      tags[n].tag = PLUGINREQUIRETAG_OPTIONS;
      tags[n++].pointer = const_cast<PluginRequireOption*>(options);
    }
    ErrorCode code = plugin_run_protected(vm, [&] {
      return plugin_call<PluginRequirePluginFunc>(info, SLOT_RequirePlugin, vm, version, revision, 0u,
                                                  static_cast<const PluginTagItem*>(tags));
    });
    e->required = info->required = 1;
    return code;
  }
  char text[300];
  if (version || revision) std::snprintf(text, sizeof text, "%s.pmp %d.%d", wanted.c_str(), version, revision);
  else std::snprintf(text, sizeof text, "%s.pmp", wanted.c_str());
  set_error_arg_string(text);
  return ERR_REQUIREPLUGIN;
}
