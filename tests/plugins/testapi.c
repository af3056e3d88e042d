/* A test plug-in that probes the PluginApi record: TestApiProbe() answers a
 * text of one line per probe (compared with testapi.golden), TestApiFail()
 * raises the error text it registered through the machine. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "pantomime/plugin_api.h"
#include "plugin_log.h"

static const PluginApi *api;
static const VmApiTable *vm;
static int fail_code;

static char out[8192];
static size_t used;

static void line(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  used += (size_t)vsnprintf(out + used, sizeof out - used, format, args);
  va_end(args);
  if (used >= sizeof out - 1) used = sizeof out - 2;
  out[used++] = '\n';
  out[used] = '\0';
}

/* The indices of a table's NULL slots. */
static void nulls(const char *name, const void *table, size_t size)
{
  PluginApiFunc slots[128];
  char text[512] = "";
  size_t i, n = size / sizeof(PluginApiFunc), at = 0;
  memcpy(slots, table, size);
  for (i = 0; i < n; i++)
    if (!slots[i]) at += (size_t)snprintf(text + at, sizeof text - at, " %u", (unsigned)i);
  line("%s %u slots, NULL at:%s", name, (unsigned)n, at ? text : " none");
}

static void probe_tables(void)
{
  const void *const *tables = (const void *const *)&api->stdlib;
  int i, present = 0;
  for (i = 0; i < 16; i++) present += tables[i] != NULL;
  line("PluginApi %u.%u, %d tables, then %s", api->version, api->revision, present, tables[16] ? "more" : "NULL");
  nulls("StdLib", api->stdlib, sizeof(StdLibApiTable));
  nulls("System", api->system, sizeof(SystemApiTable));
  nulls("Requester", api->requester, sizeof(RequesterApiTable));
  nulls("Font", api->font, sizeof(FontApiTable));
  nulls("FreeType", api->freetype, sizeof(FreeTypeApiTable));
  nulls("Vm", api->vm, sizeof(VmApiTable));
  nulls("Zlib", api->zlib, sizeof(ZlibApiTable));
  nulls("Jpeg", api->jpeg, sizeof(JpegApiTable));
  nulls("PluginList", api->pluginlist, sizeof(PluginListApiTable));
  nulls("Utility", api->utility, sizeof(UtilityApiTable));
  nulls("Unicode", api->unicode, sizeof(UnicodeApiTable));
  nulls("Locale", api->locale, sizeof(LocaleApiTable));
}

static void probe_fonts(void)
{
  const BuiltinFontsApiTable *fonts = api->builtinfonts;
  const FreeTypeApiTable *ft = api->freetype;
  FT_Library library;
  FT_Face face;
  line("BuiltinFonts %u %u %u %u", fonts->sizes[0], fonts->sizes[1], fonts->sizes[2], fonts->zero);
  if (((FT_Error(*)(FT_Library *))ft->FT_Init_FreeType)(&library)) return;
  if (!((FT_Error(*)(FT_Library, const FT_Byte *, FT_Long, FT_Long, FT_Face *))ft->FT_New_Memory_Face)(
          library, fonts->faces[0], (FT_Long)fonts->sizes[0], 0, &face)) {
    line("first face \"%s\" \"%s\"", face->family_name, face->style_name);
    ((FT_Error(*)(FT_Face))ft->FT_Done_Face)(face);
  }
  ((FT_Error(*)(FT_Library))ft->FT_Done_FreeType)(library);
  line("FT_MulFix 0x18000 x 0x20000 = 0x%lx", ft->api_ft_mulfix(0x18000, 0x20000));
}

static void probe_utility(void)
{
  const UtilityApiTable *u = api->utility;
  const UnicodeApiTable *uc = api->unicode;
  const StdLibApiTable *std = api->stdlib;
  char md5[33] = "";
  u->api_md5_hex("abc", 3, md5);
  line("api_crc32(\"\") 0x%08X, api_crc32(\"abc\") 0x%08X", u->api_crc32("", 0), u->api_crc32("abc", 3));
  line("api_md5_hex(\"abc\") %s", md5);
  line("round_to_int 2.5 %d, 3.5 %d, -2.5 %d", std->round_to_int(2.5), std->round_to_int(3.5),
       std->round_to_int(-2.5));
  line("api_utf8_char_count \"Gr\xC3\xBC\xC3\x9F" "e\" %d, malformed %d", uc->api_utf8_char_count("Gr\xC3\xBC\xC3\x9F" "e"),
       uc->api_utf8_char_count("Gr\xC3("));
}

