// What the system library asks of the operating system: memory, opening a
// URL, folders, the user's language and country, the registry store,
// shortcuts, the tray icon and raw pointers.
#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/catalog/language_tables.h"
#include "core/error/error.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry_store.h"
#include "platform/shortcut.h"
#include "platform/system_info.h"
#include "platform/system_text.h"
#include "stdlib/dos/dos_files.h"
#include "stdlib/system/system_commands.h"
#include "stdlib/system/system_hooks.h"

namespace {

bool g_tray_shown = false;

// The registry argument: '/' and '\' separate levels; the last part names
// the value, the rest is the key path (UTF-8).
struct RegistryKeyArg {
  std::string whole;  // as the messages name it, with backslashes
  std::string path;
  std::string name;
};

ErrorCode registry_key_arg(VmState* s, int index, ErrorCode failure, RegistryKeyArg* out)
{
  out->whole = arg_check_string(s, index, nullptr);
  for (char& c : out->whole)
    if (c == '/') c = '\\';
  std::string system;
  if (text_to_system(out->whole.c_str(), &system)) return dos_error_naming(out->whole.c_str(), failure);
  size_t last = system.rfind('\\');
  out->path = last == std::string::npos ? "" : system.substr(0, last);
  out->name = last == std::string::npos ? system : system.substr(last + 1);
  return ERR_NONE;
}

// The key path up to and including the level that ends at `end`, as the
// script wrote it.
std::string shown_level(const RegistryKeyArg& k, size_t end)
{
  return text_from_system(k.path.substr(0, end));
}

void push_pair(VmState* s, const char* key1, const char* value1, const char* key2, const char* value2)
{
  vm_new_table(s);
  table_set_string(s, key1, value1);
  table_set_string(s, key2, value2);
}

}  // namespace

void system_services_free()
{
  if (g_tray_shown && system_hooks().set_tray_icon) system_hooks().set_tray_icon(nullptr, nullptr);
  g_tray_shown = false;
}

int cmd_get_memory_info(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int kind = arg_check_int(s, 1);
  if (kind != 0 && kind != 1) return ERR_WRONGUSAGE;
  vm_push_number(s, static_cast<double>(available_physical_memory()));
  return 1;
}

int cmd_open_url(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  std::string url;
  ErrorCode code = text_to_system(arg_check_string(s, 1, nullptr), &url);
  if (code) return code;
  if (!process_open_with_desktop(url.c_str())) return dos_error_naming("xdg-open", ERR_EXECUTE);
  return 0;
}

int cmd_get_system_info(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  if (!arg_is_absent(s, 1)) {
    vm_push_string(s, special_folder_by_number(arg_check_int(s, 1)).c_str());
    return 1;
  }
  struct Field {
    const char* name;
    int kind;
  } fields[] = {{"windows", FOLDER_WINDOWS},     {"programfiles", FOLDER_PROGRAMFILES},
                {"appdata", FOLDER_APPDATA},     {"commonappdata", FOLDER_COMMONAPPDATA},
                {"mydocuments", FOLDER_DOCUMENTS}, {"userhome", FOLDER_USERHOME},
                {"username", FOLDER_USERNAME},   {"tempfiles", FOLDER_TEMP}};
  vm_new_table(s);
  for (const Field& f : fields) table_set_string(s, f.name, special_folder(f.kind).c_str());
  table_set_string(s, "preferences", prefs_dir_path().c_str());
  return 1;
}

int cmd_get_system_language(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, user_language_id());
  return 1;
}

int cmd_get_system_country(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, user_country_id());
  return 1;
}

int cmd_get_language_info(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char *code = "??", *name = "unknown";
  language_info(arg_check_int(s, 1), &code, &name);
  push_pair(s, "code", code, "name", name);
  return 1;
}

int cmd_get_country_info(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char *alpha2 = "??", *alpha3 = "???";
  country_info(arg_check_int(s, 1), &alpha2, &alpha3);
  push_pair(s, "alpha2", alpha2, "alpha3", alpha3);
  return 1;
}

int cmd_is_unicode(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, text_mode() == TEXTMODE_UTF8);
  return 1;
}

int cmd_read_registry_key(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int root = arg_check_int(s, 1);
  RegistryKeyArg k;
  ErrorCode code = registry_key_arg(s, 2, ERR_REGISTRYREAD, &k);
  if (code) return code;
  if (!registry_open_key(root, k.path)) return dos_error_naming(shown_level(k, k.path.size()).c_str(), ERR_REGISTRYREAD);
  RegistryValue v;
  // Values are read into a buffer of 65536 bytes: a longer one fails.
  if (!registry_read_value(root, k.path, k.name, &v) || v.bytes.size() > 65536)
    return dos_error_naming(k.whole.c_str(), ERR_REGISTRYREAD);
  if (v.type == REGVAL_NUMBER) {
    vm_push_number(s, static_cast<int32_t>(v.number));
  } else if (v.type == REGVAL_STRING) {
    std::string text = text_from_system(v.bytes);
    vm_push_lstring(s, text.data(), text.size());
  } else {
    vm_push_lstring(s, v.bytes.data(), v.bytes.size());
  }
  return 1;
}

