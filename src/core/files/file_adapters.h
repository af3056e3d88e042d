// File and directory adapters: plug-ins that take over opening, reading and
// listing. The plug-in host registers them here at start-up (this layer
// never reaches up into it) and installs its LoaderList functions.
#pragma once

#include <cstdint>
#include <vector>

#include "core/files/file_types.h"

// Adapter capabilities (the plug-in capability bits).
enum : uint32_t { VFS_CAP_FILEADAPTER = 0x4000, VFS_CAP_DIRADAPTER = 0x8000 };

// File-adapter flags and directory-adapter flags.
enum : uint32_t {
  VFS_FA_LINKED = 1,         // serves linked, memory and virtual files
  VFS_FA_ONLY_REQUIRED = 2,  // serves only once the applet required it
  VFS_DA_ONLY_REQUIRED = 1,
};

// One adapter as the file layer sees a plug-in. A missing entry point counts
// as returning 0; the entry points of a plug-in of the foreign code kind are
// never called.
struct VfsAdapter {
  const char* name;
  int foreign;
  int disabled;
  uint32_t file_flags;
  uint32_t dir_flags;
  int added_by_name;  // on the list only because a LoaderList named it
  int required;       // the applet required the plug-in

  void* (*FOpen)(const char* name, int mode, const VfsOpenTag* tags);
  int (*FClose)(void* handle);
  int64_t (*FRead)(void* handle, void* buffer, int64_t count);
  int (*FGetC)(void* handle);
  int64_t (*FWrite)(void* handle, const void* buffer, int64_t count);
  int (*FPutC)(void* handle, int byte);
  int64_t (*FSeek)(void* handle, int64_t offset, int mode);
  int (*FFlush)(void* handle);
  int (*FEof)(void* handle);
  int (*FStat)(void* handle, int flags, ApiFileInfo* info, const VfsOpenTag* tags);
  int (*Stat)(const char* name, int flags, ApiFileInfo* info, const VfsOpenTag* tags);
  void* (*OpenDir)(const char* name, int flags, const VfsOpenTag* tags);
  void (*CloseDir)(void* handle);
  int (*NextDirEntry)(void* handle, ApiFileInfo* info, const VfsOpenTag* tags);
};

// The adapter lists, in load order. The records stay owned by the caller and
// must outlive their registration.
void vfs_adapter_add(uint32_t capability, VfsAdapter* adapter);
void vfs_adapter_remove(VfsAdapter* adapter);
void vfs_adapters_clear();
// A copy of one list, safe to walk while others register.
std::vector<VfsAdapter*> vfs_adapter_list(uint32_t capability);

// The LoaderList services of the plug-in host. Until it installs its own,
// activate does nothing and the matches follow the LoaderList rules
// ("default", "inbuilt", "native", "plugin" and plug-in names, '|' separated).
struct VfsLoaderHooks {
  void (*activate)(const char* loaders, uint32_t capability);
  int (*match)(const char* loaders, const char* name, int plugin_admits_all);
  int (*match_explicit)(const char* loaders, const char* name);
};
void vfs_set_loader_hooks(const VfsLoaderHooks& hooks);

// True when the LoaderList admits the name (through the installed hooks).
int vfs_loaders_admit(const char* loaders, const char* name, int plugin_admits_all);

// The adapters of a list that may be tried for this LoaderList, in order;
// linked selects only those that serve linked and memory files. Activates
// the plug-ins the list names first.
std::vector<VfsAdapter*> vfs_admitted_adapters(uint32_t capability, const char* loaders,
                                               bool linked);

// Clears an adapter record and presets its three dates to the start-up date.
void api_file_info_preset(ApiFileInfo* info);
// Converts an adapter record (kind 1 directory, comment cut to 255
// characters, dates into their slots; a date that does not convert leaves
// its slot at 0). info->path is set to path.
void api_file_info_to_file_info(const ApiFileInfo& rec, FileInfo* info, const char* path);
