// The function tables of the PluginApi record, one source each; every slot
// holds a function of the player or of a library it links.
#pragma once

#include "pantomime/plugin_api.h"

const StdLibApiTable* stdlib_api_table();
const SystemApiTable* system_api_table();
const DosApiTable* dos_api_table();
const GraphicsApiTable* graphics_api_table();
const AudioApiTable* audio_api_table();
const RequesterApiTable* requester_api_table();
const FontApiTable* font_api_table();
const FreeTypeApiTable* freetype_api_table();
const BuiltinFontsApiTable* builtin_fonts_api_table();
const ZlibApiTable* zlib_api_table();
const JpegApiTable* jpeg_api_table();
const PluginListApiTable* plugin_list_api_table();
const UtilityApiTable* utility_api_table();
const UnicodeApiTable* unicode_api_table();
const LocaleApiTable* locale_api_table();
