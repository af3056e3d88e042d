#include "plugins/plugin_host.h"

#include <string>
#include <vector>

#include "base/error_text.h"
#include "core/applet/applet_state.h"
#include "core/applet/declared_objects.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "core/runtime/runtime_tags.h"
#include "base/text_encoding.h"
#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "plugins/command_hooks.h"
#include "plugins/entry_points.h"
#include "plugins/image_plugins.h"
#include "plugins/loader_seams.h"
#include "plugins/loader_lists.h"
#include "plugins/plugin_activate.h"
#include "plugins/plugin_hooks.h"
#include "plugins/system_attrs.h"
#include "plugins/plugin_list.h"
#include "plugins/plugin_protect.h"
#include "plugins/plugin_require.h"
#include "plugins/plugin_views.h"

namespace {

// A requirement of the applet runs inside the initialisation phase, in which
// plug-ins may install themselves as adapters.
ErrorCode require_for_applet(VmState* vm, const char* name, int version, int revision,
                             const std::vector<RequireTag>& tags, uint32_t* result)
{
  std::vector<PluginRequireOption> options(tags.size());
  for (size_t i = 0; i < tags.size(); i++) {
    options[i].next = i + 1 < tags.size() ? &options[i + 1] : nullptr;
    options[i].name = tags[i].name.c_str();
    options[i].text = tags[i].kind ? tags[i].string.c_str() : nullptr;
    options[i].number = tags[i].number;
  }
  const int outer = plugin_init_phase();
  set_plugin_init_phase(1);
  const PluginRequireOption* first = options.empty() ? nullptr : options.data();
  ErrorCode code = plugin_require(vm, name, version, revision, 0, 0, first, result);
  set_plugin_init_phase(outer);
  return code;
}

bool g_plugins_loaded = false;

// The event system's seam: kind 4 is told the display's adapter handle; a
// TextMode switch before the plug-ins are there waits for them.
ErrorCode run_hooks(VmState* vm, int kind, EventDisplay* d, int value)
{
  if (kind == 3 && !g_plugins_loaded) return ERR_NONE;
  return plugin_hooks_run(vm, kind, d ? d->handle : nullptr, value);
}

}  // namespace

void plugin_host_install()
{
  preload_set_plugin_require(require_for_applet);
  plugin_views_install();
  image_plugins_install();
  loader_seams_install();
  command_hooks_install();
  EventHooks& h = event_hooks();
  h.plugin_hooks_run = run_hooks;
  h.plugin_attribute = plugin_system_setting;
}

ErrorCode load_and_activate_plugins(VmState* vm, const char* program_path)
{
  ErrorCode code = plugins_load_all(program_path, option_list_items(kept_options().skip_plugins));
  for (PluginListEntry* e = plugin_list_first(); e && !code; e = e->next) code = plugin_activate(vm, e);
  g_plugins_loaded = true;
  // The applet's header switched to ISO-8859-1 before any plug-in was there.
  if (!code && text_mode() == TEXTMODE_LATIN1) code = plugin_hooks_run(vm, 3, nullptr, TEXTMODE_LATIN1);
  return code;
}

void plugin_libraries_free(VmState* vm)
{
  for (PluginListEntry* e = plugin_list_first(); e; e = e->next)
    if (e->loaded && (e->capabilities & PLUGINCAPS_LIBRARY) && e->loaded->info->libraryinit)
      plugin_run_protected(vm, [&] {
        plugin_call<PluginFreeLibraryFunc>(e->loaded->info, SLOT__FreeLibrary, vm);
        return ERR_NONE;
      });
}

void plugin_registrations_free(VmState*)
{
  runtime_handlers_free();
  library_registry_free();
  plugin_error_texts_free();
  obj_plugin_types_free();
  plugin_loader_lists_free();
  plugin_hooks_free();
  command_hooks_free();
}
