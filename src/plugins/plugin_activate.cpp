// Plug-in script libraries, constants and saver formats.
#include "plugins/plugin_activate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "plugins/plugin_list.h"
#include "plugins/plugin_protect.h"

namespace {

constexpr size_t kMethodTableNameMax = 63;
constexpr size_t kMethodNameMax = 255;

// A plug-in's command table as the machine's registration takes it: the
// records are the same bytes.
const CommandTable* as_commands(const PluginCommand* table) { return reinterpret_cast<const CommandTable*>(table); }
const ConstantTable* as_constants(const PluginConstant* table)
{
  return reinterpret_cast<const ConstantTable*>(table);
}
static_assert(sizeof(CommandTable) == sizeof(PluginCommand) && sizeof(ConstantTable) == sizeof(PluginConstant),
              "plug-in tables are the machine's own");

// Stores every command as a native closure over the nup values on the top
// into the table at index target, under its lower-cased name.
void store_methods(VmState* vm, int target, const PluginCommand* table, int nup)
{
  const int first_upvalue = vm_get_top(vm) - nup + 1;
  for (; table->name; table++) {
    if (!table->function) continue;
    char name[kMethodNameMax + 1];
    std::snprintf(name, sizeof name, "%s", table->name);
    lowercase_in_place(name);
    vm_push_string(vm, name);
    for (int i = 0; i < nup; i++) vm_push_value(vm, first_upvalue + i);
    vm_push_native_closure(vm, table->function, nup);
    vm_set_table(vm, target);
  }
}

// The commands of one library: global, in the table of the base name, or,
// for a base name ending with ':', methods of the plug-in's metatable.
ErrorCode register_commands_of(VmState* vm, const PluginInfo* info, const char* base, const PluginCommand* table)
{
  const int top = vm_get_top(vm);
  vm_push_value(vm, VM_GLOBALS_INDEX);
  int nup = 0;
  if (plugin_extension_flag(info, PLUGINCAPS_LIBRARY, PLUGINEXT_LIBRARY_UPVALUES)) {
    nup = plugin_call<PluginPushUpvaluesFunc>(info, SLOT_PushUpvalues, vm);
    nup = std::clamp(nup, 0, vm_get_top(vm) - top - 1);  // no more than it pushed
  }
  ErrorCode code = ERR_NONE;
  const size_t length = base ? std::strlen(base) : 0;
  if (length && base[length - 1] == ':') {
    if (length - 1 > kMethodTableNameMax) {
      code = ERR_INTERNAL;
    } else {
      std::string name = std::string(info->modulename) + ".pmp." + std::string(base, length - 1);
      vm_new_metatable(vm, name.c_str());
      vm_insert(vm, -(nup + 1));
      const int meta = vm_get_top(vm) - nup;
      vm_push_string(vm, "__index");
      vm_push_value(vm, meta);
      vm_set_table(vm, meta);
      store_methods(vm, meta, table, nup);
    }
  } else if (register_commands(vm, base, as_commands(table), nup)) {
    code = register_library(as_commands(table), base ? base : "plugin");
  }
  vm_set_top(vm, top);
  return code;
}

ErrorCode register_library(VmState* vm, PluginListEntry* entry, int constants, int commands)
{
  const PluginInfo* info = entry->loaded->info;
  const bool several = plugin_extension_flag(info, PLUGINCAPS_LIBRARY, PLUGINEXT_LIBRARY_MULTIPLE);
  const int count = several ? plugin_call<PluginGetLibraryCountFunc>(info, SLOT_GetLibraryCount) : 1;
  for (int i = 0; i < count; i++) {
    if (several) plugin_call<PluginSetCurrentLibraryFunc>(info, SLOT_SetCurrentLibrary, i);
    const char* base = plugin_call<PluginGetBaseTableFunc>(info, SLOT_GetBaseTable);
    const PluginCommand* table = plugin_call<PluginGetCommandsFunc>(info, SLOT_GetCommands);
    const PluginConstant* values = plugin_call<PluginGetConstantsFunc>(info, SLOT_GetConstants);
    if (commands && table)
      if (ErrorCode code = register_commands_of(vm, info, base, table)) return code;
    if (constants && values) register_constants(vm, as_constants(values), 0);
  }
  if (!commands) return ERR_NONE;
  // Set also when InitLibrary fails: its _FreeLibrary runs at shutdown.
  entry->loaded->info->libraryinit = 1;
  const int top = vm_get_top(vm);
  ErrorCode code = plugin_call<PluginInitLibraryFunc>(info, SLOT_InitLibrary, vm);
  vm_set_top(vm, top);
  return code;
}

}  // namespace

