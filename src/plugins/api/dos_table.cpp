// DosApiTable: the file layer, so that plug-ins see linked files, memory
// files and file adapters.
#include <atomic>
#include <cstring>
#include <string>

#include "base/text_util.h"
#include "core/applet/temp_files.h"
#include "core/files/dir_handle.h"
#include "core/files/file_handle.h"
#include "core/files/file_transfer.h"
#include "core/files/file_types.h"
#include "core/files/linked_names.h"
#include "core/files/virtual_file.h"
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

constexpr size_t kTempNameSize = 1024;

int api_temp_file_name(char* buffer) { return buffer ? make_temp_file_name(buffer, kTempNameSize) : 0; }

int api_temp_file_name_tags(char* buffer, size_t size, const PluginTagItem*)
{
  return buffer && size ? make_temp_file_name(buffer, size) : 0;
}

int api_add_temp_file(const char* name) { return name ? temp_file_register(name) : 0; }

// The container and window of a linked name, else the name itself with -1,
// -1. A name that does not fit gives 0: a cut one could name another file.
int api_linked_file_name(const char* name, char* buffer, size_t size, int64_t* offset, int64_t* length)
{
  if (!name || !buffer || !size) return 0;
  LinkedFileNameParts parts;
  const bool window = parse_linked_file_name(name, &parts, nullptr) && !parts.virtual_form;
  if (!text_copy_bounded(buffer, size, window ? parts.container : name)) return 0;
  if (offset) *offset = window ? static_cast<int64_t>(parts.offset) : -1;
  if (length) *length = window ? static_cast<int64_t>(parts.size) : -1;
  return 1;
}

int api_parse_linked_file(const char* name, PluginLinkedFileName* out)
{
  LinkedFileNameParts parts;
  if (!name || !parse_linked_file_name(name, &parts, nullptr)) return 0;
  if (out) {
    std::memcpy(out->container, parts.container, sizeof out->container);
    std::memcpy(out->inner, parts.inner, sizeof out->inner);
    std::memcpy(out->extension, parts.extension, sizeof out->extension);
    out->offset = parts.offset;
    out->size = parts.size;
  }
  return 1;
}

// The examine record's strings: copies the plug-in frees, or the per-thread
// buffers of 1024 and 256 bytes the next call overwrites.
thread_local char t_examine_path[1024];
thread_local char t_examine_comment[256];

void fill_examine(int directory, int64_t size, uint32_t flags, const DateFields dates[3], const char* path,
                  const char* comment, uint32_t mode, PluginExamine* out)
{
  std::memset(out, 0, sizeof *out);
  out->directory = directory ? 1 : 0;
  out->size = static_cast<uint64_t>(size);
  out->flags = flags;
  static_assert(sizeof(PluginDate) == sizeof(DateFields), "a plug-in date is the file layer's");
  std::memcpy(&out->creation, &dates[FILETIME_CREATION], sizeof out->creation);
  std::memcpy(&out->access, &dates[FILETIME_ACCESS], sizeof out->access);
  std::memcpy(&out->modification, &dates[FILETIME_WRITE], sizeof out->modification);
  if (mode & PLUGINEXAMINE_COPY) {
    out->path = strdup(path);
    out->comment = *comment ? strdup(comment) : nullptr;
    return;
  }
  text_copy_bounded(t_examine_path, sizeof t_examine_path, path);
  text_copy_bounded(t_examine_comment, sizeof t_examine_comment, comment);
  out->path = t_examine_path;
  out->comment = t_examine_comment;
}

// The file layer always follows a path to what it names (adapters first),
// so the no-follow bit changes nothing.
int api_examine_path(const char* name, uint32_t mode, PluginExamine* out)
{
  PathInfo info;
  if (!name || !out || !vfs_examine_path(name, &info, 1)) return 0;
  const DateFields dates[3] = {info.creation, info.access, info.modification};
  fill_examine(info.kind == 1, info.size, info.flags, dates, info.path, info.comment, mode, out);
  return 1;
}

int api_examine_file(FileHandle* file, uint32_t mode, PluginExamine* out)
{
  FileInfo info;
  if (!file || !out || !vfs_examine(file, &info)) return 0;
  DateFields dates[3]{};
  for (int slot = 0; slot < 3; slot++) filetime_to_date_fields(info.times, &dates[slot], slot);
  fill_examine(info.is_directory, info.size, info.flags, dates, info.path ? info.path : "", info.comment, mode, out);
  return 1;
}

