#include "plugins/plugin_api.h"

#include "core/api/vm_api_table.h"
#include "plugins/api/api_tables.h"

const PluginApi* plugin_api()
{
  static const PluginApi api = {
      .version = PLUGIN_INTERFACE_VERSION,
      .revision = PLUGIN_INTERFACE_REVISION,
      .stdlib = stdlib_api_table(),
      .system = system_api_table(),
      .dos = dos_api_table(),
      .graphics = graphics_api_table(),
      .audio = audio_api_table(),
      .requester = requester_api_table(),
      .font = font_api_table(),
      .freetype = freetype_api_table(),
      .vm = vm_api_table(),
      .builtinfonts = builtin_fonts_api_table(),
      .zlib = zlib_api_table(),
      .jpeg = jpeg_api_table(),
      .pluginlist = plugin_list_api_table(),
      .utility = utility_api_table(),
      .unicode = unicode_api_table(),
      .locale = locale_api_table(),
      .end = nullptr,
  };
  return &api;
}
