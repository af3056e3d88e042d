// Directory handles and the examination of a path.
#include "core/files/dir_handle.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "core/files/file_adapters.h"
#include "core/files/linked_names.h"
#include "core/files/virtual_file.h"
#include "base/mem.h"
#include "base/text_util.h"
#include "platform/fs.h"

namespace {

NativeDir* native(DirHandle* h) { return static_cast<NativeDir*>(h->native); }

bool is_platform(const DirHandle* h) {
  return !h->dir_adapter && !h->file_adapter && !h->linked && h->native;
}

// A file of the given size with the fixed date and the user's four flags:
// what linked files and adapter directories report.
void fixed_info(FileInfo* info, int is_directory, int64_t size, const char* path) {
  std::memset(info, 0, sizeof *info);
  info->is_directory = static_cast<uint32_t>(is_directory);
  info->size = size;
  info->flags = FILEATTR_USER_ALL;
  for (int slot = 0; slot < 3; ++slot) date_fields_to_filetime(&kLinkedFileDate, info->times, slot);
  info->path = path;
}

void linked_info(DirHandle* h, FileInfo* info) {
  LinkedFileNameParts parts;
  int64_t size = 0;
  if (h->virtual_file)
    size = h->virtual_file->size;
  else if (parse_linked_file_name(h->name, &parts, nullptr))
    size = static_cast<int64_t>(parts.size);
  fixed_info(info, 0, size, h->name);
}

}  // namespace

DirHandle* vfs_opendir(const char* name, uint32_t flags, const char* loaders) {
  if (!name) return nullptr;
  if (std::strlen(name) > 1023) return nullptr;
  auto* h = static_cast<DirHandle*>(mem_alloc(sizeof(DirHandle), 1));
  if (!h) return nullptr;
  const bool linked = is_linked_file_name(name) != 0;

  if ((flags & VFS_DIR_ADAPTERS) && !linked) {
    for (VfsAdapter* a : vfs_admitted_adapters(VFS_CAP_DIRADAPTER, loaders, false)) {
      if (!a->OpenDir) continue;
      if (void* d = a->OpenDir(name, 0, nullptr)) {
        h->dir_adapter = a;
        h->native = d;
        text_copy_bounded(h->name, sizeof h->name, name);
        return h;
      }
    }
    for (VfsAdapter* a : vfs_admitted_adapters(VFS_CAP_FILEADAPTER, loaders, false)) {
      if (!a->Stat) continue;
      api_file_info_preset(&h->stat_info);
      if (a->Stat(name, 0, &h->stat_info, nullptr)) {
        h->file_adapter = a;
        // Keep our own copies of the record's texts.
        text_copy_bounded(h->stat_name, sizeof h->stat_name, h->stat_info.name ? h->stat_info.name : name);
        const char* comment = h->stat_info.comment ? h->stat_info.comment : "";
        text_copy_bounded(h->stat_comment, sizeof h->stat_comment, comment);
        h->stat_info.name = h->stat_name;
        h->stat_info.comment = h->stat_comment;
        text_copy_bounded(h->name, sizeof h->name, name);
        return h;
      }
    }
  }

  if (!linked) {
    if (!vfs_loaders_admit(loaders, "inbuilt", 0) ||
        !(h->native = native_dir_open(name, static_cast<int>(flags & ~VFS_DIR_ADAPTERS)))) {
      mem_free(h);
      return nullptr;
    }
    text_copy_bounded(h->name, sizeof h->name, name);
    return h;
  }

  LinkedFileNameParts parts;
  if (!parse_linked_file_name(name, &parts, nullptr)) {
    mem_free(h);
    return nullptr;
  }
  if (parts.virtual_form && !(h->virtual_file = virtual_file_acquire(parts.reference))) {
    mem_free(h);
    return nullptr;
  }
  h->linked = 1;
  text_copy_bounded(h->name, sizeof h->name, name);
  return h;
}

int vfs_dir_check(DirHandle* h) {
  if (!h) return ERR_NOTADIR;
  if (h->dir_adapter) return 0;
  if (is_platform(h)) {
    int value = 0;
    return native_dir_begin(native(h), &value);
  }
  set_error_arg_string(h->name);
  return ERR_NOTADIR;
}

