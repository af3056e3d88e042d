// Temporary files and folders of the player: created private (owner only)
// and fresh, never opened by a guessed name.
#pragma once

#include <cstddef>

// The folder temporary files go to: the TEMPDIR option when given, else the
// system's temporary folder.
void temp_folder_set(const char* path);
// Copies the folder into buffer; 0 when it does not fit.
int temp_folder_get(char* buffer, size_t size);
// Creates a new empty file "pantomime*" (with suffix appended when given) in
// the temporary folder, owner-only; its path (system encoding) goes to
// buffer. 0 on failure or when suffix holds a '/'.
int temp_file_make(char* buffer, size_t size, const char* suffix);
// Creates a new empty file named path + "." + six random characters beside
// path (same folder, so a rename over path replaces it in one step),
// owner-only. Names in the current TextMode. 0 on failure.
int temp_file_make_beside(const char* path, char* buffer, size_t size);
// Creates a new private folder "pantomime*" in the temporary folder. 0 on failure.
int temp_dir_make(char* buffer, size_t size);
// Deletes a file; non-zero on success.
int temp_path_remove(const char* path);
// Deletes a folder and everything in it, without following symbolic links.
void temp_tree_remove(const char* path);
