/*
 * Loads, saves and deletes a script table that belongs to the running applet. All three begin with
 * prefs_file_path, whose ERR_WRITEFILE means that there is no folder: loading and deleting then
 * have nothing to do, while saving reports it. Saving writes a temporary file beside the target
 * and renames it over the old one. Loading checks the magic before the table reader fills the
 * table on top of the stack.
 */
#include "stdlib/system/prefs.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/files/vfs.h"
#include "core/runtime/run_records.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/temp.h"
#include "stdlib/serialize.h"
#include "stdlib/system/system_commands.h"

namespace {

// Four bytes without a terminator, so they are compared with memcmp and written with an explicit
// length.
constexpr char kMagic[4] = {'P', 'R', 'F', 'S'};

// The identifier names a file of the folder and nothing else.
bool plain_file_name(const char* id)
{
  // The test of *id refuses an empty identifier. Only the exact names "." and ".." are refused, so
  // dots within a name are allowed.
  return *id && std::strcmp(id, ".") != 0 && std::strcmp(id, "..") != 0 && !std::strchr(id, '/') &&
         !std::strchr(id, '\\');
}

// Owns the handle and closes it on every return path; setting f to null gives up ownership.
struct OpenFile {
  FileHandle* f;
  ~OpenFile()
  {
    if (f) vfs_close(f);
  }
};

ErrorCode write_file(VmState* s, const char* path, int index)
{
  OpenFile out{vfs_open(path, VFS_WRITE, nullptr)};
  if (!out.f) {
    set_error_arg_string(path);
    return ERR_WRITEFILE;
  }
  if (vfs_write(out.f, kMagic, 4) != 4) return ERR_WRITE;
  ErrorCode code = table_write(s, index, out.f, nullptr, nullptr);
  if (code) return code;
  // The file is closed by hand because a failing close must count as a write error, which the
  // destructor would ignore. The pointer is cleared first so that the destructor does not close it
  // again.
  FileHandle* f = out.f;
  out.f = nullptr;
  return vfs_close(f) ? ERR_NONE : ERR_WRITE;
}

}  // namespace

ErrorCode prefs_file_path(VmState* s, std::string* path)
{
  path->clear();
  AppletRecord* a = get_applet_record(s);
  // Without an applet record the identifier is empty, which the next test turns into
  // ERR_WRONGUSAGE.
  const char* id = a ? a->identifier : "";
  if (!plain_file_name(id)) return ERR_WRONGUSAGE;
  std::string dir = prefs_dir_path();
  if (dir.empty()) {
    // This path is only for the error message; *path stays empty.
    set_error_arg_string(("./" + std::string(id)).c_str());
    return ERR_WRITEFILE;  // no folder to keep the file in
  }
  *path = dir + "/" + id;
  return ERR_NONE;
}

ErrorCode prefs_load(VmState* s, int merge)
{
  // The table is pushed before anything can fail, so without merge the caller finds one on the
  // stack after an error too.
  if (!merge) vm_new_table(s);
  std::string path;
  ErrorCode code = prefs_file_path(s, &path);
  if (code == ERR_WRITEFILE) return ERR_NONE;  // nothing can be there to load
  if (code) return code;
  OpenFile in{vfs_open(path.c_str(), VFS_READ, nullptr)};
  return in.f ? prefs_read(s, in.f) : ERR_NONE;
}

ErrorCode prefs_read(VmState* s, FileHandle* file)
{
  char magic[4];
  if (vfs_read(file, magic, 4) != 4) return ERR_READ;
  if (std::memcmp(magic, kMagic, 4) != 0) return ERR_FILEFORMAT;
  return table_read(s, file, nullptr, nullptr, 1);
}

ErrorCode prefs_save(VmState* s, int index)
{
  std::string path;
  ErrorCode code = prefs_file_path(s, &path);
  if (code) return code;
  // The temporary name is the whole name and a few letters more.
  std::vector<char> temp(path.size() + 64);
  if (!temp_file_make_beside(path.c_str(), temp.data(), temp.size())) {
    set_error_arg_string(path.c_str());
    return ERR_WRITEFILE;
  }
  // The old preferences stay until the new file is whole.
  code = write_file(s, temp.data(), index);
  // The rename comes after write_file has closed the file, and only if that succeeded.
  if (!code && !rename_path(temp.data(), path.c_str())) {
    set_error_arg_string(path.c_str());
    code = ERR_WRITEFILE;
  }
  // A failed write and a failed rename both end here, so no temporary file is meant to stay
  // behind.
  if (code) remove_path(temp.data());
  return code;
}

int cmd_load_prefs(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  // The reader fills the table on top of the stack, so argument 1 has to be the topmost value.
  vm_set_top(s, 1);
  return prefs_load(s, 1);
}

int cmd_save_prefs(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  return prefs_save(s, 1);
}

int cmd_delete_prefs(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  std::string path;
  ErrorCode code = prefs_file_path(s, &path);
  if (code == ERR_WRITEFILE) return ERR_NONE;
  if (code) return code;
  // The result is ignored, so deleting preferences that do not exist is no error.
  remove_path(path.c_str());
  return ERR_NONE;
}
