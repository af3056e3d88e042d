#include "plugins/plugin_host.h"
#include "plugins/vector_engines.h"

#include <string>
#include <vector>

#include "base/error_text.h"
#include "core/applet/applet_state.h"
#include "core/applet/declared_objects.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "core/runtime/runtime_tags.h"
#include "plugins/entry_points.h"
#include "plugins/loader_lists.h"
#include "plugins/plugin_activate.h"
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

}  // namespace

void plugin_host_install()
{
  preload_set_plugin_require(require_for_applet);
  plugin_views_install();
  plugin_vector_engines_install();
}

ErrorCode load_and_activate_plugins(VmState* vm, const char* program_path)
{
  ErrorCode code = plugins_load_all(program_path, option_list_items(kept_options().skip_plugins));
  for (PluginListEntry* e = plugin_list_first(); e && !code; e = e->next) code = plugin_activate(vm, e);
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
}
