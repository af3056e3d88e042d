// Numbers in option values, SETCONSTANTS and plug-in tags: decimal, "$" or
// "0x" hexadecimal, "%" binary, each with an optional leading '-'.
#pragma once

// *used receives the characters consumed (sign included); *error 0, or
// ERR_SYNTAXERROR for "$"/"0x" without digits, ERR_VALUEEXPECTED for no
// number at all (result 0, used 0). Both out-pointers may be NULL.
double parse_number(const char* text, int* used, int* error);
