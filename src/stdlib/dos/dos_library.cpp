#include "stdlib/dos/dos_library.h"

#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "stdlib/dos/dos_commands.h"
#include "stdlib/dos/dos_files.h"
#include "stdlib/serialize.h"

namespace {
bool g_lists_registered = false;

void userdata_type(VmState* s, const char* name, VmNativeFunction gc)
{
  vm_new_metatable(s, name);
  vm_push_string(s, "__index");
  vm_push_value(s, -2);
  vm_raw_set(s, -3);
  vm_push_string(s, "__gc");
  vm_push_native_closure(s, gc, 0);
  vm_raw_set(s, -3);
  vm_set_top(s, -2);
}
}  // namespace

const CommandTable kDosCommands[] = {
    {"OpenFile", cmd_open_file},
    {"Eof", cmd_eof},
    {"ReadChr", cmd_read_chr},
    {"ReadLine", cmd_read_line},
    {"ReadString", cmd_read_string},
    {"Seek", cmd_seek},
    {"WriteChr", cmd_write_chr},
    {"WriteLine", cmd_write_line},
    {"WriteString", cmd_write_string},
    {"Exists", cmd_exists},
    {"FileSize", cmd_file_size},
    {"PathPart", cmd_path_part},
    {"FilePart", cmd_file_part},
    {"MakeDirectory", cmd_make_directory},
    {"GetVolumeInfo", cmd_get_volume_info},
    {"DeleteFile", cmd_delete_file},
    {"Execute", cmd_execute},
    {"Run", cmd_run},
    {"ChangeDirectory", cmd_change_directory},
    {"GetVolumeName", cmd_get_volume_name},
    {"CloseFile", cmd_close_file},
    {"ReadDirectory", cmd_read_directory},
    {"FullPath", cmd_full_path},
    {"CopyFile", cmd_copy_file},
    {"Rename", cmd_rename},
    {"IsDirectory", cmd_is_directory},
    {"CRC32", cmd_crc32},
    {"WriteShort", cmd_write_short},
    {"WriteInt", cmd_write_int},
    {"WriteFloat", cmd_write_float},
    {"ReadShort", cmd_read_short},
    {"ReadInt", cmd_read_int},
    {"ReadFloat", cmd_read_float},
    {"FilePos", cmd_file_pos},
    {"MatchPattern", cmd_match_pattern},
    {"FlushFile", cmd_flush_file},
    {"SetIOMode", cmd_set_io_mode},
    {"GetFileAttributes", cmd_get_file_attributes},
    {"SetFileAttributes", cmd_set_file_attributes},
    {"GetTempFileName", cmd_get_temp_file_name},
    {"FileLength", cmd_file_length},
    {"CompressFile", cmd_compress_file},
    {"DecompressFile", cmd_decompress_file},
    {"OpenDirectory", cmd_open_directory},
    {"CloseDirectory", cmd_close_directory},
    {"NextDirectoryEntry", cmd_next_directory_entry},
    {"WriteFunction", cmd_write_function},
    {"ReadFunction", cmd_read_function},
    {"DefineVirtualFile", cmd_define_virtual_file},
    {"ReadTable", cmd_read_table},
    {"WriteTable", cmd_write_table},
    {"GetCurrentDirectory", cmd_get_current_directory},
    {"ApplyPatch", cmd_apply_patch},
    {"DefineVirtualFileFromString", cmd_define_virtual_file_from_string},
    {"UndefineVirtualStringFile", cmd_undefine_virtual_string_file},
    {"FileToString", cmd_file_to_string},
    {"StringToFile", cmd_string_to_file},
    {"GetEnv", cmd_get_env},
    {"SetEnv", cmd_set_env},
    {"UnsetEnv", cmd_unset_env},
    {"MD5", cmd_md5},
    {"FileLines", cmd_file_lines},
    {"FileAttributes", cmd_file_attributes},
    {"GetAsset", cmd_get_asset},
    {"ReadByte", cmd_read_byte},
    {"WriteByte", cmd_write_byte},
    {"ReadBytes", cmd_read_bytes},
    {"WriteBytes", cmd_write_bytes},
    {"DirectoryItems", cmd_directory_items},
    {"MoveFile", cmd_move_file},
    {"UseCarriageReturn", cmd_use_carriage_return},
    {nullptr, nullptr},
};

