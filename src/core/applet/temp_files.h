// Temporary files of one run, deleted at shutdown.
#pragma once

#include "base/error_codes.h"

// A new unique temporary file (created empty), registered for deletion;
// NULL when none can be made. The text belongs to the list.
const char* temp_file_create();
// Why temp_file_create (or a temporary folder) failed, as the error of the
// temporary folder, whose path becomes the message argument: ERR_NOTADIR when
// it is missing or no folder, else ERR_WRITEFILE.
ErrorCode temp_folder_failure();
// Registers a copy of path for deletion; 1, or 0 when out of memory.
int temp_file_register(const char* path);
// Deletes and forgets every registered file.
void temp_files_delete_all();
