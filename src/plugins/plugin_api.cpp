#include "plugins/plugin_api.h"

#include "core/api/vm_api_table.h"

const PluginApi* plugin_api()
{
  static const PluginApi api = [] {
    PluginApi a{};
    a.version = PLUGIN_INTERFACE_VERSION;
    a.revision = PLUGIN_INTERFACE_REVISION;
    a.vm = vm_api_table();
    return a;
  }();
  return &api;
}
