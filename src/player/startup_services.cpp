#include "player/startup_services.h"

#include <cstdio>

#include "core/files/file_handle.h"
#include "core/files/file_types.h"
#include "player/options.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/temp.h"

namespace {
std::string g_command_line;
}

void startup_keep_command_line(int argc, char** argv)
{
  g_command_line = command_text_of_arguments(argc, argv);
}

void startup_command_line(char* buffer, size_t size)
{
  std::snprintf(buffer, size, "%s", g_command_line.c_str());
}

bool startup_read_file(const char* path, std::string& out)
{
  FileHandle* f = vfs_open(path, VFS_READ | VFS_ADAPTERS, nullptr);
  if (!f) return false;
  char buf[16384];
  size_t n;
  while ((n = vfs_read(f, buf, sizeof buf)) > 0) out.append(buf, n);
  vfs_close(f);
  return true;
}

void startup_set_temp_folder(const char* path)
{
  // Made absolute now: the applet's folder becomes the current directory
  // before the first temporary file is made.
  char absolute[1024];
  temp_folder_set(absolute_path(path, absolute, sizeof absolute) ? absolute : path);
}

void startup_set_debug_output(const char* device) { set_debug_output(device); }
