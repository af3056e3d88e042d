// The file types plug-ins declare (FILETYPE_* with name, MIME type,
// extensions, format id and flags), kept in PluginInfo.filetypes.
#pragma once

#include <cstdint>

#include "pantomime/plugin.h"

// Appends one type: the record and copies of its texts in one block (a NULL
// name or extensions become "", a NULL MIME type stays NULL). 1, or 0 when
// out of memory.
int plugin_add_file_type(PluginInfo* info, uint32_t type, const char* name, const char* mimetype,
                         const char* extensions, int32_t formatid, uint32_t flags);
void plugin_file_types_free(PluginInfo* info);
