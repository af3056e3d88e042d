/* A test plug-in that probes the PluginApi record: TestApiProbe() answers a
 * text of one line per probe (compared with testapi.golden), TestApiFail()
 * raises the error text it registered through the machine.
 * TestApiFramedBrush(id, width, height, mode) makes a scalable brush over
 * the plug-in's own picture (a green frame one pixel wide around a red left
 * and a blue right half, drawn afresh at every size) and answers
 * api_create_brush's code; mode 1: the picture refuses to be transformed,
 * mode 2: its pixels are of another size than the brush's.
 * TestApiLend(id) locks a brush for writing and holds it until
 * TestApiGiveBack() or the end; it answers 1 when the lock was granted. */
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

/* InitPlugin stores both pointers, and the commands use them without a check, so nothing below may
   run before it. */
static const PluginApi *api;
static const VmApiTable *vm;
/* The code the host gave for the registered text; TestApiFail raises it and the probe prints it. */
static int fail_code;

/* The probe's answer grows here: used is its length without the terminator, line() appends to it
   and cmd_probe resets it. */
static char out[8192];
static size_t used;

static void line(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  /* vsnprintf answers the length the text wanted, not what fitted, so used can pass the end of the
     buffer here. */
  used += (size_t)vsnprintf(out + used, sizeof out - used, format, args);
  va_end(args);
  /* A text that was cut has its end pulled back to leave room for two bytes: with 8192 bytes used
     becomes 8190, the newline goes to 8190 and the terminator to 8191. Later lines then just
     rewrite that newline. */
  if (used >= sizeof out - 1) used = sizeof out - 2;
  out[used++] = '\n';
  out[used] = '\0';
}

/* The indices of a table's NULL slots. */
static void nulls(const char *name, const void *table, size_t size)
{
  /* The table is copied and read as a plain row of function pointers, so it must consist of such
     slots alone and have no more than 128 of them. */
  PluginApiFunc slots[128];
  char text[512] = "";
  size_t i, n = size / sizeof(PluginApiFunc), at = 0;
  memcpy(slots, table, size);
  for (i = 0; i < n; i++)
    if (!slots[i]) at += (size_t)snprintf(text + at, sizeof text - at, " %u", (unsigned)i);
  /* at stays 0 when no slot was NULL, and the line then says "none". */
  line("%s %u slots, NULL at:%s", name, (unsigned)n, at ? text : " none");
}

