// DosApiTable: the file layer, so that plug-ins see linked files, memory
// files and file adapters. The slots of temporary names, linked-name
// parsing, examining and whole-file writing are not offered yet and stay
// empty.
#include <cstring>
#include <string>

#include "core/files/dir_handle.h"
#include "core/files/file_handle.h"
#include "core/files/file_types.h"
#include "core/files/linked_names.h"
#include "platform/fs.h"
#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"
#include "plugins/served_name.h"

namespace {

// Plug-in mode bits: 1 write, else 2 read-write, else read; 0x10 and 0x20
// pass; without 8 the file adapters are asked first.
uint32_t open_flags(uint32_t mode)
{
  uint32_t flags = mode & 1 ? VFS_WRITE : mode & 2 ? VFS_READWRITE : VFS_READ;
  flags |= mode & (VFS_EMULATE_SEEK | VFS_LATIN1_NAME);
  if (!(mode & 8)) flags |= VFS_ADAPTERS;
  return flags;
}

// While an image plug-in reads a linked file under the name it was handed,
// the caller's own name opens it.
const char* opened_name(const char* name)
{
  const char* served = plugin_served_name();
  return served ? served : name;
}

void* api_file_open(const char* name, uint32_t mode)
{
  return name ? vfs_open(opened_name(name), open_flags(mode), nullptr) : nullptr;
}

void* api_file_open_tags(const char* name, uint32_t mode, const PluginTagItem* tags)
{
  const char* adapters = nullptr;
  for (const PluginTagItem* t = tags; t && t->tag; t++)
    if (t->tag == 1) adapters = static_cast<const char*>(t->pointer);
  return name ? vfs_open(name, open_flags(mode), adapters) : nullptr;
}

int64_t api_read(FileHandle* f, void* buffer, int64_t count)
{
  return f && buffer && count > 0 ? static_cast<int64_t>(vfs_read(f, buffer, static_cast<size_t>(count))) : 0;
}

int64_t api_write(FileHandle* f, const void* buffer, int64_t count)
{
  return f && buffer && count > 0 ? static_cast<int64_t>(vfs_write(f, buffer, static_cast<size_t>(count))) : 0;
}

void* api_dir_open(const char* name, uint32_t flags)
{
  if (!name) return nullptr;
  return vfs_opendir(opened_name(name), VFS_DIR_SHARED | VFS_DIR_ADAPTERS | (flags & 5), nullptr);
}

thread_local std::string t_dir_name;

const char* api_dir_name(DirHandle* dir)
{
  if (!dir || !vfs_dir_name(dir, &t_dir_name)) return nullptr;
  return t_dir_name.c_str();
}

void fill_entry(const FileInfo& info, int directory, PluginDirEntry* out)
{
  out->directory = directory ? 1 : 0;
  out->flags = info.flags;
  out->attributes = 0;
}

int api_dir_examine(DirHandle* dir, PluginDirEntry* out)
{
  if (!dir || !out) return 0;
  FileInfo info{};
  const int r = vfs_dir_examine(dir, &info);
  out->name = nullptr;
  fill_entry(info, info.is_directory, out);
  return r;
}

int api_dir_next(DirHandle* dir, uint32_t, PluginDirEntry* out)
{
  if (!dir || !out) return 0;
  const char* name = nullptr;
  int is_directory = 0;
  FileInfo info{};
  if (!vfs_dir_next(dir, &name, &is_directory, &info)) return 0;
  out->name = name;
  fill_entry(info, is_directory, out);
  return 1;
}

void nothing() {}

// The end of the path part: the position of the file part.
const char* path_part_end(const char* path)
{
  if (!path) return nullptr;
  const char* end = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == ':') end = p + 1;
  return end;
}

int dos_current_dir(char* buffer, int size)
{
  return buffer && size > 0 ? current_dir(buffer, static_cast<size_t>(size)) : 0;
}

const DosApiTable kTable = {
    .api_file_open = api_file_open,
    .vfs_close = api_slot(vfs_close),
    .api_file_seek = api_slot(vfs_seek),
    .vfs_read = api_slot(api_read),
    .vfs_write = api_slot(api_write),
    .vfs_getc = api_slot(vfs_getc),
    .vfs_putc = api_slot(vfs_putc),
    .vfs_eof = api_slot(vfs_eof),
    .remove_path = remove_path,
    .api_dir_open = api_dir_open,
    .vfs_closedir = api_slot(vfs_closedir),
    .vfs_dir_name = api_slot(api_dir_name),
    .api_dir_examine = api_slot(api_dir_examine),
    .vfs_dir_check = api_slot(vfs_dir_check),
    .empty14 = nothing,
    .api_dir_next = api_slot(api_dir_next),
    .make_directory = api_slot(make_directory),
    .rename_path = rename_path,
    .dos_current_dir = dos_current_dir,
    .api_temp_file_name = nullptr,
    .path_add_part = path_add_part,
    .path_part_end = path_part_end,
    .file_part = file_part,
    .api_linked_file_name = nullptr,
    .api_examine_path = nullptr,
    .vfs_seek = api_slot(vfs_seek),
    .vfs_stream_flags = api_slot(vfs_stream_flags),
    .api_examine_file = nullptr,
    .api_write_file = nullptr,
    .api_parse_linked_file = nullptr,
    .vfs_flush = api_slot(vfs_flush),
    .api_temp_file_name2 = nullptr,
    .api_file_open_tags = api_file_open_tags,
    .api_add_temp_file = nullptr,
    .api_virtual_file_name = nullptr,
    .api_temp_file_name_tags = nullptr,
};

}  // namespace

const DosApiTable* dos_api_table() { return &kTable; }