static void probe_zlib(void)
{
  const ZlibApiTable *z = api->zlib;
  const char *text = "a zlib round trip through the plug-in tables, a zlib round trip";
  unsigned char packed[256], unpacked[256];
  z_stream s;
  uLong packed_size, unpacked_size;
  memset(&s, 0, sizeof s);
  ((int (*)(z_streamp, int, const char *, int))z->deflateInit_)(&s, 9, ZLIB_VERSION, (int)sizeof s);
  s.next_in = (Bytef *)text;
  s.avail_in = (uInt)strlen(text);
  s.next_out = packed;
  s.avail_out = sizeof packed;
  ((int (*)(z_streamp, int))z->deflate)(&s, Z_FINISH);
  packed_size = s.total_out;
  ((int (*)(z_streamp))z->deflateEnd)(&s);
  memset(&s, 0, sizeof s);
  ((int (*)(z_streamp, const char *, int))z->inflateInit_)(&s, ZLIB_VERSION, (int)sizeof s);
  s.next_in = packed;
  s.avail_in = (uInt)packed_size;
  s.next_out = unpacked;
  s.avail_out = sizeof unpacked;
  ((int (*)(z_streamp, int))z->inflate)(&s, Z_FINISH);
  unpacked_size = s.total_out;
  ((int (*)(z_streamp))z->inflateEnd)(&s);
  line("zlib round trip: %s, %s", packed_size < strlen(text) ? "packed smaller" : "not packed",
       unpacked_size == strlen(text) && memcmp(unpacked, text, unpacked_size) == 0 ? "unpacked equal" : "broken");
}

static void probe_plugins(void)
{
  const PluginListApiTable *pl = api->pluginlist;
  PluginListItem *items = pl->plugin_list_snapshot(), *i;
  char text[512] = "";
  size_t at = 0;
  int n = 0;
  for (i = items; i; i = i->next, n++) at += (size_t)snprintf(text + at, sizeof text - at, " %s", i->info->modulename);
  line("plugin_list_snapshot %d items:%s, %s", n, text,
       items && items[0].next == &items[1] && (n < 2 || items[1].next == NULL) ? "linked in order" : "not linked");
  pl->mem_free(items);
}

static void probe_time(void)
{
  const StdLibApiTable *std = api->stdlib;
  int64_t zero = 0;
  const PluginTime *t = std->api_localtime(&zero);
  char text[64] = "";
  int result;
  line("api_localtime(0) size %u: %d %d %d %d %d %d %d %d %d", (unsigned)t->size, t->sec, t->min, t->hour, t->mday,
       t->mon, t->year, t->wday, t->yday, t->isdst);
  std->api_strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", t);
  line("api_strftime %s", text);
  errno = 0;
  result = std->api_gettimeofday_unsupported(NULL, NULL);
  line("api_gettimeofday_unsupported %d, errno ENOSYS %s", result,
       *std->api_errno_location() == ENOSYS ? "yes" : "no");
}

static int cmd_probe(struct VmState *s)
{
  used = 0;
  out[0] = '\0';
  probe_tables();
  probe_fonts();
  probe_utility();
  probe_zlib();
  probe_plugins();
  probe_time();
  line("plugin_error_text_add(\"Plug fail\") %d", fail_code);
  if (used) out[--used] = '\0';
  vm->vm_push_string(s, out);
  return 1;
}

static int cmd_fail(struct VmState *s)
{
  vm->api_vm_error(s, fail_code);
  return 0;
}

static const PluginCommand commands[] = {{"TestApiProbe", cmd_probe}, {"TestApiFail", cmd_fail}, {NULL, NULL}};

PM_PLUGIN_EXPORT int InitPlugin(PluginInfo *info, const PluginApi *given, const char *path)
{
  module_from_file(path);
  mark("InitPlugin");
  api = given;
  vm = api->vm;
  fail_code = ((const SystemApiTable *)api->system)->plugin_error_text_add("Plug fail");
  info->capabilities = PLUGINCAPS_LIBRARY;
  info->version = 1;
  info->name = "Test PluginApi";
  info->modulename = module;
  return 1;
}

PM_PLUGIN_EXPORT void ClosePlugin(void) {}
PM_PLUGIN_EXPORT const char *GetBaseTable(void) { return NULL; }
PM_PLUGIN_EXPORT const PluginCommand *GetCommands(void) { return commands; }
PM_PLUGIN_EXPORT const PluginConstant *GetConstants(void) { return NULL; }
PM_PLUGIN_EXPORT int InitLibrary(struct VmState *s)
{
  (void)s;
  return 0;
}
PM_PLUGIN_EXPORT void _FreeLibrary(struct VmState *s) { (void)s; }
