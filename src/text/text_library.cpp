/*
 * Connects the text library to the script engine through its command and constant tables and its
 * open, set-up and close steps. The three steps share the current style: text_library_open resets
 * it and registers everything, text_init_defaults puts the default font into it and sets the
 * encodings, and text_close frees the library's objects and caches and resets it again. Opening
 * has to come before the defaults, because its reset would overwrite the font.
 */
#include "text/text_library.h"

#include "base/text_encoding.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/font_attribute.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_commands.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/font_objects.h"
#include "text/fonts/font_paths.h"
#include "text/text_commands.h"
#include "text/text_layers.h"
#include "text/text_objects.h"
#include "text/text_style.h"

// Pairs script names with their handlers. The null pair ends the table, so new commands go before
// it; the same table also serves to register the library.
const CommandTable kTextCommands[] = {
    {"SetFont", cmd_set_font},
    {"SetFontColor", cmd_set_font_color},
    {"TextHeight", cmd_text_height},
    {"TextWidth", cmd_text_width},
    {"ResetTabs", cmd_reset_tabs},
    {"AddTab", cmd_add_tab},
    {"Locate", cmd_locate},
    {"SetMargins", cmd_set_margins},
    {"SetFontStyle", cmd_set_font_style},
    {"Print", cmd_print},
    {"NPrint", cmd_nprint},
    {"TextOut", cmd_text_out},
    {"CreateTextObject", cmd_create_text_object},
    {"DisplayTextObject", cmd_display_text_object},
    {"FreeTextObject", cmd_free_text_object},
    {"InKeyStr", cmd_in_key_str},
    {"TextExtent", cmd_text_extent},
    {"ScaleTextObject", cmd_scale_text_object},
    {"CopyTextObject", cmd_copy_text_object},
    {"RotateTextObject", cmd_rotate_text_object},
    {"OpenFont", cmd_open_font},
    {"CloseFont", cmd_close_font},
    {"UseFont", cmd_use_font},
    {"GetAvailableFonts", cmd_get_available_fonts},
    {"FreeGlyphCache", cmd_free_glyph_cache},
    {"SetDefaultEncoding", cmd_set_default_encoding},
    {"AddFontPath", cmd_add_font_path},
    {"GetKerningPair", cmd_get_kerning_pair},
    {"GetDefaultEncoding", cmd_get_default_encoding},
    {"GetFontColor", cmd_get_font_color},
    {"GetFontStyle", cmd_get_font_style},
    {nullptr, nullptr},
};

