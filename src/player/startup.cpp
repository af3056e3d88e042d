#include "player/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/applet/declared_objects.h"
#include "core/applet/link_marker.h"
#include "core/applet/temp_files.h"
#include "core/auxlib/auxlib.h"
#include "core/catalog/catalog.h"
#include "core/debug/debug.h"
#include "core/error/error.h"
#include "core/events/event_queue.h"
#include "core/events/line_hook.h"
#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"
#include "player/first_commands.h"
#include "player/library_table.h"
#include "player/main_loop.h"
#include "player/options.h"
#include "base/crc32.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/vm/vm.h"
#include "display/app_icons.h"
#include "display/display_startup.h"
#include "display/requester_dispatch.h"
#include "player/display_client_seed.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/headless/headless.h"
#include "platform/loop.h"
#include "platform/temp.h"
#include "platform/thread.h"
#include "plugins/plugin_host.h"
#include "plugins/plugin_list.h"

namespace {

MessageCatalog* g_catalog = nullptr;

const char* catalog_text(int id, const char* builtin)
{
  return g_catalog ? catalog_get_string(g_catalog, id, builtin) : nullptr;
}

ErrorReportOptions report_options(RunOptions* o)
{
  ErrorReportOptions r{};
  r.debug_device = o->debug_device_set ? o->debug_device : nullptr;
  r.error_text = o->error_text;
  r.error_text_size = static_cast<int>(sizeof o->error_text);
  return r;
}

// The applet's window icons (@APPICON), by slot.
const char* icon_file(int slot) { return applet_source().icon_names[slot].c_str(); }
int icon_default(int slot) { return applet_source().icon_marked[slot]; }

// The file requester asks for the applet to run; without a window system
// there is none, and the usage goes to standard error instead. Either way
// no choice ends the run as a cancel does.
ErrorCode ask_for_applet(RunOptions* o)
{
  const char* title = message_text(MSG_SELECT_APPLET) ? message_text(MSG_SELECT_APPLET)
                                                      : "Select Pantomime applet to run";
  if (platform_headless()) {
    char text[256];
    std::snprintf(text, sizeof text, "%s\nUsage: pantomime [options] applet.pma [arguments]", title);
    console_write_stderr_line(text);
    return ERR_USERABORT;
  }
  std::string folder;
  std::vector<std::string> names;
  if (ErrorCode code = req_file(nullptr, title, "pma", 0, "", "", 0, &folder, &names)) return code;
  if (names.empty()) return ERR_USERABORT;
  std::string path = folder.empty() ? names[0] : folder + (folder.back() == '/' ? "" : "/") + names[0];
  text_copy_bounded(o->script_path, sizeof o->script_path, path.c_str());
  text_copy_bounded(o->script_argument, sizeof o->script_argument, path.c_str());
  return ERR_NONE;
}

}  // namespace

const char* startup_banner_line()
{
  return "PantomimePlayer 7.1 [Linux] [64-bit] - a player for multimedia applets";
}

ErrorCode parse_arguments(VmState* vm, RunOptions* o, AppletRecord* a, int count, char** vector)
{
  crc32_table_init();
  if (ErrorCode started = platform_init()) return started;
  platform_hooks_install();
  requester_dispatch_install();
  executable_path(o->program_path, sizeof o->program_path, 0);
  display_request_reset(a);
  legacy_screen_reset(&applet_source().legacy_screen);
  g_catalog = cat_open("Pantomime.catalog", 0);
  set_message_catalog_hook(catalog_text);
  set_report_options_hook(report_options);
  link_marker_read();

  OptionSlots slots{};
  char* line = nullptr;
  char* ini = nullptr;
  ErrorCode code = parse_command_line(count, vector, o, &slots, &line);
  if (code == ERR_CONFIG) {
    code = ERR_NONE;
    if (!link_state().linked) code = ask_for_applet(o);
  }
  if (!code && link_state().linked) {
    std::snprintf(o->script_path, sizeof o->script_path, "%s", o->program_path);
  }
  if (!code) code = read_ini_file(o, &slots, &ini);
  if (!code) code = apply_options(vm, &slots, o, a);
  mem_free(line);
  mem_free(ini);
  if (code) return code;

  if (link_state().linked || !kept_options().debug_device_set) o->quiet = 1;
  runtime_set_attr(vm, RTTAG_QUIET, o->quiet);
  console_set_quiet(o->quiet);
  debug_set_call_trace(o->debug_output, o->no_debug);
  if (!o->quiet) {
    console_printf("%s\n", startup_banner_line());
    console_printf("Runs precompiled applets of its own script machine with their linked data\n");
    console_printf(" \n");
  }
  // The queue exists before any library: their open functions and plug-ins
  // may post at once. Shutdown frees it with the event library.
  event_queue_init();
  // What displays ask of the layer system is there before any library opens.
  display_client_seed_install();
  plugin_host_install();
  if ((code = open_script_libraries(vm, o, a))) return code;
  rotation_matrices_init();
  runtime_set_attr(vm, 2, o->no_sound);
  runtime_set_attr(vm, 3, 30);
  return ERR_NONE;
}

