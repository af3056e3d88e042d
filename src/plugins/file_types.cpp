/*
 * Keeps a plug-in's declared file types as a linked list in the order they were added. A record
 * and its texts share one allocation, so plugin_file_types_free needs a single mem_free per node.
 */
#include "plugins/file_types.h"

#include <cstring>

#include "base/mem.h"

int plugin_add_file_type(PluginInfo* info, uint32_t type, const char* name, const char* mimetype,
                         const char* extensions, int32_t formatid, uint32_t flags)
{
  if (!name) name = "";
  if (!extensions) extensions = "";
  const size_t name_size = std::strlen(name) + 1, ext_size = std::strlen(extensions) + 1;
  // A NULL MIME type takes no room: name "PNG" and extensions "png" then need 4 + 0 + 4 bytes
  // behind the record.
  const size_t mime_size = mimetype ? std::strlen(mimetype) + 1 : 0;
  auto* block = static_cast<char*>(mem_alloc(sizeof(PluginFileType) + name_size + mime_size + ext_size, 1));
  if (!block) return 0;
  auto* t = reinterpret_cast<PluginFileType*>(block);
  char* text = block + sizeof(PluginFileType);
  t->type = type;
  t->name = static_cast<char*>(std::memcpy(text, name, name_size));
  text += name_size;
  if (mimetype) {
    t->mimetype = static_cast<char*>(std::memcpy(text, mimetype, mime_size));
    text += mime_size;
  }
  t->extensions = static_cast<char*>(std::memcpy(text, extensions, ext_size));
  // Only a type that can be saved records its format id.
  if (flags & FILETYPEFLAGS_SAVE) t->formatid = formatid;
  t->flags = flags;
  PluginFileType** tail = &info->filetypes;
  while (*tail) tail = &(*tail)->next;
  *tail = t;
  return 1;
}

void plugin_file_types_free(PluginInfo* info)
{
  while (info->filetypes) {
    PluginFileType* t = info->filetypes;
    info->filetypes = t->next;
    mem_free(t);
  }
}
