// The font attributes of GetAttribute, shared by every row that names a
// font (fonts, displays, text objects, text layers).
#pragma once

struct VmState;
struct FontHandle;

// Pushes FONTASCENDER (the baseline), FONTDESCENDER (height - baseline),
// FONTNAME, FONTSIZE, FONTSCALABLE or FONTAA of the font (none: the built-in
// font): the number of results, or ERR_UNKNOWNATTR for any other code.
int font_attribute(VmState* vm, const FontHandle* font, int attr);
// True for the six font attribute codes.
bool is_font_attribute(int attr);

// Adds the FONT row of GetAttribute, and answers the font attributes of a
// display (of the current font) ahead of what the display client answered
// before.
void font_attributes_install();
