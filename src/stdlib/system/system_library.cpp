#include "stdlib/system/system_library.h"

#include "core/auxlib/auxlib.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm_call.h"
#include "stdlib/system/system_commands.h"

namespace {
bool g_lists_registered = false;
}  // namespace

const CommandTable kSystemCommands[] = {
    // Time, dates and timers.
    {"Wait", cmd_wait},
    {"GetDate", cmd_get_date},
    {"GetTime", cmd_get_time},
    {"GetWeekday", cmd_get_weekday},
    {"GetDateNum", cmd_get_date_num},
    {"GetTimer", cmd_get_timer},
    {"PauseTimer", cmd_pause_timer},
    {"ResumeTimer", cmd_resume_timer},
    {"StartTimer", cmd_start_timer},
    {"StopTimer", cmd_stop_timer},
    {"ResetTimer", cmd_reset_timer},
    {"WaitTimer", cmd_wait_timer},
    {"CompareDates", cmd_compare_dates},
    {"GetTimestamp", cmd_get_timestamp},
    {"GetTimeZone", cmd_get_time_zone},
    {"TimestampToDate", cmd_timestamp_to_date},
    {"DateToTimestamp", cmd_date_to_timestamp},
    {"ParseDate", cmd_parse_date},
    {"MakeDate", cmd_make_date},
    {"DateToUTC", cmd_date_to_utc},
    {"UTCToDate", cmd_utc_to_date},
    {"ValidateDate", cmd_validate_date},
    // Errors, values, tables, sorting and debug output.
    {"End", cmd_end},
    {"GetErrorName", cmd_get_error_name},
    {"Sort", cmd_sort},
    {"DebugStr", cmd_debug_print},
    {"DebugVal", cmd_debug_print},
    {"DebugPrint", cmd_debug_print},
    {"DebugPrintNR", cmd_debug_print_nr},
    {"DebugOutput", cmd_debug_output},
    {"DebugPrompt", cmd_debug_prompt},
    {"ExitOnError", cmd_exit_on_error},
    {"GetLastError", cmd_get_last_error},
    {"RaiseOnError", cmd_raise_on_error},
    {"Error", cmd_error},
    {"Assert", cmd_assert},
    {"GetType", cmd_get_type},
    {"IsNil", cmd_is_nil},
    {"IIf", cmd_iif},
    {"InsertItem", cmd_insert_item},
    {"RemoveItem", cmd_remove_item},
    {"ListItems", cmd_list_items},
    {"TableItems", cmd_table_items},
    {"IsTableEmpty", cmd_is_table_empty},
    {"HaveItem", cmd_have_item},
    {"CopyTable", cmd_copy_table},
    {"Unpack", cmd_unpack},
    {"Pairs", cmd_pairs},
    {"IPairs", cmd_ipairs},
    {"NextItem", cmd_next_item},
    {"ForEach", cmd_for_each},
    {"ForEachI", cmd_for_each_i},
    {"Concat", cmd_concat},
    {"GetMetaTable", cmd_get_meta_table},
    {"SetMetaTable", cmd_set_meta_table},
    {"RawEqual", cmd_raw_equal},
    {"RawGet", cmd_raw_get},
    {"RawSet", cmd_raw_set},
    {"GCInfo", cmd_gc_info},
    {"CollectGarbage", cmd_collect_garbage},
    {"GetConstant", cmd_get_constant},
    {"DisableLineHook", cmd_disable_line_hook},
    {"EnableLineHook", cmd_enable_line_hook},
    // Preferences.
    {"LoadPrefs", cmd_load_prefs},
    {"SavePrefs", cmd_save_prefs},
    {"DeletePrefs", cmd_delete_prefs},
    // Catalogs, requesters, information, clipboard, registry, plug-ins, object data.
    {"OpenCatalog", cmd_open_catalog},
    {"CloseCatalog", cmd_close_catalog},
    {"GetCatalogString", cmd_get_catalog_string},
    {"SystemRequest", cmd_system_request},
    {"GetMemoryInfo", cmd_get_memory_info},
    {"StringRequest", cmd_string_request},
    {"FileRequest", cmd_file_request},
    {"PathRequest", cmd_path_request},
    {"FontRequest", cmd_font_request},
    {"ListRequest", cmd_list_request},
    {"ColorRequest", cmd_color_request},
    {"GetVersion", cmd_get_version},
    {"GetCommandLine", cmd_get_command_line},
    {"GetProgramInfo", cmd_get_program_info},
    {"GetFileArgument", cmd_get_file_argument},
    {"GetApplicationInfo", cmd_get_application_info},
    {"SetClipboard", cmd_set_clipboard},
    {"GetClipboard", cmd_get_clipboard},
    {"PeekClipboard", cmd_peek_clipboard},
    {"ClearClipboard", cmd_clear_clipboard},
    {"OpenURL", cmd_open_url},
    {"GetSystemInfo", cmd_get_system_info},
    {"GetSystemLanguage", cmd_get_system_language},
    {"GetSystemCountry", cmd_get_system_country},
    {"GetCountryInfo", cmd_get_country_info},
    {"GetLanguageInfo", cmd_get_language_info},
    {"IsUnicode", cmd_is_unicode},
    {"ReadRegistryKey", cmd_read_registry_key},
    {"WriteRegistryKey", cmd_write_registry_key},
    {"CreateShortcut", cmd_create_shortcut},
    {"GetShortcutPath", cmd_get_shortcut_path},
    {"SetTrayIcon", cmd_set_tray_icon},
    {"GetObjectType", cmd_get_object_type},
    {"GetObjectData", cmd_get_object_data},
    {"SetObjectData", cmd_set_object_data},
    {"ClearObjectData", cmd_clear_object_data},
    {"CopyObjectData", cmd_copy_object_data},
    {"HaveObjectData", cmd_have_object_data},
    {"GetObjects", cmd_get_objects},
    {"HaveObject", cmd_have_object},
    {"GetPlugins", cmd_get_plugins},
    {"DisablePlugin", cmd_disable_plugin},
    {"EnablePlugin", cmd_enable_plugin},
    {"LoadPlugin", cmd_load_plugin},
    {"HavePlugin", cmd_have_plugin},
    {"LegacyControl", cmd_legacy_control},
    {"IncreasePointer", cmd_increase_pointer},
    {"DecreasePointer", cmd_decrease_pointer},
    {nullptr, nullptr},
};

ErrorCode system_library_open(VmState* s)
{
  system_program_free();  // the legacy switches start as a new run expects
  register_commands(s, nullptr, kSystemCommands, 0);
  ErrorCode code = register_library(kSystemCommands, "system");
  if (code) return code;
  register_constants(s, kSystemConstants, 0);
  if (!g_lists_registered) {
    if ((code = register_object_list(system_timer_list())) != ERR_NONE) return code;
    g_lists_registered = true;
  }
  vm_set_error_handler(invoke_error_handler);
  vm_get_last_error_command = cmd_get_last_error;
  return ERR_NONE;
}

void system_free_all(VmState* s)
{
  system_timers_free_all(s);
  system_program_free();
  system_errors_free(s);
  system_requesters_free();
  system_services_free();
  vm_set_error_handler(nullptr);
  vm_get_last_error_command = nullptr;
  if (g_lists_registered) {
    unregister_object_list(system_timer_list());
    g_lists_registered = false;
  }
}
