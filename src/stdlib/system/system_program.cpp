// Program and applet information, plug-ins, object data, the script's
// message catalog and the legacy switches.
#include <cstring>
#include <string>
#include <vector>

#include "core/applet/applet_state.h"
#include "core/args/command_args.h"
#include "core/catalog/catalog.h"
#include "core/error/error.h"
#include "core/objects/object_data.h"
#include "core/runtime/run_records.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "stdlib/dos/dos_files.h"
#include "stdlib/system/system_commands.h"
#include "stdlib/system/system_hooks.h"
#include "stdlib/system/system_library.h"

namespace {

MessageCatalog* g_catalog = nullptr;
int g_line_based_shapes = 0;
int g_single_music = 1;

constexpr int kLayerType = OBJ_LAYER;

// ---- Texts ----

// A text of a plug-in in the current TextMode: valid UTF-8 becomes Latin-1
// in Latin-1 mode, invalid UTF-8 is taken as Latin-1 in UTF-8 mode.
void push_plugin_text(VmState* s, const char* text)
{
  if (!text) text = "";
  bool valid = utf8_validate(text, std::strlen(text), nullptr);
  char* converted = nullptr;
  if (text_mode() == TEXTMODE_LATIN1 && valid) converted = utf8_to_latin1_dup(text);
  else if (text_mode() == TEXTMODE_UTF8 && !valid) converted = latin1_to_utf8_dup(text);
  vm_push_string(s, converted ? converted : text);
  mem_free(converted);
}

// A text of the command line (UTF-8) in the current TextMode.
ErrorCode push_command_line_text(VmState* s, const char* text)
{
  if (!text) text = "";
  if (text_mode() == TEXTMODE_UTF8) {
    vm_push_string(s, text);
    return ERR_NONE;
  }
  char* latin1 = utf8_to_latin1_dup(text);
  if (!latin1) return ERR_MEM;
  vm_push_string(s, latin1);
  mem_free(latin1);
  return ERR_NONE;
}

// ---- Plug-ins ----

int plugin_count() { return system_hooks().plugin_count ? system_hooks().plugin_count() : 0; }
PluginView* plugin_at(int i) { return system_hooks().plugin_at(i); }

// The file name a plug-in argument stands for: ".pmp" appended unless there.
std::string plugin_file_name(const char* name)
{
  std::string n = name;
  if (n.size() < 4 || text_compare_nocase(n.c_str() + n.size() - 4, ".pmp") != 0) n += ".pmp";
  return n;
}

PluginView* plugin_by_file(const std::string& file)
{
  for (int i = 0; i < plugin_count(); i++) {
    PluginView* p = plugin_at(i);
    if (p && text_compare_nocase(p->file_name, file.c_str()) == 0) return p;
  }
  return nullptr;
}

void push_plugin_table(VmState* s, const PluginView& p)
{
  const PluginInfoView& i = *p.info;
  vm_new_table(s);
  table_set_int(s, "version", i.version);
  table_set_int(s, "revision", i.revision);
  table_set_uint(s, "capabilities", i.capabilities);
  const struct {
    const char* key;
    const char* text;
  } texts[] = {{"name", i.name},         {"author", i.author}, {"description", i.description},
               {"copyright", i.copyright}, {"url", i.url},       {"date", i.date},
               {"settings", i.settings}, {"helpfile", i.helpfile}};
  for (const auto& t : texts) {
    vm_push_string(s, t.key);
    push_plugin_text(s, t.text);
    vm_set_table(s, -3);
  }
  table_set_string(s, "modulename", i.module_name ? i.module_name : "");
  table_set_int(s, "disabled", static_cast<int>(*i.disabled));
  table_set_string(s, "path", p.path ? p.path : "");
  vm_push_string(s, "filetypes");
  vm_create_table(s, i.filetype_count, 0);
  for (int k = 0; k < i.filetype_count; k++) {
    const PluginFileTypeView& f = i.filetypes[k];
    vm_new_table(s);
    table_set_int(s, "type", f.type);
    vm_push_string(s, "name");
    push_plugin_text(s, f.name);
    vm_set_table(s, -3);
    vm_push_string(s, "extensions");
    push_plugin_text(s, f.extensions);
    vm_set_table(s, -3);
    vm_push_string(s, "mimetype");
    push_plugin_text(s, f.mime_type);
    vm_set_table(s, -3);
    table_set_uint(s, "formatid", f.format_id);
    table_set_uint(s, "flags", f.flags);
    vm_raw_set_index(s, -2, k);
  }
  vm_set_table(s, -3);
}

// Pushes the list of GetPlugins.
void push_plugin_list(VmState* s)
{
  vm_new_table(s);
  int n = 0;
  for (int i = 0; i < plugin_count(); i++) {
    PluginView* p = plugin_at(i);
    if (!p || !p->info) continue;
    push_plugin_table(s, *p);
    vm_raw_set_index(s, -2, n++);
  }
}

int set_plugin_disabled(VmState* s, int disabled)
{
  arg_check_count(s, 1, 1, 0, 0);
  std::string name = arg_check_string(s, 1, nullptr);
  if (name.size() >= 4 && text_compare_nocase(name.c_str() + name.size() - 4, ".pmp") == 0)
    name.resize(name.size() - 4);
  for (int i = 0; i < plugin_count(); i++) {
    PluginView* p = plugin_at(i);
    if (p && p->info && p->info->name && text_compare_nocase(p->info->name, name.c_str()) == 0) {
      *p->info->disabled = static_cast<uint32_t>(disabled);
      return 0;
    }
  }
  return dos_error_naming(arg_check_string(s, 1, nullptr), ERR_FINDPLUGIN);
}

// ---- Object data ----

// The object-data list of the object named by (type, id) at index and index + 1.
ErrorCode object_data_list(VmState* s, int index, ObjectDataEntry*** out)
{
  int type = arg_check_int(s, index);
  if (type == kLayerType) {
    if (!system_hooks().layer_data_list) return ERR_NOLAYERS;
    return system_hooks().layer_data_list(s, index + 1, out);
  }
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index + 1);
  ObjectHeader* h = obj_find(type, ref);
  if (!h) return ERR_FINDARRAY;  // also for numbers: the kind is not known here
  *out = &h->data;
  return ERR_NONE;
}