// Flag 1 writes the block straight to the file; otherwise it goes through a
// memory file copied to the name, as the file layer copies any file.
int api_write_file(const char* name, const void* data, int64_t size, void*, uint32_t flags)
{
  if (!name || size < 0 || (size && !data)) return 0;
  if (flags & 1) {
    FileHandle* f = vfs_open(name, VFS_WRITE, nullptr);
    if (!f) return 0;
    const bool written = vfs_write(f, data, static_cast<size_t>(size)) == static_cast<size_t>(size);
    return vfs_close(f) && written;
  }
  MemoryFileSpec spec;
  if (!vfs_memory_file_spec(&spec, data, static_cast<uint64_t>(size))) return 0;
  const ErrorCode code = vfs_copy_file(spec.name, nullptr, name, nullptr);
  vfs_memory_file_spec_release(&spec);
  return code == ERR_NONE;
}

// The references of plug-ins' memory records count down from -2: the
// script's records take registry references, which are never negative, and
// -1 names no record.
std::atomic<int32_t> g_next_memory_reference{-2};

// A memory block as the name of a virtual-file record over it (the block is
// the plug-in's and must outlive every use of the name; the record goes when
// the file library closes).
int memory_block_name(char* buffer, size_t size, const PluginVirtualFile* record, const std::string& inner)
{
  if (!record->data) return 0;
  VirtualFile* memory = virtual_file_new(inner.c_str(), record->data, record->size, 0);
  if (!memory) return 0;
  memory->own_ref = g_next_memory_reference.fetch_sub(1);
  virtual_file_add(memory);
  if (make_linked_file_name(inner.c_str(), buffer, size, -1, static_cast<uint64_t>(record->size), memory->own_ref,
                            "unused"))
    return 1;
  virtual_file_undefine(memory);
  return 0;
}

// A window of an open plain or linked file as a linked name, or a memory
// block as the name of a record over it.
int api_virtual_file_name(char* buffer, size_t size, const PluginVirtualFile* record)
{
  if (!buffer || !size || !record || record->offset < 0 || record->size < 1) return 0;
  char extension[1024];
  file_name_extension(record->name ? record->name : "", extension, sizeof extension);
  const std::string inner = std::string("virtual") + extension;
  auto* file = static_cast<FileHandle*>(record->file);
  if (!file) return memory_block_name(buffer, size, record, inner);
  FileInfo info;
  if (file->adapter || file->memory || !vfs_examine(file, &info) || !info.path) return 0;
  std::string container = info.path;
  auto offset = static_cast<uint64_t>(record->offset);
  if (is_linked_file_name(info.path)) {
    LinkedFileNameParts parts;
    if (!parse_linked_file_name(info.path, &parts, nullptr) || parts.virtual_form ||
        offset + static_cast<uint64_t>(record->size) > parts.size)
      return 0;
    offset += parts.offset;
    container = parts.container;
  }
  return make_linked_file_name(inner.c_str(), buffer, size, static_cast<int64_t>(offset),
                               static_cast<uint64_t>(record->size), 0, container.c_str());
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
    .api_temp_file_name = api_temp_file_name,
    .path_add_part = path_add_part,
    .path_part_end = path_part_end,
    .file_part = file_part,
    .api_linked_file_name = api_linked_file_name,
    .api_examine_path = api_examine_path,
    .vfs_seek = api_slot(vfs_seek),
    .vfs_stream_flags = api_slot(vfs_stream_flags),
    .api_examine_file = api_slot(api_examine_file),
    .api_write_file = api_write_file,
    .api_parse_linked_file = api_parse_linked_file,
    .vfs_flush = api_slot(vfs_flush),
    .api_temp_file_name2 = api_temp_file_name,
    .api_file_open_tags = api_file_open_tags,
    .api_add_temp_file = api_add_temp_file,
    .api_virtual_file_name = api_virtual_file_name,
    .api_temp_file_name_tags = api_temp_file_name_tags,
};

}  // namespace

const DosApiTable* dos_api_table() { return &kTable; }