static void probe_tables(void)
{
  /* The record's members from stdlib on are read as an array of pointers. This relies on 16 table
     pointers lying side by side with one more pointer-sized word behind them, which tables[16]
     reads as the end mark. */
  const void *const *tables = (const void *const *)&api->stdlib;
  int i, present = 0;
  for (i = 0; i < 16; i++) present += tables[i] != NULL;
  line("PluginApi %u.%u, %d tables, then %s", api->version, api->revision, present, tables[16] ? "more" : "NULL");
  nulls("StdLib", api->stdlib, sizeof(StdLibApiTable));
  nulls("System", api->system, sizeof(SystemApiTable));
  nulls("Dos", api->dos, sizeof(DosApiTable));
  nulls("Graphics", api->graphics, sizeof(GraphicsApiTable));
  nulls("Audio", api->audio, sizeof(AudioApiTable));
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

/* BuiltinFonts holds sizes and font data instead of functions, so it is tested by opening its
   first face with the host's FreeType rather than by nulls(). */
static void probe_fonts(void)
{
  const BuiltinFontsApiTable *fonts = api->builtinfonts;
  const FreeTypeApiTable *ft = api->freetype;
  FT_Library library;
  FT_Face face;
  line("BuiltinFonts %u %u %u %u", fonts->sizes[0], fonts->sizes[1], fonts->sizes[2], fonts->zero);
  /* The table's slots have a general function type; a call is defined only through the function's
     real type, hence the casts. FreeType answers 0 for success, and a failure here leaves the
     later lines out, which the golden file then shows. */
  if (((FT_Error(*)(FT_Library *))ft->FT_Init_FreeType)(&library)) return;
  /* FreeType does not copy a memory face's data, so the font bytes must stay in place until
     FT_Done_Face, which in turn comes before the library is closed. */
  if (!((FT_Error(*)(FT_Library, const FT_Byte *, FT_Long, FT_Long, FT_Face *))ft->FT_New_Memory_Face)(
          library, fonts->faces[0], (FT_Long)fonts->sizes[0], 0, &face)) {
    line("first face \"%s\" \"%s\"", face->family_name, face->style_name);
    ((FT_Error(*)(FT_Face))ft->FT_Done_Face)(face);
  }
  ((FT_Error(*)(FT_Library))ft->FT_Done_FreeType)(library);
  /* The factors are 16.16 fixed point: 1.5 times 2.0 is 3.0, or 0x30000. This is plain arithmetic
     and works after the library was closed. */
  line("FT_MulFix 0x18000 x 0x20000 = 0x%lx", ft->api_ft_mulfix(0x18000, 0x20000));
}

static void probe_utility(void)
{
  const UtilityApiTable *u = api->utility;
  const UnicodeApiTable *uc = api->unicode;
  const StdLibApiTable *std = api->stdlib;
  /* 32 hex digits and the terminator. */
  char md5[33] = "";
  u->api_md5_hex("abc", 3, md5);
  line("api_crc32(\"\") 0x%08X, api_crc32(\"abc\") 0x%08X", u->api_crc32("", 0), u->api_crc32("abc", 3));
  line("api_md5_hex(\"abc\") %s", md5);
  /* The halves show how ties are rounded: to even would give 2, 4 and -2, away from zero 3, 4 and
     -3. */
  line("round_to_int 2.5 %d, 3.5 %d, -2.5 %d", std->round_to_int(2.5), std->round_to_int(3.5),
       std->round_to_int(-2.5));
  /* The literal is split before "e" because the letter would otherwise be read as one more hex
     digit of \x9F. The text has five characters in seven bytes; in the malformed one a lead byte
     is followed by "(", which cannot continue it. */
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
  /* Zeroed allocator fields make zlib use its own allocation. The deflateInit and inflateInit
     macros have no address to put in a table, so the functions behind them are called with the
     version and structure size the macros would pass. */
  memset(&s, 0, sizeof s);
  ((int (*)(z_streamp, int, const char *, int))z->deflateInit_)(&s, 9, ZLIB_VERSION, (int)sizeof s);
  s.next_in = (Bytef *)text;
  s.avail_in = (uInt)strlen(text);
  s.next_out = packed;
  /* The output buffer is far larger than the 63-byte text, so a single call with Z_FINISH can
     complete the stream. */
  s.avail_out = sizeof packed;
  ((int (*)(z_streamp, int))z->deflate)(&s, Z_FINISH);
  /* Saved now because the structure is zeroed and reused for unpacking. */
  packed_size = s.total_out;
  ((int (*)(z_streamp))z->deflateEnd)(&s);
  /* This must follow deflateEnd: zeroing earlier would lose the pointer to the packing state. */
  memset(&s, 0, sizeof s);
  ((int (*)(z_streamp, const char *, int))z->inflateInit_)(&s, ZLIB_VERSION, (int)sizeof s);
  s.next_in = packed;
  s.avail_in = (uInt)packed_size;
  s.next_out = unpacked;
  s.avail_out = sizeof unpacked;
  ((int (*)(z_streamp, int))z->inflate)(&s, Z_FINISH);
  unpacked_size = s.total_out;
  ((int (*)(z_streamp))z->inflateEnd)(&s);
  /* The terminator was never packed, so lengths are compared with strlen and the content with
     memcmp. The repeated phrase gives deflate something to shorten. */
  line("zlib round trip: %s, %s", packed_size < strlen(text) ? "packed smaller" : "not packed",
       unpacked_size == strlen(text) && memcmp(unpacked, text, unpacked_size) == 0 ? "unpacked equal" : "broken");
}

static void probe_plugins(void)
{
  const PluginListApiTable *pl = api->pluginlist;
  /* The snapshot is both an array and a linked list; the loop follows next, and the check below
     compares that link with the array position. */
  PluginListItem *items = pl->plugin_list_snapshot(), *i;
  char text[512] = "";
  size_t at = 0;
  int n = 0;
  for (i = items; i; i = i->next, n++) at += (size_t)snprintf(text + at, sizeof text - at, " %s", i->info->modulename);
  /* "linked in order" needs exactly two items: the first must point at its array neighbour and the
     second must end the list. One item or three would read "not linked". */
  line("plugin_list_snapshot %d items:%s, %s", n, text,
       items && items[0].next == &items[1] && (n < 2 || items[1].next == NULL) ? "linked in order" : "not linked");
  /* One call gives the whole snapshot back, so the items must not be read after it. */
  pl->mem_free(items);
}

static void probe_time(void)
{
  const StdLibApiTable *std = api->stdlib;
  /* Second 0 is midnight of 1 January 1970 in UTC, a Thursday. The test sets TZ=UTC, without which
     the line would depend on the machine's time zone. */
  int64_t zero = 0;
  const PluginTime *t = std->api_localtime(&zero);
  char text[64] = "";
  int result;
  line("api_localtime(0) size %u: %d %d %d %d %d %d %d %d %d", (unsigned)t->size, t->sec, t->min, t->hour, t->mday,
       t->mon, t->year, t->wday, t->yday, t->isdst);
  std->api_strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", t);
  line("api_strftime %s", text);
  /* Cleared first so that an ENOSYS found afterwards must come from this call. It is read through
     the host's own errno address. */
  errno = 0;
  result = std->api_gettimeofday_unsupported(NULL, NULL);
  line("api_gettimeofday_unsupported %d, errno ENOSYS %s", result,
       *std->api_errno_location() == ENOSYS ? "yes" : "no");
}

static void probe_files(void)
{
  const DosApiTable *dos = api->dos;
  const StdLibApiTable *std = api->stdlib;
  char name[1024], small[8], text[1024], read_back[16] = "";
  int64_t offset = 0, size = 0;
  PluginExamine ex;
  PluginLinkedFileName parts;
  PluginVirtualFile window;
  PluginStat st;
  void *f;
  /* The result is stored before line() is called, because C does not fix the order in which
     arguments are evaluated and api_stat needs the name already filled in. */
  int made = dos->api_temp_file_name(name);
  line("api_temp_file_name %d, exists %s", made, std->api_stat(name, &st) == 0 ? "yes" : "no");
  line("api_temp_file_name_tags in 8 bytes %d", dos->api_temp_file_name_tags(small, sizeof small, NULL));
  line("api_add_temp_file %d", dos->api_add_temp_file(name));
  /* The second text is one byte shorter than the first, so the size printed below tells a replaced
     file (5) from one merely overwritten at its start (6). */
  made = dos->api_write_file(name, "hello!", 6, NULL, 1);
  line("api_write_file directly %d, then through memory %d", made, dos->api_write_file(name, "hello", 5, NULL, 0));
  if (dos->api_examine_path(name, 0, &ex))
    line("api_examine_path size %u, directory %u, path %s, comment \"%s\", year %s", (unsigned)ex.size,
         ex.directory, strcmp(ex.path, name) == 0 ? "the name" : ex.path, ex.comment,
         ex.modification.year >= 2024 ? "now" : "wrong");
  /* With PLUGINEXAMINE_COPY the two strings belong to the caller and go back through the table's
     free; the call above, without the flag, leaves nothing to free. */
  if (dos->api_examine_path(name, PLUGINEXAMINE_COPY, &ex)) {
    line("api_examine_path copied: path %s, comment %s", strcmp(ex.path, name) == 0 ? "the name" : ex.path,
         ex.comment ? ex.comment : "NULL");
    std->free(ex.path);
    std->free(ex.comment);
  }
  f = dos->api_file_open(name, 0);
  if (f && dos->api_examine_file(f, 0, &ex)) line("api_examine_file size %u", (unsigned)ex.size);
  /* The window starts at byte 1 and is 3 long, so of "hello" it covers "ell". */
  window.file = f;
  window.data = NULL;
  window.offset = 1;
  window.size = 3;
  window.name = "part.txt";
  if (f && dos->api_virtual_file_name(text, sizeof text, &window)) {
    void *g = dos->api_file_open(text, 0);
    /* At most 15 bytes are read into 16, so the count read can serve as the index of the
       terminator. */
    if (g) read_back[dos->vfs_read(g, read_back, 15)] = '\0';
    if (g) dos->vfs_close(g);
    line("api_virtual_file_name reads \"%s\", ends \"%s\"", read_back, dos->file_part(text));
  }
  /* The file stays open until here because the virtual name made from it was read through f. */
  if (f) dos->vfs_close(f);
  /* The same window over memory: data takes the place of the file, while offset, size and name
     stay as set above. */
  window.file = NULL;
  window.data = "abc";
  /* Emptied so that the text of the file window cannot pass for this one if the open fails. */
  read_back[0] = '\0';
  if (dos->api_virtual_file_name(text, sizeof text, &window)) {
    void *g = dos->api_file_open(text, 0);
    if (g) read_back[dos->vfs_read(g, read_back, 15)] = '\0';
    if (g) dos->vfs_close(g);
    line("api_virtual_file_name of a memory block reads \"%s\", ends \"%s\"", read_back, dos->file_part(text));
  }
  dos->api_linked_file_name(":::chunk100:5*inner.png?/data/box.pmx", text, sizeof text, &offset, &size);
  line("api_linked_file_name %s %d %d", text, (int)offset, (int)size);
  /* offset and size still hold what the linked name gave, so this line shows what the call writes
     for a plain name. */
  dos->api_linked_file_name("plain.png", text, sizeof text, &offset, &size);
  line("api_linked_file_name %s %d %d", text, (int)offset, (int)size);
  /* A linked name again, this time with a buffer of 8 bytes; only the answer is printed, not the
     buffer. */
  made = dos->api_linked_file_name(":::chunk100:5*inner.png?/data/box.pmx", small, sizeof small, &offset, &size);
  line("api_linked_file_name in 8 bytes %d", made);
  if (dos->api_parse_linked_file(":::chunk100:5*inner.png?/data/box.pmx", &parts))
    line("api_parse_linked_file %s %s %s %u %u", parts.container, parts.inner, parts.extension,
         (unsigned)parts.offset, (unsigned)parts.size);
  line("api_parse_linked_file of a plain name %d", dos->api_parse_linked_file("plain.png", &parts));
}

/* Pixels of that colour; the alpha byte of a pixel buffer is not drawn. */
static int count_of(const uint32_t *pixels, int n, uint32_t rgb)
{
  int i, count = 0;
  for (i = 0; i < n; i++) count += (pixels[i] & 0xFFFFFFu) == rgb;
  return count;
}

static void probe_drawing(void)
{
  const GraphicsApiTable *g = api->graphics;
  static uint32_t buffer[8 * 8];
  /* Tag 2 carries the row length in pixels and tag 1 the pixel format, as the lock in probe_brush
     shows. The arrays are zeroed and one entry longer than what is set, which leaves an entry with
     tag 0 at the end. */
  PluginTagItem row[2], rgb16[3];
  const int32_t triangle[] = {10, 10, 13, 10, 10, 13};
  uint16_t small[4 * 2] = {0};
  memset(row, 0, sizeof row);
  memset(rgb16, 0, sizeof rgb16);
  row[0].tag = 2;
  row[0].value = 8;
  memset(buffer, 0, sizeof buffer);
  line("api_fill_rect without a row length %d", g->api_fill_rect(buffer, 0, 0, 8, 8, 0xFFFFFFFFu, 0, NULL));
  g->api_fill_rect(buffer, 1, 1, 3, 2, 0x11112233u, 0, row);
  /* Six pixels are expected. Index 9 is (1,1), 11 is (3,1) and 19 is (3,2) in rows of 8, so the
     corners show that the block is in the right place. */
  line("api_fill_rect 3 x 2: %d of 0x112233 at (1,1) to (3,2): %s", count_of(buffer, 64, 0x112233u),
       (buffer[9] & buffer[11] & buffer[19] & 0xFFFFFFu) == 0x112233u ? "yes" : "no");
  /* Pixel (7,0) lies outside the rectangle and is still 0, so the blend with alpha 0x80 has black
     under it. */
  g->api_write_pixel(buffer, 7, 0, 0x80FFFFFFu, 1, row);
  line("api_write_pixel half over black 0x%06X", buffer[7] & 0xFFFFFFu);
  g->api_draw_line(buffer, 0, 7, 7, 7, 0xFF00FF00u, 0, row);
  /* Row 7 starts at 7 * 8 = 56. */
  line("api_draw_line across row 7: %d green", count_of(buffer + 56, 8, 0x00FF00u));
  memset(buffer, 0, sizeof buffer);
  g->api_fill_polygon(buffer, triangle, 3, 0xFF0000FFu, 0, row);
  /* The triangle's smallest corner is (10,10), outside the 8 x 8 buffer; moved to the origin it
     covers (0,0). Index 27 is (3,3), beyond its slanted side. */
  line("api_fill_polygon moved to the corner: %d blue, (0,0) 0x%06X, (3,3) 0x%06X", count_of(buffer, 64, 0x0000FFu),
       buffer[0] & 0xFFFFFFu, buffer[27] & 0xFFFFFFu);
  rgb16[0].tag = 2;
  rgb16[0].value = 4;
  rgb16[1].tag = 1;
  rgb16[1].value = 4;
  /* The 16-bit buffer is passed through a uint32_t pointer and the format tag tells the real pixel
     size. The fill covers row 1 alone, so small[0] should stay 0 and small[4] should be pure red,
     0xF800. */
  g->api_fill_rect((uint32_t *)small, 0, 1, 4, 1, 0xFFFF0000u, 0, rgb16);
  line("api_fill_rect in RGB565: 0x%04X 0x%04X", small[0], small[4]);
}

/* The brush's ARGB pixels with its size and transparency kind. */
static uint32_t *brush_argb(ObjectRef brush, int32_t *width, int32_t *height, int32_t *kind)
{
  /* The three tags carry the addresses the call writes its answers to, and the fourth stays zero.
     The returned block belongs to the caller, who frees it with the table's mem_free. */
  PluginTagItem tags[4];
  memset(tags, 0, sizeof tags);
  tags[0].tag = 1;
  tags[0].pointer = width;
  tags[1].tag = 2;
  tags[1].pointer = height;
  tags[2].tag = 3;
  tags[2].pointer = kind;
  return ((const GraphicsApiTable *)api->graphics)->api_brush_argb(brush, tags);
}

static void probe_brush(void)
{
  const GraphicsApiTable *g = api->graphics;
  /* Brush 1 is the one the script made before the probe, 4 x 3 with a mask; the code below needs
     that size and that mask. No brush has the id 99. */
  ObjectRef brush = {1, NULL}, missing = {99, NULL};
  PluginBrushLock lock;
  PluginTagItem row[2];
  int32_t width = 0, height = 0, kind = -1;
  uint32_t *argb;
  void *token;
  memset(row, 0, sizeof row);
  line("api_lock_brush of a missing brush %s", g->api_lock_brush(missing, NULL, &lock) ? "locked" : "NULL");
  token = g->api_lock_brush(brush, NULL, &lock);
  if (!token) return;
  line("api_lock_brush %ux%u, format %u, %u bytes, row %s, mask %s, alpha %s, first 0x%06X", lock.width, lock.height,
       lock.format, lock.bytes_per_pixel, lock.row_pixels >= lock.width ? "wide enough" : "short",
       lock.mask ? "yes" : "no", lock.alpha ? "yes" : "no", ((uint32_t *)lock.pixels)[0] & 0xFFFFFFu);
  /* The drawing calls know nothing of the lock, so its row length and format are handed on as
     tags. */
  row[0].tag = 2;
  row[0].value = lock.row_pixels;
  row[1].tag = 1;
  row[1].value = lock.format;
  g->api_write_pixel((uint32_t *)lock.pixels, 3, 2, 0xFFFF0000u, 0, row);
  /* The mask has one bit a pixel with the leftmost in the highest bit, so clearing 0x80 of the
     first byte hits (0,0). */
  lock.mask[0] &= 0x7F; /* pixel (0, 0) transparent */
  g->api_unlock_brush(token);
  argb = brush_argb(brush, &width, &height, &kind);
  if (!argb) return;
  /* (0,0) shows the cleared mask bit, (1,0) a pixel left alone and (3,2), index 2 * 4 + 3 = 11,
     the red one written through the lock. */
  line("api_brush_argb %dx%d, transparency %d: (0,0) 0x%08X, (1,0) 0x%08X, (3,2) 0x%08X", width, height, kind,
       argb[0], argb[1], argb[2 * width + 3]);
  g->mem_free(argb);
}

/* Prints the first two pixels, so the brush must have at least two. */
static void argb_line(const char *what, ObjectRef brush)
{
  const GraphicsApiTable *g = api->graphics;
  int32_t width = 0, height = 0, kind = -1;
  uint32_t *argb = brush_argb(brush, &width, &height, &kind);
  if (!argb) {
    line("%s: no brush", what);
    return;
  }
  line("%s: %dx%d, transparency %d, 0x%08X 0x%08X", what, width, height, kind, argb[0], argb[1]);
  g->mem_free(argb);
}

static void probe_brush_making(struct VmState *s)
{
  const GraphicsApiTable *g = api->graphics;
  /* Rows are three entries long for a brush two wide: the third is padding that must not reach the
     brush, which becomes black, white over white, black. */
  const uint32_t black_white[] = {0xFF000000u, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0xFF000000u, 0};
  const uint32_t halves[] = {0x80FF0000u, 0x4000FF00u};
  PluginBrushPixels from;
  /* An id of 0 with a handle that is not NULL asks for an automatic brush; the 1 is a mere marker
     that the call is expected to replace. */
  ObjectRef two = {2, NULL}, three = {3, NULL}, four = {4, NULL}, automatic = {0, (void *)1}, hardware = {2, NULL};
  PluginBrushLock lock;
  void *token;
  int made;
  memset(&from, 0, sizeof from);
  from.pixels = black_white;
  from.row_pixels = 3;
  from.flags = 2;
  from.value = 0x000000;
  line("api_create_brush 2 with mask colour 0x000000 %d", g->api_create_brush(s, &two, 2, 2, &from));
  argb_line("brush 2", two);
  from.pixels = halves;
  from.row_pixels = 2;
  from.flags = 1;
  line("api_create_brush 3 with alpha %d", g->api_create_brush(s, &three, 2, 1, &from));
  argb_line("brush 3", three);
  /* Called before line() so that the handle is surely written when the next line compares it. */
  made = g->api_create_brush(s, &automatic, 2, 1, &from);
  line("api_create_brush automatic %d, handle %s", made, automatic.handle != (void *)1 ? "written back" : "unchanged");
  argb_line("automatic brush", automatic);
  /* Flag 4 announces picture callbacks, but the zeroed structure has none, so a refusal is
     expected. Id 4 is then still free for the empty brush made next. */
  from.flags = 4;
  line("api_create_brush with picture callbacks refused %s", g->api_create_brush(s, &four, 2, 1, &from) ? "yes" : "no");
  line("api_create_brush 4 empty %d", g->api_create_brush(s, &four, 5, 6, NULL));
  token = g->api_lock_brush(four, NULL, &lock);
  if (token) line("brush 4 locks %ux%u, mask %s", lock.width, lock.height, lock.mask ? "yes" : "no");
  /* Tried while the token is out, to show the code a lent brush answers; the real release comes
     after the unlock. */
  if (token) line("api_free_brush 4 while lent %d", g->api_free_brush(s, four));
  g->api_unlock_brush(token);
  /* The first release is a statement of its own because two calls among the arguments of line()
     could run in either order. */
  made = g->api_free_brush(s, four);
  line("api_free_brush 4 %d, again %s", made, g->api_free_brush(s, four) ? "an error" : "0");
  line("api_find_hardware_brush without an adapter %s", g->api_find_hardware_brush(&hardware, NULL) ? "found" : "NULL");
}

static void probe_blits(void)
{
  const GraphicsApiTable *g = api->graphics;
  uint32_t source[4 * 4], target[4 * 4];
  const uint8_t mask[4] = {0x80, 0x40, 0x00, 0x00}; /* row 0 column 0, row 1 column 1 */
  const uint8_t alpha[16] = {0, 0, 0, 0, 0, 255, 128, 0, 0, 0, 255, 0, 0, 0, 0, 0};
  PluginPixelBlit b;
  int i;
  /* The low byte of a pixel is 16 times its index, so the 2 x 2 piece at (1,1), indices 5, 6, 9
     and 10, reads 0x50, 0x60, 0x90, 0xA0. */
  for (i = 0; i < 16; i++) source[i] = 0xFF000000u | (uint32_t)(i * 0x10);
  memset(&b, 0, sizeof b);
  b.sx = 1;
  b.sy = 1;
  b.width = 2;
  b.height = 2;
  b.source_row_pixels = 4;
  b.destination_row_pixels = 4;
  b.format = 10;
  memset(target, 0, sizeof target);
  g->api_blit_pixels(target, source, &b);
  /* The piece lands at target indices 0, 1, 4 and 5; index 2 lies just right of it and must stay
     0. */
  line("api_blit_pixels (1,1) 2x2 to (0,0): 0x%02X 0x%02X 0x%02X 0x%02X, (2,0) 0x%02X", target[0] & 0xFF,
       target[1] & 0xFF, target[4] & 0xFF, target[5] & 0xFF, target[2] & 0xFF);
  memset(target, 0, sizeof target);
  b.mask = mask;
  b.mask_row_bytes = 1;
  g->api_blit_pixels(target, source, &b);
  line("api_blit_pixels through a mask: 0x%02X 0x%02X 0x%02X 0x%02X", target[0] & 0xFF, target[1] & 0xFF,
       target[4] & 0xFF, target[5] & 0xFF);
  memset(target, 0, sizeof target);
  b.mask = NULL;
  /* The alpha bytes are laid out like the source: at the piece's four places they are 255, 128, 0
     and 255, so full, half and no coverage occur in one blit. The mask is taken out first so that
     it has no part in the result. */
  b.alpha = alpha;
  b.alpha_row_bytes = 4;
  g->api_blit_pixels(target, source, &b);
  line("api_blit_pixels through alpha: 0x%02X 0x%02X 0x%02X 0x%02X", target[0] & 0xFF, target[1] & 0xFF,
       target[4] & 0xFF, target[5] & 0xFF);
  b.format = 8;
  line("api_blit_pixels of 3-byte pixels %d", g->api_blit_pixels(target, source, &b));
}

static void probe_windows(void)
{
  const GraphicsApiTable *g = api->graphics;
  ObjectRef display = {1, NULL}, found = {0, NULL};
  /* The address of a local variable serves as a pointer that is not NULL and yet no display's
     window. */
  void *window = NULL, *stranger = &window;
  int made = g->api_display_window_of(&display, &window);
  line("api_display_window_of display 1 %d, of a stranger's window %d", made,
       g->api_display_window_of(&found, &stranger));
}

static void probe_sample(void)
{
  const AudioApiTable *a = api->audio;
  PluginSampleLock lock;
  /* The second argument chooses between a copy (0) and the sample's own memory (1). The script
     made sample 1 with four frames, as many as are printed below. */
  void *token = a->api_lock_sample(1, 0, NULL, &lock);
  if (!token) {
    line("api_lock_sample NULL");
    return;
  }
  line("api_lock_sample copy: %u bytes, %d frames, %u channel, %u bits, %u Hz, flags %u, data %u %u %u %u",
       lock.size, lock.frames, lock.channels, lock.bits, lock.rate, lock.flags, (unsigned char)lock.data[0],
       (unsigned char)lock.data[1], (unsigned char)lock.data[2], (unsigned char)lock.data[3]);
  /* Written to the copy; the next lock, in place, shows whether the change came back to the sample
     at the unlock. */
  lock.data[0] = 7;
  a->api_unlock_sample(token);
  token = a->api_lock_sample(1, 1, NULL, &lock);
  if (!token) return;
  line("api_lock_sample in place after the copy came back: first %u", (unsigned char)lock.data[0]);
  /* A different byte from the one changed through the copy, so the third lock can show both
     changes side by side. */
  lock.data[1] = 9;
  a->api_unlock_sample(token);
  token = a->api_lock_sample(1, 0, NULL, &lock);
  if (!token) return;
  line("api_lock_sample after the change in place: %u %u", (unsigned char)lock.data[0], (unsigned char)lock.data[1]);
  a->api_unlock_sample(token);
  line("api_lock_sample of a missing sample %s",
       a->api_lock_sample(99, 1, NULL, &lock) ? "locked" : "NULL");
}

/* Runs the probes in the order of the golden file's lines. They share state: probe_brush and
   probe_sample work on objects the script made beforehand, and probe_brush_making adds brushes 2
   and 3 and an automatic one that it does not free. */
static int cmd_probe(struct VmState *s)
{
  /* Starts afresh, so a second call does not append to the first answer. */
  used = 0;
  out[0] = '\0';
  probe_tables();
  probe_fonts();
  probe_utility();
  probe_zlib();
  probe_plugins();
  probe_time();
  probe_files();
  probe_drawing();
  probe_brush();
  probe_brush_making(s);
  probe_blits();
  probe_windows();
  probe_sample();
  line("plugin_error_text_add(\"Plug fail\") %d", fail_code);
  /* The last newline goes because DebugPrint ends its output with one of its own. */
  if (used) out[--used] = '\0';
  vm->vm_push_string(s, out);
  return 1;
}

static int cmd_fail(struct VmState *s)
{
  /* The machine finds the text by the code, so the script's error reads "Plug fail" although no
     text is passed here. */
  vm->api_vm_error(s, fail_code);
  return 0;
}

/* The picture behind a brush. It owns pixels, a block of width * height ARGB values without
   padding; refuse makes transforms fail. */
struct framed {
  int width, height, refuse;
  uint32_t *pixels;
};

/* The new pixels are allocated before the old ones are freed, so when memory runs out the picture
   stays as it was and 0 is answered. On the first call pixels is NULL, which free accepts. */
static int frame_render(struct framed *f, int width, int height)
{
  uint32_t *pixels = malloc((size_t)width * (size_t)height * 4);
  int x, y;
  if (!pixels) return 0;
  /* At 4 x 3 the middle row is green, red, blue, green. At 16 x 12 the frame is still one pixel
     wide, with seven red (x 1 to 7) and seven blue (x 8 to 14) between, which a stretched picture
     would not give. */
  for (y = 0; y < height; y++)
    for (x = 0; x < width; x++)
      pixels[y * width + x] = x == 0 || y == 0 || x == width - 1 || y == height - 1 ? 0xFF00FF00u
                              : x < width / 2                                       ? 0xFFFF0000u
                                                                                    : 0xFF0000FFu;
  free(f->pixels);
  f->pixels = pixels;
  f->width = width;
  f->height = height;
  return 1;
}

/* Lends the buffer without giving it away: it stays the picture's and is valid until the next
   frame_render or frame_free. */
static uint32_t *frame_pixels(void *image, int *width, int *height, int *row, int *alpha)
{
  struct framed *f = image;
  *width = f->width;
  *height = f->height;
  *row = f->width;
  *alpha = 0;
  return f->pixels;
}

static int frame_transform(void *image, const PluginImageTransform *t, int width, int height)
{
  struct framed *f = image;
  /* Logged before refuse is looked at, so a refused transform leaves a line too. The matrix is
     used for the log alone; the drawing needs just the new size. */
  mark("TransformImage %g %g %g %g %dx%d", t->m11, t->m12, t->m21, t->m22, width, height);
  return !f->refuse && frame_render(f, width, height);
}

/* Called by the host once it is done with a picture it took. The size is logged first, as f is
   gone afterwards, and the tests count these lines to see that a picture goes back once. */
static void frame_free(void *image)
{
  struct framed *f = image;
  mark("FreeImage %dx%d", f->width, f->height);
  free(f->pixels);
  free(f);
}

static int cmd_framed_brush(struct VmState *s)
{
  const GraphicsApiTable *g = api->graphics;
  ObjectRef brush = {vm->arg_check_int(s, 1), NULL};
  int width = vm->arg_check_int(s, 2), height = vm->arg_check_int(s, 3), mode = vm->arg_opt_int(s, 4, 0), code;
  struct framed *f = calloc(1, sizeof *f);
  PluginBrushPixels from;
  /* Mode 2 draws the picture one pixel wider than the brush asked for, so that the host finds a
     size that does not match. */
  if (!f || !frame_render(f, mode == 2 ? width + 1 : width, height)) return 0;
  f->refuse = mode == 1;
  memset(&from, 0, sizeof from);
  /* Flag 4 selects the callbacks: pixels stays NULL and the host gets the picture through
     pixels_of. */
  from.flags = 4;
  from.image = f;
  from.pixels_of = frame_pixels;
  from.free_image = frame_free;
  from.transform = frame_transform;
  /* An answer of 0 hands f to the brush, and from then on frame_free releases it. With any other
     code the host does not call frame_free. */
  code = g->api_create_brush(s, &brush, width, height, &from);
  /* Freed directly and not through frame_free, so that the log counts only pictures given back by
     the host. */
  if (code) { /* the picture is still ours */
    free(f->pixels);
    free(f);
  }
  vm->vm_push_number(s, code);
  return 1;
}

/* The token of the brush now lent, or NULL. There is room for one, so a brush must come back
   before the next is lent. */
static void *lent;

static int cmd_lend(struct VmState *s)
{
  ObjectRef brush = {vm->arg_check_int(s, 1), NULL};
  PluginBrushLock lock;
  lent = ((const GraphicsApiTable *)api->graphics)->api_lock_brush(brush, NULL, &lock);
  vm->vm_push_number(s, lent != NULL);
  return 1;
}

static int cmd_give_back(struct VmState *s)
{
  (void)s;
  ((const GraphicsApiTable *)api->graphics)->api_unlock_brush(lent);
  /* Cleared so that the give-back in _FreeLibrary passes NULL and not a token already used. */
  lent = NULL;
  return 0;
}

/* The pair of NULLs ends the table. */
static const PluginCommand commands[] = {{"TestApiProbe", cmd_probe},
                                         {"TestApiFail", cmd_fail},
                                         {"TestApiFramedBrush", cmd_framed_brush},
                                         {"TestApiLend", cmd_lend},
                                         {"TestApiGiveBack", cmd_give_back},
                                         {NULL, NULL}};

PM_PLUGIN_EXPORT int InitPlugin(PluginInfo *info, const PluginApi *given, const char *path)
{
  /* First of all, because mark starts its line with the module name and info->modulename points at
     the same buffer. */
  module_from_file(path);
  mark("InitPlugin");
  api = given;
  vm = api->vm;
  /* Registered at load time, so the code exists before a script can call TestApiFail. */
  fail_code = ((const SystemApiTable *)api->system)->plugin_error_text_add("Plug fail");
  info->capabilities = PLUGINCAPS_LIBRARY;
  info->version = 1;
  info->name = "Test PluginApi";
  info->modulename = module;
  return 1;
}

PM_PLUGIN_EXPORT void ClosePlugin(void) {}
/* No table name: scripts call the commands as plain globals, as in TestApiProbe(). */
PM_PLUGIN_EXPORT const char *GetBaseTable(void) { return NULL; }
PM_PLUGIN_EXPORT const PluginCommand *GetCommands(void) { return commands; }
PM_PLUGIN_EXPORT const PluginConstant *GetConstants(void) { return NULL; }
PM_PLUGIN_EXPORT int InitLibrary(struct VmState *s)
{
  (void)s;
  return 0;
}
/* A brush still lent goes back here, after the player freed its brushes. */
PM_PLUGIN_EXPORT void _FreeLibrary(struct VmState *s)
{
  /* Also runs when nothing is lent, and then unlocks NULL. */
  cmd_give_back(s);
}