// A key argument that must not be empty.
ErrorCode key_arg(VmState* s, int index, const char** key)
{
  *key = arg_check_string(s, index, nullptr);
  return **key ? ERR_NONE : ERR_WRONGUSAGE;
}

}  // namespace

int legacy_line_based_shapes() { return g_line_based_shapes; }
int legacy_single_music() { return g_single_music; }

void system_program_free()
{
  if (g_catalog) cat_close(g_catalog);
  g_catalog = nullptr;
  g_line_based_shapes = 0;
  g_single_music = 1;
}

// ---- Catalogs and switches ----

int cmd_open_catalog(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  int version = arg_opt_int(s, 2, 0);
  if (g_catalog) cat_close(g_catalog);
  g_catalog = cat_open(name, version);
  return 0;
}

int cmd_close_catalog(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  if (g_catalog) cat_close(g_catalog);
  g_catalog = nullptr;
  return 0;
}

int cmd_get_catalog_string(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int index = arg_check_int(s, 1);
  const char* def = arg_check_string(s, 2, nullptr);
  vm_push_string(s, cat_get_string(g_catalog, index, def));
  return 1;
}

int cmd_legacy_control(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const char* option = arg_check_string(s, 1, nullptr);
  int value = arg_check_int(s, 2);
  if (text_compare_nocase(option, "linebasedshapes") == 0) g_line_based_shapes = value;
  else if (text_compare_nocase(option, "singlemusic") == 0) g_single_music = value;
  else return dos_error_naming(option, ERR_UNKNOWNTAG);
  return 0;
}

// ---- Program information ----

int cmd_get_version(VmState* s)
{
  vm_new_table(s);
  table_set_string(s, "application", "PantomimePlayer");
  table_set_string(s, "version", "7.1");
  table_set_string(s, "version_date", "10.02.18");
  table_set_string(s, "kernel", "7.1");
  table_set_string(s, "kernel_date", "10.02.18");
  table_set_int(s, "beta", 0);
  table_set_string(s, "platform", "Linux");
  table_set_int(s, "bigendian", 0);
#if defined(__aarch64__)
  table_set_string(s, "cpu", "arm64");
#else
  table_set_string(s, "cpu", "x64");
#endif
  vm_push_string(s, "plugins");
  push_plugin_list(s);
  vm_set_table(s, -3);
  return 1;
}

