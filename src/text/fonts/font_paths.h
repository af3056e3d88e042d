// The font path list (AddFontPath) and the search for a ".font" file by
// name that engine 0 makes before it asks the system's fonts.
#pragma once

#include <cstddef>

#include "base/error_codes.h"

struct FontPathNode {
  FontPathNode* next;
  char* folder;  // the folder's full name
};

// Adds a folder: one already listed (compared without regard to case) is
// ignored; one the file layer cannot lock gives ERR_LOCK2 with the path,
// the list unchanged.
ErrorCode font_path_add(const char* path);
const FontPathNode* font_path_first();
void font_paths_free();

// The first ".font" file of that name the file layer can open: each folder of
// the list joined with the name, then (only with an empty list) the name
// itself, then "Fonts/" and the name. A name holding ':' is not searched.
// 1 with the path in buffer, else 0.
int font_file_search(const char* name, char* buffer, size_t size);