int cmd_write_registry_key(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  int root = arg_check_int(s, 1);
  RegistryKeyArg k;
  ErrorCode code = registry_key_arg(s, 2, ERR_REGISTRYWRITE, &k);
  if (code) return code;
  RegistryValue v;
  if (vm_type(s, 3) == VM_TSTRING) {
    size_t length = vm_strlen(s, 3);
    const char* bytes = vm_to_string(s, 3);
    if (std::strlen(bytes) == length) {
      if (text_to_system(bytes, &v.bytes)) return dos_error_naming(k.whole.c_str(), ERR_REGISTRYWRITE);
      v.type = REGVAL_STRING;
    } else {
      v.bytes.assign(bytes, length);  // with zero bytes inside: kept byte for byte
      v.type = REGVAL_BINARY;
    }
  } else {
    v.type = REGVAL_NUMBER;
    v.number = number_to_u32(vm_to_number(s, 3));
  }
  // Every level must have a name; the first one without fails.
  for (size_t begin = 0; !k.path.empty();) {
    size_t end = k.path.find('\\', begin);
    if (end == std::string::npos) end = k.path.size();
    if (end == begin) return dos_error_naming(shown_level(k, end).c_str(), ERR_REGISTRYWRITE);
    if (end == k.path.size()) break;
    begin = end + 1;
  }
  if (k.name.empty()) return dos_error_naming(k.whole.c_str(), ERR_REGISTRYWRITE);
  if (!registry_create_key(root, k.path)) return dos_error_naming(shown_level(k, k.path.size()).c_str(), ERR_REGISTRYWRITE);
  if (!registry_write_value(root, k.path, k.name, v)) return dos_error_naming(k.whole.c_str(), ERR_REGISTRYWRITE);
  return 0;
}

int cmd_create_shortcut(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  std::string target = arg_check_string(s, 1, nullptr);
  std::string link = arg_check_string(s, 2, nullptr);
  std::string description = arg_check_string(s, 3, nullptr);
  return shortcut_create(target.c_str(), link.c_str(), description.c_str());
}

int cmd_get_shortcut_path(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  std::string target, description;
  ErrorCode code = shortcut_resolve(arg_check_string(s, 1, nullptr), &target, &description);
  if (code) return code;
  vm_push_string(s, target.c_str());
  vm_push_string(s, description.c_str());
  return 2;
}

int cmd_set_tray_icon(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  SystemHooks& h = system_hooks();
  if (h.display_adapter_active && h.display_adapter_active()) return ERR_DISPLAYADAPTERSUPPORT;
  bool remove = vm_type(s, 1) == VM_TNUMBER && vm_to_number(s, 1) == -1;
  ObjectRef brush{0, nullptr};
  if (!remove) arg_check_object_ref(&brush, s, 1);
  size_t tip_length = 0;
  std::string tooltip = arg_opt_string(s, 2, "", &tip_length);
  if (tip_length >= 128) return ERR_WRONGUSAGE;
  if (remove) {
    if (!g_tray_shown) return ERR_WRONGUSAGE;
    ErrorCode code = h.set_tray_icon ? h.set_tray_icon(nullptr, nullptr) : ERR_NONE;
    if (!code) g_tray_shown = false;
    return code;
  }
  if (!h.brush_pixels) return object_not_found(brush, ERR_FINDBRUSH);
  ArgbImage image{};
  ErrorCode code = h.brush_pixels(s, brush, &image);
  if (code) return code;
  code = h.set_tray_icon ? h.set_tray_icon(&image, tooltip.c_str()) : ERR_UNIMPLCMD;
  mem_free(image.pixels);
  if (!code) g_tray_shown = true;
  return code;
}

namespace {
int move_pointer(VmState* s, int direction)
{
  arg_check_count(s, 2, 2, 0, 0);
  auto* p = static_cast<uint8_t*>(arg_check_userdata(s, 1));
  uint32_t n = number_to_u32(arg_check_number(s, 2));
  // Address arithmetic on integers: the pointer may well leave any object.
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  at = direction > 0 ? at + n : at - n;
  vm_push_light_userdata(s, reinterpret_cast<void*>(at));
  return 1;
}
}  // namespace

int cmd_increase_pointer(VmState* s) { return move_pointer(s, 1); }
int cmd_decrease_pointer(VmState* s) { return move_pointer(s, -1); }
