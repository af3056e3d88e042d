// FreeTypeApiTable: FreeType's own functions, and a function for its
// fixed-point multiply.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H
#include FT_ADVANCES_H

#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

// Gathers FreeType's entry points in one constant table and hands out its address, so that a
// plug-in calls the library through pointers instead of linking to it. The entries go in without a
// wrapper, so FreeType's own rules on arguments, results and object lifetime reach the plug-in
// unchanged. The multiply has a function here because FT_MulFix can be a macro, which has no
// address to store. It works in 16.16 fixed point: 0x20000 times 0x18000, or 2.0 times 1.5, gives
// 0x30000, or 3.0.
long api_ft_mulfix(long a, long b) { return FT_MulFix(a, b); }

// Designated initialisers must keep the order in which the struct declares its members, and a
// member left out would be null. A plug-in that makes a library, face, glyph or stroker here
// releases it with the matching FT_Done or FT_Stroker_Done entry.
const FreeTypeApiTable kTable = {
    .FT_Init_FreeType = api_slot(FT_Init_FreeType),
    .FT_Done_FreeType = api_slot(FT_Done_FreeType),
    .FT_New_Face = api_slot(FT_New_Face),
    .FT_New_Memory_Face = api_slot(FT_New_Memory_Face),
    .FT_Load_Glyph = api_slot(FT_Load_Glyph),
    .FT_Render_Glyph = api_slot(FT_Render_Glyph),
    .FT_Get_Glyph = api_slot(FT_Get_Glyph),
    .FT_Done_Glyph = api_slot(FT_Done_Glyph),
    .FT_Outline_Transform = api_slot(FT_Outline_Transform),
    .FT_Outline_Translate = api_slot(FT_Outline_Translate),
    .FT_Outline_Get_Bitmap = api_slot(FT_Outline_Get_Bitmap),
    .FT_Outline_Get_CBox = api_slot(FT_Outline_Get_CBox),
    .FT_Outline_Decompose = api_slot(FT_Outline_Decompose),
    .FT_Done_Face = api_slot(FT_Done_Face),
    .FT_Get_Char_Index = api_slot(FT_Get_Char_Index),
    .FT_Get_First_Char = api_slot(FT_Get_First_Char),
    .FT_Get_Next_Char = api_slot(FT_Get_Next_Char),
    .FT_Set_Transform = api_slot(FT_Set_Transform),
    .FT_Set_Charmap = api_slot(FT_Set_Charmap),
    .FT_Set_Pixel_Sizes = api_slot(FT_Set_Pixel_Sizes),
    .FT_Set_Char_Size = api_slot(FT_Set_Char_Size),
    .api_ft_mulfix = api_ft_mulfix,
    .FT_Vector_Transform = api_slot(FT_Vector_Transform),
    .FT_Get_Kerning = api_slot(FT_Get_Kerning),
    .FT_Get_Sfnt_Table = api_slot(FT_Get_Sfnt_Table),
    .FT_Load_Sfnt_Table = api_slot(FT_Load_Sfnt_Table),
    .FT_Get_X11_Font_Format = api_slot(FT_Get_X11_Font_Format),
    .FT_Get_Name_Index = api_slot(FT_Get_Name_Index),
    .FT_Get_Glyph_Name = api_slot(FT_Get_Glyph_Name),
    .FT_Select_Charmap = api_slot(FT_Select_Charmap),
    .FT_Get_Advance = api_slot(FT_Get_Advance),
    .FT_Library_Version = api_slot(FT_Library_Version),
    .FT_Outline_Embolden = api_slot(FT_Outline_Embolden),
    .FT_Stroker_New = api_slot(FT_Stroker_New),
    .FT_Stroker_Set = api_slot(FT_Stroker_Set),
    .FT_Stroker_Done = api_slot(FT_Stroker_Done),
    .FT_Glyph_Stroke = api_slot(FT_Glyph_Stroke),
    .FT_Glyph_To_Bitmap = api_slot(FT_Glyph_To_Bitmap),
};

}  // namespace

// The table is constant and static, so each call returns the same pointer and the caller must not
// free it.
const FreeTypeApiTable* freetype_api_table() { return &kTable; }
