// The inline format tags of styled text: [b] [i] [u] and their closing
// forms, [color=c] and [/color] over a colour stack, [shadow=c,s,d],
// [edge=c,s] and their closing forms. Values are numbers in the script's
// number syntax or '#' constant references.
#pragma once

#include <cstdint>
#include <vector>

#include "base/error_codes.h"
#include "text/text_style.h"

struct VmState;

// Parses the tag at text, which starts with a '[' that is not doubled, into
// *style (left unchanged on failure); *used gets the tag's length. colours
// is the colour stack of the text. ERR_UNKTEXTFMT for an unknown name,
// ERR_TEXTARG for a colour tag without a value, ERR_TEXTSYNTAX for a closing
// colour tag with nothing to pop, ERR_SQBRACKETCLOSE for a missing ']',
// ERR_VALUEEXPECTED (or the number reader's code) for a bad value,
// ERR_WRONGUSAGE for a shadow size outside 1 to 64 or an edge size outside 1
// to 8.
ErrorCode text_parse_tag(VmState* vm, const char* text, TextStyle* style, std::vector<uint32_t>* colours, int* used);
// Whether two styles draw alike (the font aside).
bool text_style_equal(const TextStyle& a, const TextStyle& b);