int cmd_get_command_line(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  RunOptions* o = get_clargs_record(s);
  vm_new_table(s);
  int n = 0;
  for (UserArgument* u = o ? o->user_arguments : nullptr; u; u = u->next) {
    vm_new_table(s);
    vm_push_string(s, "arg");
    ErrorCode code = push_command_line_text(s, u->name);
    if (code) return code;
    vm_set_table(s, -3);
    vm_push_string(s, "param");
    if ((code = push_command_line_text(s, u->value)) != ERR_NONE) return code;
    vm_set_table(s, -3);
    vm_raw_set_index(s, -2, n++);
  }
  vm_push_number(s, n);
  vm_push_number(s, 0);
  return 3;
}

int cmd_get_program_info(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  RunOptions* o = get_clargs_record(s);
  const char* program = o ? o->program_path : "";
  if (link_state().linked) {
    vm_push_number(s, 2);  // PRGTYPE_PROGRAM
    vm_push_string(s, program);
    return 2;
  }
  vm_push_number(s, o && o->applet_magic_seen ? 1 : 0);  // PRGTYPE_APPLET or PRGTYPE_SCRIPT
  vm_push_string(s, o ? o->script_path : "");
  vm_push_string(s, program);
  return 3;
}

int cmd_get_file_argument(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  RunOptions* o = get_clargs_record(s);
  vm_push_string(s, o ? o->script_argument : "");
  return 1;
}

int cmd_get_application_info(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  AppletRecord* a = get_applet_record(s);
  vm_new_table(s);
  table_set_string(s, "title", a ? a->title : "");
  table_set_string(s, "version", a ? a->version : "");
  table_set_string(s, "copyright", a ? a->copyright : "");
  table_set_string(s, "author", a ? a->author : "");
  table_set_string(s, "description", a ? a->description : "");
  table_set_string(s, "identifier", a ? a->identifier : "");
  return 1;
}

// ---- Plug-ins ----

int cmd_get_plugins(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  push_plugin_list(s);
  return 1;
}

int cmd_disable_plugin(VmState* s) { return set_plugin_disabled(s, 1); }
int cmd_enable_plugin(VmState* s) { return set_plugin_disabled(s, 0); }

int cmd_have_plugin(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  std::string file = plugin_file_name(arg_check_string(s, 1, nullptr));
  int version = arg_opt_int(s, 2, 0);
  int revision = arg_opt_int(s, 3, 0);
  PluginView* p = plugin_by_file(file);
  int have = p ? 1 : 0;
  if (p && p->info &&
      (p->info->version < version || (p->info->version == version && p->info->revision < revision)))
    have = 0;
  vm_push_number(s, have);
  vm_push_number(s, p && p->info ? 1 : 0);
  return 2;
}

