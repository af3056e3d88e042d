#include "plugins/system_attrs.h"

#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm_call.h"
#include "pantomime/plugin_api.h"

namespace {

// The settings by tag; 43 is the machine's own switch.
int32_t g_settings[46] = {};

bool is_setting(uint32_t tag)
{
  return tag == 33 || tag == 35 || tag == 38 || tag == 39 || tag == 40 || tag == 43 || tag == 45;
}

char* applet_text(uint32_t tag)
{
  AppletRecord* a = get_applet_record(nullptr);
  if (!a) return nullptr;
  switch (tag) {
    case 26: return a->title;
    case 27: return a->version;
    case 28: return a->copyright;
    case 29: return a->author;
    case 30: return a->description;
    case 37: return a->identifier;
    default: return nullptr;
  }
}

}  // namespace

int api_system_attr(PluginTagItem* item)
{
  const bool get = (item->tag & PLUGINATTR_GET) != 0;
  const uint32_t tag = item->tag & ~PLUGINATTR_GET;
  if (tag == 25) {
    item->value = 0;
    return 1;
  }
  if ((tag >= 26 && tag <= 30) || tag == 37) {
    if (auto** out = static_cast<char**>(item->pointer)) *out = applet_text(tag);
    return 1;
  }
  if (tag == 31) {
    runtime_set_attr(nullptr, 10, static_cast<int>(item->value));
    return 1;
  }
  if (tag == 44) {
    int32_t v = 0;
    runtime_get_attr(nullptr, 11, &v);
    if (auto* out = static_cast<int32_t*>(item->pointer)) *out = v;
    return 1;
  }
  if (!is_setting(tag)) return 0;
  if (get) {
    if (auto* out = static_cast<int32_t*>(item->pointer)) *out = g_settings[tag];
  } else {
    g_settings[tag] = static_cast<int32_t>(item->value);
    if (tag == 43) vm_error_handler_suppressed = g_settings[tag] != 0;
  }
  return 1;
}

int api_system_attrs(PluginTagItem* items)
{
  int handled = 0;
  for (PluginTagItem* t = items; t && t->tag; t++) handled += api_system_attr(t);
  return handled;
}

int plugin_system_setting(int tag) { return tag >= 0 && tag < 46 && is_setting(tag) ? g_settings[tag] : 0; }
