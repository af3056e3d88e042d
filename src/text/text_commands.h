// The text library's own commands: the style (SetFontColor, GetFontColor,
// SetFontStyle, GetFontStyle), the measures (TextWidth, TextHeight,
// TextExtent, GetKerningPair), the default encodings, the text cursor with
// its margins and tab stops (Locate, SetMargins, AddTab, ResetTabs), and the
// output commands Print, NPrint and TextOut.
#pragma once

#include "base/error_codes.h"

struct VmState;

int cmd_set_font_color(VmState* s);
int cmd_get_font_color(VmState* s);
int cmd_set_font_style(VmState* s);
int cmd_get_font_style(VmState* s);
int cmd_text_width(VmState* s);
int cmd_text_height(VmState* s);
int cmd_text_extent(VmState* s);
int cmd_get_kerning_pair(VmState* s);
int cmd_set_default_encoding(VmState* s);
int cmd_get_default_encoding(VmState* s);

int cmd_locate(VmState* s);
int cmd_set_margins(VmState* s);
int cmd_add_tab(VmState* s);
int cmd_reset_tabs(VmState* s);

int cmd_print(VmState* s);
// What Print draws of text at the current display's cursor, the cursor
// ending behind it; raw turns tag parsing off.
ErrorCode text_print(VmState* s, const char* text, int raw, int encoding);
int cmd_nprint(VmState* s);
int cmd_text_out(VmState* s);
// InKeyStr(type [, maxlen [, password]]): line input echoed as layers.
int cmd_in_key_str(VmState* s);
// Frees TextOut's shared word-wrap-table buffer (the library's close).
void text_out_free_buffers();