int cmd_load_plugin(VmState* s)
{
  arg_check_count(s, 1, 2, 6, 0);
  std::string file = plugin_file_name(arg_check_string(s, 1, nullptr));
  int version = 0, revision = 0, skip = 0;
  std::vector<PluginUserTag> tags;
  std::vector<std::string> texts;  // the tags' strings, kept while the call runs
  if (!arg_is_absent(s, 2)) {
    arg_check_table(s, 2);
    opt_get_int(s, 2, "version", &version, nullptr);
    opt_get_int(s, 2, "revision", &revision, nullptr);
    opt_get_int(s, 2, "skiprequire", &skip, nullptr);
    vm_push_nil(s);
    while (vm_next(s, 2)) {
      int key_type = vm_type(s, -2), value_type = vm_type(s, -1);
      if (key_type != VM_TSTRING || (value_type != VM_TSTRING && value_type != VM_TNUMBER)) return ERR_WRONGUSAGE;
      const char* key = vm_to_string(s, -2);
      bool own = text_compare_nocase(key, "version") == 0 || text_compare_nocase(key, "revision") == 0 ||
                 text_compare_nocase(key, "skiprequire") == 0;
      if (!own) {
        texts.push_back(key);
        texts.push_back(value_type == VM_TSTRING ? vm_to_string(s, -1) : "");
        tags.push_back(PluginUserTag{nullptr, value_type == VM_TSTRING ? "" : nullptr,
                                     value_type == VM_TNUMBER ? vm_to_number(s, -1) : 0});
      }
      vm_set_top(s, -2);
    }
    for (size_t i = 0; i < tags.size(); i++) {
      tags[i].name = texts[2 * i].c_str();
      if (tags[i].text) tags[i].text = texts[2 * i + 1].c_str();
    }
  }
  const char* file_part = path_file_part(file.c_str());
  SystemHooks& h = system_hooks();
  if (!h.plugin_load) return dos_error_naming(file.c_str(), ERR_LOADPLUGIN);
  PluginView* p = nullptr;
  ErrorCode code = h.plugin_load(s, file.c_str(), &p);
  if (code == ERR_USERABORT) {
    if (skip || (p && p->required)) return dos_error_naming(file_part, ERR_PLUGINDOUBLET);
  } else if (code) {
    return code;
  } else if (h.plugin_activate && (code = h.plugin_activate(s, p)) != ERR_NONE) {
    return code;
  }
  if (!h.plugin_require) return ERR_NONE;
  return h.plugin_require(s, file_part, version, revision, skip, tags.data(), static_cast<int>(tags.size()));
}

// ---- Objects and their data ----

int cmd_set_object_data(VmState* s)
{
  arg_check_count(s, 4, 4, 0, 0);
  ObjectDataEntry** list;
  const char* key;
  ErrorCode code = object_data_list(s, 1, &list);
  if (!code) code = key_arg(s, 3, &key);
  if (code) return code;
  return objdata_set(s, key, 4, list);
}

int cmd_get_object_data(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  ObjectDataEntry** list;
  ErrorCode code = object_data_list(s, 1, &list);
  if (code) return code;
  const char* key = arg_check_string(s, 3, nullptr);
  ObjectDataEntry* e = objdata_find(*list, key);
  if (!e) return dos_error_naming(key, ERR_FINDOBJECTDATA);
  objdata_push(s, e);
  return 1;
}

int cmd_have_object_data(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  ObjectDataEntry** list;
  const char* key;
  ErrorCode code = object_data_list(s, 1, &list);
  if (!code) code = key_arg(s, 3, &key);
  if (code) return code;
  vm_push_number(s, objdata_find(*list, key) != nullptr);
  return 1;
}

int cmd_clear_object_data(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  ObjectDataEntry** list;
  ErrorCode code = object_data_list(s, 1, &list);
  if (code) return code;
  if (arg_is_absent(s, 3)) {
    objdata_free_all(s, list);
    return 0;
  }
  const char* key;
  if ((code = key_arg(s, 3, &key)) != ERR_NONE) return code;
  return objdata_remove(s, list, key) ? ERR_NONE : dos_error_naming(key, ERR_FINDOBJECTDATA);
}

int cmd_copy_object_data(VmState* s)
{
  arg_check_count(s, 4, 5, 0, 0);
  ObjectDataEntry **from, **to;
  ErrorCode code = object_data_list(s, 1, &from);
  if (!code) code = object_data_list(s, 3, &to);
  if (code) return code;
  bool overwrite = arg_opt_int(s, 5, 1) != 0;
  for (ObjectDataEntry* e = *from; e; e = e->next) {
    if (!overwrite && objdata_find(*to, e->name)) continue;
    objdata_push(s, e);
    code = objdata_set(s, e->name, vm_get_top(s), to);
    vm_set_top(s, -2);
    if (code) return code;
  }
  return 0;
}

int cmd_get_object_type(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int type = vm_type(s, 1) == VM_TLIGHTUSERDATA ? obj_type_of_handle(vm_to_userdata(s, 1)) : -1;
  vm_push_number(s, type);
  return 1;
}

int cmd_get_objects(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int type = arg_check_int(s, 1);
  vm_new_table(s);
  int count = obj_push_ids_of_type(s, type);
  vm_push_number(s, count);
  return 2;
}

int cmd_have_object(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int type = arg_check_int(s, 1);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  vm_push_number(s, obj_find(type, ref) != nullptr);
  return 1;
}
