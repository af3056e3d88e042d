/*
 * Runs the writer on a new neighbour of the target and swaps it in only on success, or runs it on
 * the target itself when no neighbour can be used.
 */
#include "core/files/save_beside.h"

#include <string>

#include "base/error_text.h"
#include "core/files/file_adapters.h"
#include "platform/fs.h"

ErrorCode save_beside(const char* file, const std::function<ErrorCode(const char* name)>& write)
{
  // Only plain files of the file system: an adapter may serve any other.
  const bool plain = std::string(file).rfind(":::", 0) != 0 && vfs_adapter_list(VFS_CAP_FILEADAPTER).empty();
  char temp[4096];
  if (!plain || !make_file_beside(file, temp, sizeof temp)) return write(file);
  ErrorCode code = write(temp);
  if (!code && !replace_with_file(temp, file)) code = ERR_WRITEFILE;
  if (code) {
    remove_regular_file(temp);
    // Names the caller's file, since the writer only knew the temporary name.
    if (code == ERR_WRITEFILE) set_error_arg_string(file);
  }
  return code;
}
