// The commands of the "string" library, grouped by the file that holds them.
#pragma once

// The commands only pass the machine on by pointer, so this declaration is enough. A new command
// needs its prototype here and a row in kStringCommands, or scripts cannot reach it.
struct VmState;

// Substrings (string_substrings.cpp).
int cmd_left_str(VmState* s);
int cmd_right_str(VmState* s);
int cmd_mid_str(VmState* s);
int cmd_unleft_str(VmState* s);
int cmd_unright_str(VmState* s);
int cmd_unmid_str(VmState* s);
int cmd_insert_str(VmState* s);
int cmd_add_str(VmState* s);
int cmd_repeat_str(VmState* s);
int cmd_reverse_str(VmState* s);

// Searching and comparing (string_search.cpp).
int cmd_find_str(VmState* s);
int cmd_count_str(VmState* s);
int cmd_replace_str(VmState* s);
int cmd_starts_with(VmState* s);
int cmd_ends_with(VmState* s);
int cmd_compare_str(VmState* s);

// Characters, codes, offsets, case and classes (string_codes.cpp).
int cmd_asc(VmState* s);
// The reverse of cmd_asc for one character; a code the encoding cannot hold is a usage error.
int cmd_chr(VmState* s);
int cmd_byte_asc(VmState* s);
int cmd_byte_chr(VmState* s);
// Writes zero-based codes closed by a 0, the form cmd_array_to_str reads back.
int cmd_str_to_array(VmState* s);
int cmd_array_to_str(VmState* s);
int cmd_str_len(VmState* s);
int cmd_byte_len(VmState* s);
// Takes a character position and gives a byte offset; cmd_char_offset goes the other way. Both
// count from 0 and refuse a position at or past the end.
int cmd_byte_offset(VmState* s);
int cmd_char_offset(VmState* s);
int cmd_char_width(VmState* s);
// Pushes two values, a validity flag and an offset that is -1 for valid text.
int cmd_validate_str(VmState* s);
int cmd_convert_str(VmState* s);
int cmd_lower_str(VmState* s);
// Shares its loop with cmd_lower_str; only the mapping function differs.
int cmd_upper_str(VmState* s);
int cmd_is_alnum(VmState* s);
int cmd_is_alpha(VmState* s);
int cmd_is_cntrl(VmState* s);
int cmd_is_digit(VmState* s);
int cmd_is_graph(VmState* s);
int cmd_is_lower(VmState* s);
int cmd_is_print(VmState* s);
int cmd_is_punct(VmState* s);
int cmd_is_space(VmState* s);
int cmd_is_upper(VmState* s);
// Accepts ASCII digits and the letters a to f in either case when the encoding is bytes.
int cmd_is_xdigit(VmState* s);

// Numbers and conversions (string_numbers.cpp).
int cmd_val(VmState* s);
int cmd_to_number(VmState* s);
int cmd_to_string(VmState* s);
int cmd_str_str(VmState* s);
int cmd_hex_str(VmState* s);
int cmd_bin_str(VmState* s);
int cmd_pad_num(VmState* s);
int cmd_to_user_data(VmState* s);

// Splitting, trimming, digests (string_split.cpp).
int cmd_split_str(VmState* s);
int cmd_trim_str(VmState* s);
int cmd_strip_str(VmState* s);
int cmd_empty_str(VmState* s);
int cmd_md5_str(VmState* s);
int cmd_crc32_str(VmState* s);
int cmd_base64_str(VmState* s);

// Patterns (pattern_commands.cpp).
int cmd_pattern_find_str(VmState* s);
int cmd_pattern_find_str_direct(VmState* s);
int cmd_pattern_find_str_short(VmState* s);
int cmd_pattern_replace_str(VmState* s);

// FormatStr (format_str.cpp) and Eval (eval_expr.cpp).
int cmd_format_str(VmState* s);
int cmd_eval(VmState* s);