ErrorCode open_script_libraries(VmState* vm, RunOptions* o, AppletRecord* a)
{
  runtime_publish_records(vm, o, a);
  for (int i = 0; kLibraryTable[i].name; i++) {
    vm_push_value(vm, VM_GLOBALS_INDEX);
    ErrorCode code = library_open_function(i)(vm);
    vm_set_top(vm, 0);
    if (code) return code;
  }
  return ERR_NONE;
}

int shutdown(ErrorCode code, VmState* vm, RunOptions* o, AppletRecord* a)
{
  run_state().shutting_down = true;
  for (auto& icon : applet_source().icon_names) icon.clear();
  runtime_set_attr(vm, RTTAG_PRELOADING, 0);
  runtime_set_attr(vm, RTTAG_QUIET, o->quiet);
  for (int i = 0; i < kLibraryShutdownCount; i++)
    if (kLibraryShutdown[i]) kLibraryShutdown[i](vm);
  user_arguments_free(o);
  kept_options().skip_plugins.clear();
  kept_options().require_plugins.clear();
  kept_options().require_tags.clear();
  kept_options().set_constants.clear();
  report_error(vm, o, code);
  // A library's _FreeLibrary may still remove what it registered.
  plugin_libraries_free(vm);
  plugin_registrations_free(vm);
  applet_record_free_contents(a);
  vm_close(vm);
  plugins_free_all();  // ClosePlugin last
  if (!link_state().temp_plugin_folder.empty()) temp_tree_remove(link_state().temp_plugin_folder.c_str());
  cat_close(g_catalog);
  g_catalog = nullptr;
  set_message_catalog_hook(nullptr);
  temp_files_delete_all();
  line_hook_shutdown();  // the Ctrl+C watcher wakes the loop's events
  debug_output_close();
  platform_shutdown();  // SDL quits last
  return 0;
}

int portable_main(int count, char** vector)
{
  startup_state_reset();
  auto* o = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
  auto* a = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
  if (!o || !a) {
    mem_free(o);
    mem_free(a);
    std::fputs("Not enough memory.\n", stdout);
    return 1;
  }
  a->version_major = 7;
  a->version_minor = 1;
  VmState* vm = vm_open();
  if (!vm) {
    std::fputs("Not enough memory.\n", stdout);
    mem_free(o);
    mem_free(a);
    return 1;
  }
  runtime_tags_reset();
  runtime_install_error_hooks();
  ErrorCode code = parse_arguments(vm, o, a, count, vector);
  if (!code && link_state().linked)
    code = unpack_linked_plugins(o->program_path, o, a, link_state().linked_offset);
  if (!code) code = read_applet_header(o, a);
  // Plug-in libraries and saver formats register after the built-in ones.
  if (!code) code = load_and_activate_plugins(vm, o->program_path);
  if (!code) code = open_applet(vm, o, a);
  if (!code) code = load_applet_code(vm, o, a);
  if (!code) line_hook_install(vm);  // line events only, count 0; Ctrl+C becomes a quit request
  if (!code) code = app_icons_load(icon_file, icon_default, !o->quiet);
  if (!code) code = preload_declared_objects(vm, o, a);
  // The declared displays open; the objects that waited for them get their bitmaps.
  if (!code) code = displays_open_at_startup(vm, o->quiet);
  if (!code) {
    runtime_set_attr(vm, RTTAG_POSITIONS_VALID, 1);
    // The main function that load_applet_code left on the stack runs last:
    // preloading left the stack as it found it.
    code = run_main_loop(vm);
  }
  int exit_code = 0;
  if (code == ERR_USERABORT) {
    exit_code = end_value();
    code = ERR_NONE;
  } else if (code) {
    exit_code = 1;  // an error report is a failure
  }
  shutdown(code, vm, o, a);
  mem_free(o);
  mem_free(a);
  return exit_code;
}
