// Temporary files of one run, deleted at shutdown.
#pragma once

// A new unique temporary file (created empty), registered for deletion;
// NULL when none can be made. The text belongs to the list.
const char* temp_file_create();
// Registers a copy of path for deletion; 1, or 0 when out of memory.
int temp_file_register(const char* path);
// Deletes and forgets every registered file.
void temp_files_delete_all();