// An entry holds either a string or, with a null string, a number; the null name ends the table.
// ALL to HEXNUMERICAL are written as plain numbers and must stay equal to InKeyStr's InputType
// values 0 to 4. The shadow directions run clockwise from north, 0 to 7. Some names share a value
// on purpose of meaning the same, such as FONTWEIGHT_NORMAL and FONTWEIGHT_REGULAR with 80.
const ConstantTable kTextConstants[] = {
    {"NORMAL", nullptr, TEXTSTYLE_NORMAL},
    {"BOLD", nullptr, TEXTSTYLE_BOLD},
    {"ITALIC", nullptr, TEXTSTYLE_ITALIC},
    {"UNDERLINED", nullptr, TEXTSTYLE_UNDERLINED},
    {"ANTIALIAS", nullptr, TEXTSTYLE_ANTIALIAS},
    {"SHADOW", nullptr, TEXTSTYLE_SHADOW},
    {"EDGE", nullptr, TEXTSTYLE_EDGE},
    {"ALL", nullptr, 0},
    {"ALPHANUMERICAL", nullptr, 1},
    {"ALPHABETICAL", nullptr, 2},
    {"NUMERICAL", nullptr, 3},
    {"HEXNUMERICAL", nullptr, 4},
    {"SHDWNORTH", nullptr, 0},
    {"SHDWNORTHEAST", nullptr, 1},
    {"SHDWEAST", nullptr, 2},
    {"SHDWSOUTHEAST", nullptr, 3},
    {"SHDWSOUTH", nullptr, 4},
    {"SHDWSOUTHWEST", nullptr, 5},
    {"SHDWWEST", nullptr, 6},
    {"SHDWNORTHWEST", nullptr, 7},
    {"BITMAP_DEFAULT", ":::default_bitmap", 0},
    {"TRUETYPE_DEFAULT", ":::default_truetype", 0},
    {"SANS", ":::default_sans", 0},
    {"SERIF", ":::default_serif", 0},
    {"MONOSPACE", ":::default_mono", 0},
    {"FONTENGINE_NATIVE", nullptr, FONTENGINE_NATIVE},
    {"FONTENGINE_INBUILT", nullptr, FONTENGINE_INBUILT},
    {"FONTWEIGHT_THIN", nullptr, 0},
    {"FONTWEIGHT_EXTRALIGHT", nullptr, 40},
    {"FONTWEIGHT_ULTRALIGHT", nullptr, 40},
    {"FONTWEIGHT_LIGHT", nullptr, 50},
    {"FONTWEIGHT_BOOK", nullptr, 75},
    {"FONTWEIGHT_NORMAL", nullptr, 80},
    {"FONTWEIGHT_REGULAR", nullptr, 80},
    {"FONTWEIGHT_MEDIUM", nullptr, 100},
    {"FONTWEIGHT_SEMIBOLD", nullptr, 180},
    {"FONTWEIGHT_DEMIBOLD", nullptr, 180},
    {"FONTWEIGHT_BOLD", nullptr, 200},
    {"FONTWEIGHT_EXTRABOLD", nullptr, 205},
    {"FONTWEIGHT_ULTRABOLD", nullptr, 205},
    {"FONTWEIGHT_HEAVY", nullptr, 210},
    {"FONTWEIGHT_BLACK", nullptr, 210},
    {"FONTWEIGHT_EXTRABLACK", nullptr, 215},
    {"FONTWEIGHT_ULTRABLACK", nullptr, 215},
    {"FONTSLANT_ROMAN", nullptr, 0},
    {"FONTSLANT_ITALIC", nullptr, 100},
    {"FONTSLANT_OBLIQUE", nullptr, 110},
    {"ENCODING_ISO8859_1", nullptr, 0},
    {"ENCODING_RAW", nullptr, 0},
    {"ENCODING_UTF8", nullptr, ENCODING_UTF8},
    {"ENCODING_AMIGA", nullptr, 2},
    {nullptr, nullptr, 0},
};

ErrorCode text_library_open(VmState* vm)
{
  *text_current_style() = kTextStyleDefaults;
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kTextCommands, 0);
  // Each step that returns a code ends the opening at its first error, so the install calls below
  // run only when the library and both object lists are registered.
  if (ErrorCode code = register_library(kTextCommands, "text")) return code;
  register_constants(vm, kTextConstants, 0);
  if (ErrorCode code = register_object_list(&text_object_list)) return code;
  if (ErrorCode code = register_object_list(&font_list)) return code;
  font_attributes_install();
  text_objects_install();
  // From here on the layer code can reach the text kinds; text_layer_add depends on this, as it
  // asks for a state by kind.
  text_layers_install();
  return ERR_NONE;
}

ErrorCode text_init_defaults(VmState*)
{
  FontHandle* font = nullptr;
  // Fetched before anything is stored, so a failure leaves the style and both encodings as they
  // were.
  if (ErrorCode code = font_default(&font)) return code;
  text_current_style()->font = font;
  // The text and string libraries get the same default, so that both read a script's strings
  // alike: ENCODING_UTF8 in UTF-8 mode and 0, the value of ENCODING_ISO8859_1, in any other.
  const int encoding = text_mode() == TEXTMODE_UTF8 ? ENCODING_UTF8 : 0;
  text_set_default_encoding(encoding);
  string_set_default_encoding(encoding);
  return ERR_NONE;
}

// Frees users before what they use: text objects, then font objects, then the font cache, with the
// engines closed only after these. The style is reset at the end because the font pointer stored
// by text_init_defaults must not be used once the fonts are gone.
void text_close(VmState* vm)
{
  textobject_free_all(vm);
  font_objects_free_all(vm);
  font_cache_free_all();
  font_paths_free();
  font_engines_close();
  text_out_free_buffers();
  *text_current_style() = kTextStyleDefaults;
}