const ConstantTable kDosConstants[] = {
    {"FREESPACE", nullptr, 1},           {"USEDSPACE", nullptr, 0},
    {"EOF", nullptr, -1},                {"MODE_READWRITE", nullptr, 1004},
    {"MODE_WRITE", nullptr, 1006},       {"MODE_READ", nullptr, 1005},
    {"COPYFILE_STATUS", nullptr, 0},     {"COPYFILE_OVERWRITE", nullptr, 1},
    {"COPYFILE_UNPROTECT", nullptr, 2},  {"MOVEFILE_UNPROTECT", nullptr, 0},
    {"MOVEFILE_COPY", nullptr, 1},       {"MOVEFILE_DELETE", nullptr, 2},
    {"DELETEFILE_STATUS", nullptr, 0},   {"DELETEFILE_UNPROTECT", nullptr, 1},
    {"IO_BUFFERED", nullptr, 0},         {"IO_UNBUFFERED", nullptr, 1},
    {"FILEATTR_NORMAL", nullptr, 65536}, {"FILEATTR_READ_USR", nullptr, 1},
    {"FILEATTR_WRITE_USR", nullptr, 2},  {"FILEATTR_DELETE_USR", nullptr, 4},
    {"FILEATTR_EXECUTE_USR", nullptr, 8}, {"FILEATTR_READ_GRP", nullptr, 512},
    {"FILEATTR_WRITE_GRP", nullptr, 1024}, {"FILEATTR_EXECUTE_GRP", nullptr, 2048},
    {"FILEATTR_READ_OTH", nullptr, 4096}, {"FILEATTR_WRITE_OTH", nullptr, 8192},
    {"FILEATTR_EXECUTE_OTH", nullptr, 16384}, {"FILEATTR_PURE", nullptr, 16},
    {"FILEATTR_ARCHIVE", nullptr, 32},   {"FILEATTR_SCRIPT", nullptr, 64},
    {"FILEATTR_HIDDEN", nullptr, 128},   {"FILEATTR_SYSTEM", nullptr, 256},
    {"FILEATTR_READONLY", nullptr, 32768}, {"DOSTYPE_FILE", nullptr, 0},
    {"DOSTYPE_DIRECTORY", nullptr, 1},   {"SEEK_BEGINNING", nullptr, 1},
    {"SEEK_CURRENT", nullptr, 0},        {"SEEK_END", nullptr, 2},
    {nullptr, nullptr, 0},
};

ErrorCode dos_library_open(VmState* s)
{
  userdata_type(s, "FILE*", dos_file_userdata_gc);
  userdata_type(s, "DIR*", dos_dir_userdata_gc);
  register_commands(s, nullptr, kDosCommands, 0);
  ErrorCode code = register_library(kDosCommands, "dos");
  if (code) return code;
  register_constants(s, kDosConstants, 0);
  if (!g_lists_registered) {
    if ((code = register_object_list(dos_file_list())) != ERR_NONE) return code;
    if ((code = register_object_list(dos_directory_list())) != ERR_NONE) return code;
    g_lists_registered = true;
  }
  dos_programs_open();
  return ERR_NONE;
}

void dos_free_all(VmState* s)
{
  dos_files_free_all(s);
  dos_programs_free_all(s);
  dos_directories_free_all(s);
  if (g_lists_registered) {
    unregister_object_list(dos_file_list());
    unregister_object_list(dos_directory_list());
    g_lists_registered = false;
  }
}
