// The commands of the system library and the state its source files share.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;

// ---- Time, dates and timers (system_time.cpp) ----
int cmd_wait(VmState* s);
int cmd_get_date(VmState* s);
int cmd_get_time(VmState* s);
int cmd_get_weekday(VmState* s);
int cmd_get_date_num(VmState* s);
int cmd_get_timer(VmState* s);
int cmd_pause_timer(VmState* s);
int cmd_resume_timer(VmState* s);
int cmd_start_timer(VmState* s);
int cmd_stop_timer(VmState* s);
int cmd_reset_timer(VmState* s);
int cmd_wait_timer(VmState* s);
int cmd_compare_dates(VmState* s);
int cmd_get_timestamp(VmState* s);
int cmd_get_time_zone(VmState* s);
int cmd_timestamp_to_date(VmState* s);
int cmd_date_to_timestamp(VmState* s);
int cmd_parse_date(VmState* s);
int cmd_make_date(VmState* s);
int cmd_date_to_utc(VmState* s);
int cmd_utc_to_date(VmState* s);
int cmd_validate_date(VmState* s);
ObjectHeader** system_timer_list();
void system_timers_free_all(VmState* s);

// ---- Debug output and input, End, the line-hook switch (system_debug.cpp) ----
int cmd_debug_print(VmState* s);     // DebugPrint, DebugStr, DebugVal
int cmd_debug_print_nr(VmState* s);  // DebugPrintNR
int cmd_end(VmState* s);
int cmd_disable_line_hook(VmState* s);
int cmd_enable_line_hook(VmState* s);
int cmd_debug_output(VmState* s);
int cmd_debug_prompt(VmState* s);

// ---- Errors, values, metatables, the collector (system_errors.cpp) ----
int cmd_get_error_name(VmState* s);
int cmd_exit_on_error(VmState* s);
int cmd_get_last_error(VmState* s);
int cmd_raise_on_error(VmState* s);
int cmd_error(VmState* s);
int cmd_assert(VmState* s);
int cmd_get_type(VmState* s);
int cmd_is_nil(VmState* s);
int cmd_iif(VmState* s);
int cmd_get_meta_table(VmState* s);
int cmd_set_meta_table(VmState* s);
int cmd_raw_equal(VmState* s);
int cmd_raw_get(VmState* s);
int cmd_raw_set(VmState* s);
int cmd_gc_info(VmState* s);
int cmd_collect_garbage(VmState* s);
int cmd_get_constant(VmState* s);
// Releases the RaiseOnError handler.
void system_errors_free(VmState* s);

// ---- Lists, tables and sorting (system_tables.cpp) ----
int cmd_sort(VmState* s);
int cmd_insert_item(VmState* s);
int cmd_remove_item(VmState* s);
int cmd_list_items(VmState* s);
int cmd_table_items(VmState* s);
int cmd_is_table_empty(VmState* s);
int cmd_have_item(VmState* s);
int cmd_copy_table(VmState* s);
int cmd_unpack(VmState* s);
int cmd_pairs(VmState* s);
int cmd_ipairs(VmState* s);
int cmd_next_item(VmState* s);
int cmd_for_each(VmState* s);
int cmd_for_each_i(VmState* s);
int cmd_concat(VmState* s);

// ---- Preferences (prefs.cpp) ----
int cmd_load_prefs(VmState* s);
int cmd_save_prefs(VmState* s);
int cmd_delete_prefs(VmState* s);

// ---- Requesters and clipboard (system_requesters.cpp) ----
int cmd_system_request(VmState* s);
int cmd_string_request(VmState* s);
int cmd_file_request(VmState* s);
int cmd_path_request(VmState* s);
int cmd_font_request(VmState* s);
int cmd_list_request(VmState* s);
int cmd_color_request(VmState* s);
int cmd_set_clipboard(VmState* s);
int cmd_get_clipboard(VmState* s);
int cmd_peek_clipboard(VmState* s);
int cmd_clear_clipboard(VmState* s);
// Forgets the remembered requester folders (library close).
void system_requesters_free();

// ---- System services (system_services.cpp) ----
int cmd_get_memory_info(VmState* s);
int cmd_open_url(VmState* s);
int cmd_get_system_info(VmState* s);
int cmd_get_system_language(VmState* s);
int cmd_get_system_country(VmState* s);
int cmd_get_country_info(VmState* s);
int cmd_get_language_info(VmState* s);
int cmd_is_unicode(VmState* s);
int cmd_read_registry_key(VmState* s);
int cmd_write_registry_key(VmState* s);
int cmd_create_shortcut(VmState* s);
int cmd_get_shortcut_path(VmState* s);
int cmd_set_tray_icon(VmState* s);
int cmd_increase_pointer(VmState* s);
int cmd_decrease_pointer(VmState* s);
// Removes a tray icon that is still shown (library close).
void system_services_free();

// ---- Program information, plug-ins, object data, catalogs (system_program.cpp) ----
int cmd_open_catalog(VmState* s);
int cmd_close_catalog(VmState* s);
int cmd_get_catalog_string(VmState* s);
int cmd_get_version(VmState* s);
int cmd_get_command_line(VmState* s);
int cmd_get_program_info(VmState* s);
int cmd_get_file_argument(VmState* s);
int cmd_get_application_info(VmState* s);
int cmd_get_object_type(VmState* s);
int cmd_get_object_data(VmState* s);
int cmd_set_object_data(VmState* s);
int cmd_clear_object_data(VmState* s);
int cmd_copy_object_data(VmState* s);
int cmd_have_object_data(VmState* s);
int cmd_get_objects(VmState* s);
int cmd_have_object(VmState* s);
int cmd_get_plugins(VmState* s);
int cmd_disable_plugin(VmState* s);
int cmd_enable_plugin(VmState* s);
int cmd_load_plugin(VmState* s);
int cmd_have_plugin(VmState* s);
int cmd_legacy_control(VmState* s);
// Closes the catalog OpenCatalog opened; back to the legacy start values.
void system_program_free();

