// The "string" library's command table and its open function. The commands
// live in the string_*.cpp, pattern_commands.cpp, format_str.cpp and
// eval_expr.cpp files.
#include "stdlib/string/string_library.h"

#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "stdlib/string/string_chars.h"
#include "stdlib/string/string_commands.h"

namespace {

const CommandTable kStringCommands[] = {
    {"LowerStr", cmd_lower_str},
    {"UpperStr", cmd_upper_str},
    {"Val", cmd_val},
    {"StrStr", cmd_str_str},
    {"UnrightStr", cmd_unright_str},
    {"UnleftStr", cmd_unleft_str},
    {"Chr", cmd_chr},
    {"MidStr", cmd_mid_str},
    {"RightStr", cmd_right_str},
    {"LeftStr", cmd_left_str},
    {"FindStr", cmd_find_str},
    {"AddStr", cmd_add_str},
    {"HexStr", cmd_hex_str},
    {"Asc", cmd_asc},
    {"StrLen", cmd_str_len},
    {"ReplaceStr", cmd_replace_str},
    {"BinStr", cmd_bin_str},
    {"SplitStr", cmd_split_str},
    {"PadNum", cmd_pad_num},
    {"StrToArray", cmd_str_to_array},
    {"TrimStr", cmd_trim_str},
    {"ToString", cmd_to_string},
    {"ToNumber", cmd_to_number},
    {"UnmidStr", cmd_unmid_str},
    {"CountStr", cmd_count_str},
    {"InsertStr", cmd_insert_str},
    {"RepeatStr", cmd_repeat_str},
    {"MD5Str", cmd_md5_str},
    {"CRC32Str", cmd_crc32_str},
    {"FormatStr", cmd_format_str},
    {"PatternFindStr", cmd_pattern_find_str},
    {"PatternReplaceStr", cmd_pattern_replace_str},
    {"Eval", cmd_eval},
    {"PatternFindStrDirect", cmd_pattern_find_str_direct},
    {"PatternFindStrShort", cmd_pattern_find_str_short},
    {"ArrayToStr", cmd_array_to_str},
    {"Base64Str", cmd_base64_str},
    {"ToUserData", cmd_to_user_data},
    {"ByteOffset", cmd_byte_offset},
    {"CharOffset", cmd_char_offset},
    {"CharWidth", cmd_char_width},
    {"ValidateStr", cmd_validate_str},
    {"ConvertStr", cmd_convert_str},
    {"ReverseStr", cmd_reverse_str},
    {"ByteLen", cmd_byte_len},
    {"IsAlNum", cmd_is_alnum},
    {"IsAlpha", cmd_is_alpha},
    {"IsCntrl", cmd_is_cntrl},
    {"IsDigit", cmd_is_digit},
    {"IsGraph", cmd_is_graph},
    {"IsLower", cmd_is_lower},
    {"IsPrint", cmd_is_print},
    {"IsPunct", cmd_is_punct},
    {"IsSpace", cmd_is_space},
    {"IsUpper", cmd_is_upper},
    {"IsXDigit", cmd_is_xdigit},
    {"CompareStr", cmd_compare_str},
    {"ByteAsc", cmd_byte_asc},
    {"ByteChr", cmd_byte_chr},
    {"StartsWith", cmd_starts_with},
    {"EndsWith", cmd_ends_with},
    {"StripStr", cmd_strip_str},
    {"EmptyStr", cmd_empty_str},
    {nullptr, nullptr},
};

}  // namespace

// Sets the default encoding, then registers the commands, then the library. Only the result of the
// last step is returned to the caller.
ErrorCode string_library_open(VmState* s)
{
  // The default lives in a process-wide variable, so a value chosen earlier would otherwise carry
  // over into the newly opened library. After this, calls without an encoding argument follow the
  // text mode again.
  string_set_default_encoding(ENCODING_FOLLOW_TEXTMODE);
  // Called with the globals table on the top.
  register_commands(s, nullptr, kStringCommands, 0);
  // Hands over the same table under the library's name, so a row added above reaches both
  // registrations.
  return register_library(kStringCommands, "string");
}
