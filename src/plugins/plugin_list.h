// The plug-in list: every plug-in file the host knows, in the order found.
// A listed entry is known but not loaded (its name began with '_', or the
// skip list named it); a requirement naming it loads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "plugins/plugin_module.h"

struct PluginListEntry {
  PluginListEntry* next;
  uint32_t capabilities;  // of the loaded plug-in; 0 while only listed
  uint32_t reserved;
  LoadedPlugin* loaded;   // NULL while only listed
  char file_name[256];    // ".pmp" included; a listed '_' name without its '_'
  char path[1024];
  uint32_t required;      // RequirePlugin was called for it
  uint32_t reserved2;
};

// The first entry (the list in order), NULL when empty.
PluginListEntry* plugin_list_first();
// The entry whose loaded plug-in has info, NULL when none.
PluginListEntry* plugin_node_of_info(const PluginInfo* info);

// Loads the plug-in file at path and appends its entry. An entry of that
// file name (any case) that is loaded, or any entry when load_listed is 0,
// is handed out with ERR_USERABORT (1003); a listed one is loaded from path
// when that is a readable file, else from its own path. Prints the status
// line "Loading plugin <name>..." and "done"; a failure leaves it open and
// returns plugin_load_module's code.
ErrorCode plugin_load_file(const char* path, int load_listed, PluginListEntry** out);

// Loads every ".pmp" file (any case, not a folder) of folder in byte order of
// the names; a name beginning with '_' is listed without its '_', a name the
// skip list holds (".pmp" added when missing; an item beginning with '*'
// holds every name) is listed as it is. A file that fails to load is
// reported on the console and skipped. A folder that cannot be read is no
// error.
ErrorCode plugins_scan_dir(const char* folder, const std::vector<std::string>& skip);
// The private folder of the linked plug-ins, when there is one, then
// "Plugins" beside the program.
ErrorCode plugins_load_all(const char* program_path, const std::vector<std::string>& skip);

// Ends a status line that a failed load left open: "failed", then, when the
// load gave a cause, that cause on a line of its own. with_reason puts the
// error's message between them as "(Reason: ...)".
void plugin_report_load_failure(ErrorCode code, bool with_reason);

// Frees every entry: for a loaded one its file types and saver formats, then
// the module (ClosePlugin last). Afterwards no adapter is installed.
void plugins_free_all();