ErrorCode plugin_register_library(VmState* vm, PluginListEntry* entry, int constants, int commands)
{
  return plugin_run_protected(vm, [&] { return register_library(vm, entry, constants, commands); });
}

ErrorCode plugin_register_saver_formats(VmState* vm, const char* prefix, PluginSlot register_slot,
                                        PluginSlot list_slot, uint32_t more_flag, PluginInfo* info)
{
  if (plugin_is_foreign(info)) return ERR_NONE;  // it declares nothing
  const size_t prefix_length = std::strlen(prefix);
  auto ask = [&](PluginSaverFormat* record) {
    plugin_call<PluginRegisterSaverFunc>(info, register_slot, record);
    return record->name ? record->name : "";
  };
  // Pass 1 counts the formats and the bytes of their constant names.
  PluginSaverFormat record{};
  int count = 0;
  size_t bytes = 0;
  for (;;) {
    bytes += prefix_length + std::strlen(ask(&record)) + 1;
    count++;
    if (!(record.flags & more_flag)) break;
    if (count == PLUGIN_SAVER_FORMATS_MAX) return ERR_INTERNAL;  // a more flag that never clears
  }
  auto* formats = static_cast<PluginSaverFormat*>(mem_alloc((count + 2) * sizeof(PluginSaverFormat), 1));
  if (!formats) return ERR_MEM;
  std::vector<ConstantTable> table(count + 2, ConstantTable{nullptr, nullptr, 0});
  std::vector<char> names(bytes);
  // Pass 2 copies, within what pass 1 counted whatever the plug-in answers now.
  record = PluginSaverFormat{};
  size_t used = 0;
  for (int i = 0; i < count && used < bytes; i++) {
    std::string name = prefix + std::string(ask(&record));
    formats[i] = record;
    name.resize(std::min(name.size(), bytes - used - 1));
    std::memcpy(names.data() + used, name.c_str(), name.size() + 1);
    table[i] = ConstantTable{names.data() + used, nullptr, static_cast<double>(record.formatid)};
    used += name.size() + 1;
    if (!(record.flags & more_flag)) break;
  }
  register_constants(vm, table.data(), 0);
  mem_free(info->entrypoints[list_slot]);
  info->entrypoints[list_slot] = formats;
  return ERR_NONE;
}

void plugin_saver_formats_free(PluginInfo* info)
{
  for (PluginSlot slot : {SLOT_ImageSaverFormats, SLOT_AnimSaverFormats, SLOT_SampleSaverFormats}) {
    mem_free(info->entrypoints[slot]);
    info->entrypoints[slot] = nullptr;
  }
}

ErrorCode plugin_activate(VmState* vm, PluginListEntry* entry)
{
  if (!entry || !entry->loaded) return ERR_NONE;
  PluginInfo* info = entry->loaded->info;
  const uint32_t caps = entry->capabilities;
  ErrorCode code = ERR_NONE;
  if ((caps & PLUGINCAPS_LIBRARY) && !plugin_extension_flag(info, PLUGINCAPS_LIBRARY, PLUGINEXT_LIBRARY_ONREQUIRE))
    code = plugin_register_library(vm, entry, 1, 1);
  static const struct {
    uint32_t capability;
    const char* prefix;
    PluginSlot register_slot, list_slot;
    uint32_t more_flag;
  } kSavers[] = {
      {PLUGINCAPS_SAVEIMAGE, "imgfmt_", SLOT_RegisterImageSaver, SLOT_ImageSaverFormats, PLUGINSAVER_MORE_IMAGE},
      {PLUGINCAPS_SAVEANIM, "anmfmt_", SLOT_RegisterAnimSaver, SLOT_AnimSaverFormats, PLUGINSAVER_MORE_ANIM},
      {PLUGINCAPS_SAVESAMPLE, "smpfmt_", SLOT_RegisterSampleSaver, SLOT_SampleSaverFormats, PLUGINSAVER_MORE_SAMPLE},
  };
  for (const auto& s : kSavers)
    if (!code && (caps & s.capability))
      code = plugin_register_saver_formats(vm, s.prefix, s.register_slot, s.list_slot, s.more_flag, info);
  return code;
}