int vfs_dir_next(DirHandle* h, const char** name, int* is_directory, FileInfo* info) {
  if (!h) return 0;
  if (h->dir_adapter) {
    if (!h->dir_adapter->NextDirEntry) return 0;
    ApiFileInfo rec;
    api_file_info_preset(&rec);
    const int result = h->dir_adapter->NextDirEntry(h->native, &rec, nullptr);
    if (result) {
      text_copy_bounded(h->entry_name, sizeof h->entry_name, rec.name ? rec.name : "");
      if (info) api_file_info_to_file_info(rec, info, h->entry_name);
      if (name) *name = h->entry_name;
      if (is_directory) *is_directory = rec.kind == 1 ? 1 : 0;
    }
    return result;
  }
  if (is_platform(h)) return native_dir_next(native(h), name, is_directory, info);
  return 0;
}

int vfs_dir_examine(DirHandle* h, FileInfo* info) {
  if (!h || !info) return 0;
  if (h->file_adapter)
    api_file_info_to_file_info(h->stat_info, info, h->stat_name);
  else if (h->dir_adapter)
    fixed_info(info, 1, 0, h->name);
  else if (is_platform(h))
    native_dir_examine(native(h), info);
  else
    linked_info(h, info);
  return 0;
}

int vfs_dir_name(DirHandle* h, std::string* out) {
  out->clear();
  if (!h) return 0;
  if (is_platform(h)) return native_dir_name(native(h), out);
  if (!h->linked) {
    *out = h->name;
    return 1;
  }
  LinkedFileNameParts parts;
  if (!parse_linked_file_name(h->name, &parts, nullptr)) return 0;
  std::vector<char> cwd(4096);
  if (current_dir(cwd.data(), cwd.size())) *out = cwd.data();
  if (!out->empty() && out->back() != '/' && out->back() != '\\') *out += '/';
  *out += file_part(parts.inner);
  return 1;
}

int vfs_dir_name(DirHandle* h, char* buffer, size_t size) {
  std::string name;
  if (!buffer || size == 0 || !vfs_dir_name(h, &name) || name.size() >= size) return 0;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}

const char* vfs_dir_adapter_name(DirHandle* h) {
  if (!h) return nullptr;
  if (h->dir_adapter) return h->dir_adapter->name;
  if (h->file_adapter) return h->file_adapter->name;
  return nullptr;
}

void vfs_closedir(DirHandle* h) {
  if (!h) return;
  if (h->dir_adapter) {
    if (h->dir_adapter->CloseDir) h->dir_adapter->CloseDir(h->native);
  } else if (is_platform(h)) {
    native_dir_close(native(h));
  }
  virtual_file_release(h->virtual_file);
  mem_free(h);
}

int vfs_examine_path(const char* path, PathInfo* out, int ask_adapters) {
  if (!path || !out) return 0;
  std::memset(out, 0, sizeof *out);
  if (ask_adapters) {
    for (VfsAdapter* a : vfs_adapter_list(VFS_CAP_FILEADAPTER)) {
      if (a->disabled || a->foreign || !a->Stat) continue;
      if ((a->file_flags & VFS_FA_ONLY_REQUIRED) && !a->required) continue;
      ApiFileInfo rec;
      api_file_info_preset(&rec);
      if (!a->Stat(path, 0, &rec, nullptr)) continue;
      out->kind = rec.kind;
      out->size = rec.size;
      out->flags = rec.flags;
      out->modification = rec.modification;
      out->access = rec.access;
      out->creation = rec.creation;
      text_copy_bounded(out->path, sizeof out->path, rec.name ? rec.name : path);
      text_copy_bounded(out->comment, sizeof out->comment, rec.comment ? rec.comment : "");
      return 1;
    }
  }
  DirHandle* h = vfs_opendir(path, VFS_DIR_SHARED, nullptr);
  if (!h) return 0;
  FileInfo info;
  vfs_dir_examine(h, &info);
  out->kind = info.is_directory ? 1 : 0;
  out->size = info.size;
  out->flags = info.flags;
  if (!vfs_dir_name(h, out->path, sizeof out->path)) out->path[0] = 0;
  text_copy_bounded(out->comment, sizeof out->comment, info.comment);
  filetime_to_date_fields(info.times, &out->modification, FILETIME_WRITE);
  filetime_to_date_fields(info.times, &out->access, FILETIME_ACCESS);
  filetime_to_date_fields(info.times, &out->creation, FILETIME_CREATION);
  vfs_closedir(h);
  return 1;
}
