// The dos library's paths, directory listings and objects, attributes and
// times, renaming and pattern matching.
#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/files/vfs.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "base/text_util.h"
#include "platform/fs_tree.h"
#include "stdlib/date_text.h"
#include "stdlib/dos/dos_commands.h"
#include "stdlib/dos/dos_files.h"
#include "stdlib/sort.h"
#include "base/wildcard.h"

namespace {

struct DosDirectory {
  ObjectHeader header;  // OBJ_DIRECTORY
  DirHandle* dir;
  int32_t ended;
};

ObjectHeader* g_directories = nullptr;
constexpr const char* kDirType = "DIR*";

ErrorCode named(const char* name, ErrorCode code) { return dos_error_naming(name, code); }

// Closes a DirHandle on every way out.
struct OpenedDir {
  DirHandle* h;
  explicit OpenedDir(DirHandle* handle) : h(handle) {}
  ~OpenedDir()
  {
    if (h) vfs_closedir(h);
  }
  OpenedDir(const OpenedDir&) = delete;
  OpenedDir& operator=(const OpenedDir&) = delete;
};

// Opens a directory for listing: ERR_LOCK2 when it cannot be opened, the
// check's code when it is no directory.
ErrorCode open_listing(const char* path, const char* loaders, DirHandle** out)
{
  set_error_arg_string(path);
  DirHandle* h = vfs_opendir(path, VFS_DIR_SHARED | VFS_DIR_ADAPTERS, loaders);
  if (!h) return ERR_LOCK2;
  ErrorCode code = vfs_dir_check(h);
  if (code) {
    vfs_closedir(h);
    return code;
  }
  *out = h;
  return ERR_NONE;
}

ErrorCode find_directory(ObjectRef ref, DosDirectory** out)
{
  *out = reinterpret_cast<DosDirectory*>(object_list_find(g_directories, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDDIR);
}

}  // namespace

ErrorCode dos_directory_adapter(ObjectRef ref, const char** adapter)
{
  *adapter = nullptr;
  DosDirectory* d = nullptr;
  if (ErrorCode code = find_directory(ref, &d)) return code;
  *adapter = vfs_dir_adapter_name(d->dir);
  return ERR_NONE;
}

namespace {

// The directory object named by argument index.
ErrorCode directory_arg(VmState* s, int index, DosDirectory** out)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return find_directory(ref, out);
}

void free_directory(VmState* s, DosDirectory* d)
{
  object_list_unlink(&g_directories, &d->header);
  if (d->dir) vfs_closedir(d->dir);
  objdata_free_all(s, &d->header.data);
  mem_free(d);
}

// Pushes the attribute table of an entry, with "name" when given.
void push_entry(VmState* s, const char* name, const FileInfo& info)
{
  vm_new_table(s);
  if (name) table_set_string(s, "name", name);
  dos_set_attribute_fields(s, info);
}

// The next entry of a listing: pushes name and attribute table; 0 at the end.
int next_entry(VmState* s, DirHandle* h, bool with_name_field)
{
  const char* name = nullptr;
  int is_dir = 0;
  FileInfo info{};
  if (!vfs_dir_next(h, &name, &is_dir, &info)) return 0;
  info.is_directory = is_dir ? 1 : 0;
  std::string copy = name ? name : "";
  if (!with_name_field) vm_push_string(s, copy.c_str());
  push_entry(s, with_name_field ? copy.c_str() : nullptr, info);
  return with_name_field ? 1 : 2;
}

int directory_items_next(VmState* s)
{
  auto* slot = static_cast<DirHandle**>(vm_to_userdata(s, vm_upvalue_index(1)));
  if (!slot || !*slot) return 0;
  int n = next_entry(s, *slot, false);
  if (!n) {
    vfs_closedir(*slot);
    *slot = nullptr;
  }
  return n;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

ObjectHeader** dos_directory_list() { return &g_directories; }

void dos_directories_free_all(VmState* s)
{
  while (g_directories) free_directory(s, reinterpret_cast<DosDirectory*>(g_directories));
}

int dos_dir_userdata_gc(VmState* s)
{
  auto* slot = static_cast<DirHandle**>(vm_to_userdata(s, 1));
  if (slot && *slot) {
    vfs_closedir(*slot);
    *slot = nullptr;
  }
  return 0;
}

std::string dos_join(const std::string& a, const std::string& b)
{
  if (a.empty()) return b;
  if (is_separator(a.back())) return a + b;
  return a + "/" + b;
}

void dos_set_attribute_fields(VmState* s, const FileInfo& info)
{
  table_set_int(s, "type", info.is_directory ? 1 : 0);
  if (!info.is_directory) table_set_double(s, "size", static_cast<double>(info.size));
  table_set_double(s, "flags", info.flags);
  char write[DATE_TEXT_SIZE], access[DATE_TEXT_SIZE], creation[DATE_TEXT_SIZE];
  date_format_fields(info, write, access, creation);
  table_set_string(s, "time", write);
  table_set_string(s, "lastaccesstime", access);
  table_set_string(s, "creationtime", creation);
}

ErrorCode make_directory_path(const char* path)
{
  if (!path || !*path) return ERR_WRONGUSAGE;
  set_error_arg_string(path);
  std::string p = path;
  for (size_t i = 1; i <= p.size(); i++) {
    if (i < p.size() && !is_separator(p[i])) continue;
    std::string prefix = p.substr(0, i);
    PathInfo info;
    if (vfs_examine_path(prefix.c_str(), &info, 0)) {
      if (info.kind != 1) return named(path, ERR_CREATEDIR);
      continue;
    }
    if (make_directory(prefix.c_str()) != ERR_NONE) return named(path, ERR_CREATEDIR);
  }
  return ERR_NONE;
}

std::string dos_current_dir()
{
  std::string name;
  OpenedDir d(vfs_opendir("", VFS_DIR_SHARED, nullptr));
  if (!d.h || !vfs_dir_name(d.h, &name)) name.clear();
  return name;
}

void dos_chdir(const char* path)
{
  char* previous = change_current_dir(path);
  mem_free(previous);
}

int cmd_exists(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_file_name(s, 1, 0, nullptr);
  PathInfo info;
  vm_push_number(s, *name && vfs_examine_path(name, &info, 1) ? 1 : 0);
  return 1;
}

int cmd_file_size(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  PathInfo info;
  bool found = *name && vfs_examine_path(name, &info, 1);
  vm_push_number(s, found && info.kind != 1 ? static_cast<double>(info.size) : -1);
  return 1;
}

int cmd_is_directory(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  PathInfo info;
  if (!*name || !vfs_examine_path(name, &info, 1)) return named(name, ERR_STAT);
  vm_push_number(s, info.kind == 1 ? 1 : 0);
  return 1;
}

int cmd_path_part(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* path = arg_check_string(s, 1, nullptr);
  if (is_linked_file_name(path)) return ERR_WRONGUSAGE;
  const char* end = path_part_end(path);
  size_t n = static_cast<size_t>(end - path);
  if (n < std::strlen(path) && is_separator(path[n])) n++;
  vm_push_lstring(s, path, n);
  return 1;
}

int cmd_file_part(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  vm_push_string(s, file_part(arg_check_string(s, 1, nullptr)));
  return 1;
}

int cmd_full_path(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const std::string dir = arg_check_string(s, 1, nullptr);
  const char* name = arg_check_string(s, 2, nullptr);
  vm_push_string(s, dos_join(dir, name).c_str());  // whole: a cut one names another file
  return 1;
}

int cmd_get_current_directory(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_string(s, dos_current_dir().c_str());
  return 1;
}

int cmd_change_directory(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* path = arg_check_string(s, 1, nullptr);
  char* previous = change_current_dir(path);
  if (!previous) return named(path, ERR_LOCK2);
  mem_free(previous);
  return 0;
}

int cmd_make_directory(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return make_directory_path(arg_check_string(s, 1, nullptr));
}

int cmd_get_volume_name(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* path = arg_check_string(s, 1, nullptr);
  if (!*path) return ERR_WRONGUSAGE;
  char label[256];
  if (volume_label(path, label, sizeof label) < 0) return named(path, ERR_LOCK2);
  vm_push_string(s, label);
  return 1;
}

int cmd_get_volume_info(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const char* path = arg_check_string(s, 1, nullptr);
  int kind = arg_check_int(s, 2);
  if (!*path) return ERR_WRONGUSAGE;
  uint64_t free_bytes = 0, used_bytes = 0;
  if (volume_space(path, &free_bytes, &used_bytes) != 0) return named(path, ERR_LOCK2);
  vm_push_number(s, static_cast<double>(kind == 1 ? free_bytes : used_bytes));
  return 1;
}

int cmd_read_directory(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  const char* path = arg_check_string(s, 1, nullptr);
  arg_check_table(s, 2);
  arg_check_table(s, 3);
  int sort = arg_opt_int(s, 4, 1);
  DirHandle* h = nullptr;
  ErrorCode code = open_listing(path, nullptr, &h);
  if (code) return code;
  OpenedDir d(h);
  int files = 0, dirs = 0;
  const char* name = nullptr;
  int is_dir = 0;
  while (vfs_dir_next(h, &name, &is_dir, nullptr)) {
    vm_push_string(s, name);
    vm_raw_set_index(s, is_dir ? 3 : 2, is_dir ? dirs++ : files++);
  }
  vm_push_string(s, "");
  vm_raw_set_index(s, 2, files);
  vm_push_string(s, "");
  vm_raw_set_index(s, 3, dirs);
  if (sort) {
    if ((code = sort_quick(s, 2, 0, files - 1, 0))) return code;
    if ((code = sort_quick(s, 3, 0, dirs - 1, 0))) return code;
  }
  vm_push_number(s, files);
  vm_push_number(s, dirs);
  return 2;
}

int cmd_open_directory(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  bool automatic = vm_type(s, 1) == VM_TNIL;
  ObjectRef ref{0, nullptr};
  if (!automatic) arg_check_object_ref(&ref, s, 1);
  const char* path = arg_check_string(s, 2, nullptr);
  std::string loaders;  // whole: a cut list admits other adapters
  if (!arg_is_absent(s, 3)) {
    arg_check_table(s, 3);
    opt_get_string(s, 3, "adapter", &loaders, nullptr);
  }
  DosDirectory* old = nullptr;
  if (!automatic && find_directory(ref, &old) == ERR_NONE) free_directory(s, old);
  DirHandle* h = nullptr;
  ErrorCode code = open_listing(path, loaders.empty() ? nullptr : loaders.c_str(), &h);
  if (code) return code;
  auto* d = static_cast<DosDirectory*>(mem_alloc(sizeof(DosDirectory), 1));
  if (!d) {
    vfs_closedir(h);
    return ERR_MEM;
  }
  d->header.type = OBJ_DIRECTORY;
  d->header.ref = automatic ? ObjectRef{0, d} : ref;
  d->dir = h;
  object_list_append(&g_directories, &d->header);
  if (!automatic) return 0;
  vm_push_light_userdata(s, d);
  return 1;
}

int cmd_close_directory(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosDirectory* d = nullptr;
  ErrorCode code = directory_arg(s, 1, &d);
  if (code) return code;
  free_directory(s, d);
  return 0;
}

int cmd_next_directory_entry(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosDirectory* d = nullptr;
  ErrorCode code = directory_arg(s, 1, &d);
  if (code) return code;
  if (d->ended) return 0;
  int n = next_entry(s, d->dir, true);
  if (!n) d->ended = 1;
  return n;
}

int cmd_directory_items(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* path = arg_check_string(s, 1, nullptr);
  DirHandle* h = nullptr;
  ErrorCode code = open_listing(path, nullptr, &h);
  if (code) return code;
  auto* slot = static_cast<DirHandle**>(vm_new_userdata(s, sizeof(DirHandle*)));
  *slot = h;
  vm_get_named_metatable(s, kDirType);
  vm_set_metatable(s, -2);
  vm_push_native_closure(s, directory_items_next, 1);
  return 1;
}

int cmd_get_file_attributes(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  std::string path = arg_check_file_name(s, 1, 0, nullptr);
  const char* loaders = arg_is_absent(s, 2) ? nullptr : arg_check_string(s, 2, nullptr);
  if (loaders && !*loaders) loaders = nullptr;
  bool linked = is_linked_file_name(path.c_str());
  FileInfo info{};
  std::string full;  // whole: a cut one names another file
  if (DirHandle* d = vfs_opendir(path.c_str(), VFS_DIR_SHARED | VFS_DIR_ADAPTERS, loaders)) {
    vfs_dir_examine(d, &info);
    if (!vfs_dir_name(d, &full)) full.clear();
    vfs_closedir(d);
  } else {
    FileHandle* f = vfs_open(path.c_str(), VFS_READ | VFS_ADAPTERS, loaders);
    if (!f) return named(path.c_str(), ERR_READFILE);
    int ok = vfs_examine(f, &info);
    if (ok && info.path) full = info.path;
    vfs_close(f);
    if (!ok) return named(path.c_str(), ERR_EXAMINE);
  }
  vm_new_table(s);
  dos_set_attribute_fields(s, info);
  table_set_string(s, "path", linked ? arg_check_string(s, 1, nullptr) : full.c_str());
  table_set_int(s, "virtual", linked ? 1 : 0);
  return 1;
}

int cmd_set_file_attributes(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const char* path = arg_check_string(s, 1, nullptr);
  if (is_linked_file_name(path)) return ERR_WRONGUSAGE;
  arg_check_table(s, 2);
  FileInfo info{};
  {
    OpenedDir d(vfs_opendir(path, VFS_DIR_SHARED, nullptr));
    if (!d.h) return named(path, ERR_LOCK2);
    vfs_dir_examine(d.h, &info);
  }
  double flags = 0;
  int present = 0;
  if (opt_get_double(s, 2, "flags", &flags, &present) && present) {
    if (!set_file_attributes(path, number_to_u32(flags))) return named(path, ERR_SETFILEATTR);
  }
  struct Field {
    const char* name;
    int slot;
  } fields[] = {{"time", FILETIME_WRITE}, {"lastaccesstime", FILETIME_ACCESS}, {"creationtime", FILETIME_CREATION}};
  bool any = false;
  for (const Field& f : fields) {
    char text[DATE_TEXT_SIZE * 2];
    int given = 0;
    if (!opt_get_string(s, 2, f.name, text, sizeof text, &given) || !given) continue;
    DateFields date;
    if (!date_parse_text(text, &date) || !date_fields_to_filetime(&date, info.times, f.slot))
      return ERR_INVALIDDATE;
    any = true;
  }
  if (any && !set_file_times(path, info.times)) return named(path, ERR_SETFILEDATE);
  return 0;
}

int cmd_file_attributes(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg(s, 1, &f);
  if (code) return code;
  FileInfo info{};
  if (!vfs_examine(f->file, &info)) return ERR_STAT;
  vm_new_table(s);
  dos_set_attribute_fields(s, info);
  table_set_string(s, "path", info.path ? info.path : "");
  uint32_t stream = vfs_stream_flags(f->file);
  table_set_int(s, "streaming", stream & VFS_STREAMING ? 1 : 0);
  table_set_int(s, "noseek", stream & VFS_NOSEEK ? 1 : 0);
  return 1;
}

int cmd_rename(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const char* old_path = arg_check_string(s, 1, nullptr);
  std::string new_name = file_part(arg_check_string(s, 2, nullptr));
  const char* given = arg_check_string(s, 2, nullptr);
  if (!*old_path || !*given || is_linked_file_name(old_path) || is_linked_file_name(given))
    return ERR_WRONGUSAGE;
  const char* end = path_part_end(old_path);
  std::string target(old_path, static_cast<size_t>(end - old_path));
  if (!target.empty() && end[0] && is_separator(end[0])) target += end[0];
  target += new_name;
  return rename_path(old_path, target.c_str()) ? ERR_NONE : ERR_RENAME;
}

int cmd_match_pattern(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  const char* patterns = arg_check_string(s, 2, nullptr);
  vm_push_number(s, wildcard_match_list(patterns, name));
  return 1;
}
