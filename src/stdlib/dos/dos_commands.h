// The commands of the dos library and the helpers its source files share.
#pragma once

#include <string>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "platform/fs.h"

struct VmState;

// ---- Files and their contents ----
int cmd_open_file(VmState* s);
int cmd_close_file(VmState* s);
int cmd_flush_file(VmState* s);
int cmd_eof(VmState* s);
int cmd_seek(VmState* s);
int cmd_file_pos(VmState* s);
int cmd_file_length(VmState* s);
int cmd_read_chr(VmState* s);
int cmd_read_byte(VmState* s);
int cmd_read_short(VmState* s);
int cmd_read_int(VmState* s);
int cmd_read_float(VmState* s);
int cmd_read_string(VmState* s);
int cmd_read_bytes(VmState* s);
int cmd_read_line(VmState* s);
int cmd_write_chr(VmState* s);
int cmd_write_byte(VmState* s);
int cmd_write_short(VmState* s);
int cmd_write_int(VmState* s);
int cmd_write_float(VmState* s);
int cmd_write_string(VmState* s);
int cmd_write_bytes(VmState* s);
int cmd_write_line(VmState* s);
int cmd_file_lines(VmState* s);
int cmd_file_to_string(VmState* s);
int cmd_string_to_file(VmState* s);
int cmd_crc32(VmState* s);
int cmd_md5(VmState* s);
int cmd_compress_file(VmState* s);
int cmd_decompress_file(VmState* s);
int cmd_set_io_mode(VmState* s);
int cmd_use_carriage_return(VmState* s);
int cmd_get_asset(VmState* s);
// "__gc" of the FILE* userdata.
int dos_file_userdata_gc(VmState* s);

// ---- Paths, directories, attributes ----
int cmd_exists(VmState* s);
int cmd_file_size(VmState* s);
int cmd_is_directory(VmState* s);
int cmd_path_part(VmState* s);
int cmd_file_part(VmState* s);
int cmd_full_path(VmState* s);
int cmd_get_current_directory(VmState* s);
int cmd_change_directory(VmState* s);
int cmd_make_directory(VmState* s);
int cmd_get_volume_name(VmState* s);
int cmd_get_volume_info(VmState* s);
int cmd_read_directory(VmState* s);
int cmd_open_directory(VmState* s);
int cmd_close_directory(VmState* s);
int cmd_next_directory_entry(VmState* s);
int cmd_directory_items(VmState* s);
int cmd_get_file_attributes(VmState* s);
int cmd_set_file_attributes(VmState* s);
int cmd_file_attributes(VmState* s);
int cmd_rename(VmState* s);
int cmd_match_pattern(VmState* s);
int dos_dir_userdata_gc(VmState* s);
// Directory objects (kind DIRECTORY 45).
ObjectHeader** dos_directory_list();
void dos_directories_free_all(VmState* s);

// ---- The engines ----
int cmd_delete_file(VmState* s);
int cmd_copy_file(VmState* s);
int cmd_move_file(VmState* s);

// ---- Programs, environment, virtual files, patches ----
int cmd_execute(VmState* s);
int cmd_run(VmState* s);
int cmd_get_env(VmState* s);
int cmd_set_env(VmState* s);
int cmd_unset_env(VmState* s);
int cmd_define_virtual_file(VmState* s);
int cmd_define_virtual_file_from_string(VmState* s);
int cmd_undefine_virtual_string_file(VmState* s);
int cmd_get_temp_file_name(VmState* s);
int cmd_apply_patch(VmState* s);
// Installs the RunFinished seams of the event dispatcher.
void dos_programs_open();
// Stops every watched program's thread, deletes the temporary files and
// undefines the virtual files.
void dos_programs_free_all(VmState* s);

// ---- Shared helpers ----
// Creates every missing level of path. ERR_WRONGUSAGE for an empty path,
// ERR_CREATEDIR (path stored) for a level that is a file or cannot be made.
ErrorCode make_directory_path(const char* path);
// The current directory ("" when unknown), and a silent change of it.
std::string dos_current_dir();
void dos_chdir(const char* path);
// Sets the attribute fields of info on the table on the top.
void dos_set_attribute_fields(VmState* s, const FileInfo& info);
// a and b joined with one '/' between them.
std::string dos_join(const std::string& a, const std::string& b);
