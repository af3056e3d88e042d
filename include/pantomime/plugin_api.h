/* The function tables of the PluginApi record, slot by slot.
 *
 * PluginApi (plugin.h) points to sixteen tables in a fixed order; a plug-in
 * calls slot n of table t. Slots never move and are never reused; an empty
 * slot stays NULL and may not be called. The FreeType, zlib and libjpeg
 * slots hold those libraries' own functions (FreeType 2.12, zlib 1.2.13,
 * libjpeg API 62 as Debian ships them): a plug-in casts a slot to the
 * prototype of the library header of that name. The libjpeg slots come
 * without an error manager of the host: a plug-in installs its own (the
 * library's default one ends the program). Plain C11. */
#ifndef PANTOMIME_PLUGIN_API_H
#define PANTOMIME_PLUGIN_API_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "pantomime/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A slot whose prototype is a library's own (cast before calling). */
typedef void (*PluginApiFunc)(void);

/* The time record of the StdLib time slots (56 bytes). */
typedef struct PluginTime {
  uint64_t size; /* 56 */
  int32_t sec, min, hour, mday, mon, year, wday, yday, isdst;
  int32_t zero1;
  uint64_t zero2;
} PluginTime;

/* The stat record of api_fstat and api_stat (48 bytes). */
typedef struct PluginStat {
  uint8_t untouched1[8];
  uint32_t flags; /* PLUGINSTAT_* */
  uint8_t untouched2[4];
  uint64_t size;
  uint64_t atime, mtime, ctime; /* seconds since 1970 */
} PluginStat;
#define PLUGINSTAT_DIRECTORY 0x20000u
#define PLUGINSTAT_READ 0x1u
#define PLUGINSTAT_WRITE 0x2u
#define PLUGINSTAT_EXECUTE 0x8u

/* The date of the file layer's entry information. */
typedef struct PluginDate {
  int32_t second, minute, hour, day, month, year; /* day 1-31, month 0-11, full year */
} PluginDate;

/* A directory entry of api_dir_next and api_dir_examine. */
typedef struct PluginDirEntry {
  uint8_t reserved[8];
  const char *name; /* api_dir_next: the entry's name; api_dir_examine: NULL */
  uint32_t directory;
  uint32_t flags;
  uint32_t attributes;
  uint32_t reserved2;
} PluginDirEntry;

/* What api_examine_path and api_examine_file fill. With PLUGINEXAMINE_COPY
 * path and comment are copies the plug-in frees (comment NULL when there is
 * none); without it they point into buffers the next call overwrites. */
typedef struct PluginExamine {
  uint32_t directory;
  uint32_t reserved;
  uint64_t size;
  uint32_t flags;
  uint32_t reserved2;
  PluginDate creation, access, modification;
  char *path;
  char *comment;
} PluginExamine;
#define PLUGINEXAMINE_NOFOLLOW 0x1u /* no effect: the file layer always follows a path */
#define PLUGINEXAMINE_COPY 0x2u

/* What api_parse_linked_file fills: a linked-file name split into its parts
 * (each text at most 1023 characters). */
typedef struct PluginLinkedFileName {
  char container[1024]; /* empty for a name over a memory record */
  char inner[1024];
  char extension[1024]; /* of the inner name, dot included; may be empty */
  uint64_t offset;      /* the window in the container */
  uint64_t size;
} PluginLinkedFileName;

/* What api_virtual_file_name names: a memory block (file NULL: data and
 * size) or a window of an open file (file, offset, size). The extension of
 * name (may be NULL) ends the new name, so that loaders see the type. */
typedef struct PluginVirtualFile {
  void *file;
  const void *data;
  int64_t offset;
  int64_t size;
  const char *name;
} PluginVirtualFile;

/* Tag flag of api_system_attr: read the setting through an int32_t *. */
#define PLUGINATTR_GET 0x40000000u

/* api_script_position's answer. */
typedef struct PluginScriptPosition {
  int32_t line;
  int32_t reserved;
  const char *function; /* "----" when there is none */
  const char *file;
} PluginScriptPosition;

typedef struct StdLibApiTable {
  void *(*malloc)(size_t size);
  void *(*calloc)(size_t count, size_t size);
  void *(*realloc)(void *block, size_t size);
  void (*free)(void *block);
  char *(*strdup)(const char *text);
  FILE *(*api_fopen)(const char *name, const char *mode); /* name in the current TextMode */
  int (*fclose)(FILE *f);
  int (*fseek)(FILE *f, long offset, int whence);
  long (*ftell)(FILE *f);
  size_t (*fread)(void *buffer, size_t size, size_t count, FILE *f);
  size_t (*fwrite)(const void *buffer, size_t size, size_t count, FILE *f);
  int (*fgetc)(FILE *f);
  int (*fputc)(int c, FILE *f);
  int (*ferror)(FILE *f);
  int (*feof)(FILE *f);
  int (*vfprintf)(FILE *f, const char *format, va_list args);
  /* C99: the length needed, and the buffer always terminated. */
  int (*vsnprintf)(char *buffer, size_t size, const char *format, va_list args);
  int (*vprintf)(const char *format, va_list args);
  void (*qsort)(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
  int (*api_vsscanf_unsupported)(const char *text, const char *format, va_list args);
  double (*strtod)(const char *text, char **end);
  long (*strtol)(const char *text, char **end, int base);
  unsigned long (*strtoul)(const char *text, char **end, int base);
  int (*api_stricmp)(const char *a, const char *b);
  int (*api_strnicmp)(const char *a, const char *b, size_t n);
  int (*api_tolower)(int c);
  int (*api_toupper)(int c);
  char *(*api_strlwr)(char *text);
  char *(*api_strupr)(char *text);
  /* Prints a line and fails: -1 with errno ENOSYS. */
  int (*api_gettimeofday_unsupported)(void *tv, void *tz);
  int64_t (*api_time)(int64_t *out);
  int (*round_to_int)(double value); /* halves to the even neighbour */
  PluginTime *(*api_localtime)(const int64_t *time);
  PluginTime *(*api_gmtime)(const int64_t *time);
  char *(*api_asctime)(const PluginTime *time);
  char *(*api_ctime)(const int64_t *time);
  int64_t (*api_mktime)(PluginTime *time);
  size_t (*api_strftime)(char *buffer, size_t size, const char *format, const PluginTime *time);
  clock_t (*clock)(void);
  double (*api_difftime)(int64_t later, int64_t earlier, double *out);
  void (*api_clearerr)(FILE *f);
  int (*api_fileno)(FILE *f);
  int (*fflush)(FILE *f);
  int (*api_fstat)(int descriptor, PluginStat *out);
  int (*api_stat)(const char *name, PluginStat *out);
  PluginApiFunc null45;
  int (*ungetc)(int c, FILE *f);
  int (*api_rename)(const char *from, const char *to);
  int (*api_remove)(const char *name);
  int (*api_get_errno)(void);
  void (*api_set_errno)(int value);
  char *(*strerror)(int code);
  FILE *(*api_stdin)(void);
  FILE *(*api_stdout)(void);
  FILE *(*api_stderr)(void);
  int *(*api_errno_location)(void);
  int (*fputs)(const char *text, FILE *f);
  char *(*fgets)(char *buffer, int size, FILE *f);
} StdLibApiTable;

struct PluginHook;
struct CommandHook;
typedef int (*PluginCommandHookRun)(struct CommandHook *hook, struct VmState *state, VmApiNativeFunction function,
                                    void *user);
typedef void (*PluginCommandHookError)(struct CommandHook *hook, struct VmState *state, int code, void *user);
/* A plug-in event type's handler: kind 0 registration. */
typedef int (*PluginEventHandler)(struct VmState *state, void *event);

typedef struct SystemApiTable {
  int (*api_system_attrs)(PluginTagItem *items);
  int (*plugin_error_text_add)(const char *text); /* the new error code, from 1607 up */
  void (*set_error_arg_string)(const char *text);
  void (*set_error_arg_index)(int index);
  void (*error_text)(int code, char *buffer, int size);
  void (*current_time_sec_usec)(void *time_value);
  void (*timeval_sub)(void *a, const void *b);
  void (*timeval_add)(void *a, const void *b);
  int (*timeval_cmp)(const void *a, const void *b);
  void (*sleep_ms)(int ms);
  void (*date_now_text)(char *buffer, int size);
  void *(*api_mem_alloc)(size_t size, uint32_t flags); /* flag 1: cleared */
  void (*mem_free)(void *block);
  /* callback: the form of the kind, cast to PluginApiFunc */
  struct PluginHook *(*api_plugin_hook_add)(int kind, PluginApiFunc callback, void *user);
  int (*api_event_type_register)(const char *name, PluginEventHandler handler);
  PluginApiFunc plugin_event_post_main;
  PluginApiFunc display_hook_post_input;
  int (*api_object_type_register)(const char *name, PluginApiFunc attribute);
  void (*api_object_data_free)(void *header);
  PluginApiFunc api_add_file_type;
  int (*api_handle_events)(struct VmState *state, int flags);
  struct CommandHook *(*command_hook_add)(void *reserved1, void *reserved2, PluginCommandHookRun run,
                                          PluginCommandHookError error, void *user);
  void (*command_hook_free)(struct CommandHook *hook);
  int (*command_hook_add_function)(struct CommandHook *hook, VmApiNativeFunction function);
  void (*command_hook_set_error_callback)(struct CommandHook *hook, PluginCommandHookError error);
  PluginCommandHookError (*command_hook_error_callback)(struct CommandHook *hook);
  void (*command_hook_set_disabled)(struct CommandHook *hook, int disabled);
  PluginApiFunc plugin_event_post;
  int (*api_check_events)(struct VmState *state, int flags, int *stop);
  int (*api_wait_event)(struct VmState *state, int value);
  void *(*create_lock)(void);
  void (*destroy_lock)(void *lock);
  void (*obtain_lock)(void *lock);
  void (*release_lock)(void *lock);
  void (*plugin_hook_set_disabled)(struct PluginHook *hook, int disabled);
  void (*plugin_hook_remove)(struct PluginHook *hook);
  /* operations: an array of PluginApiFunc, one (kind 0) or three (kind 1) */
  int (*api_event_type_register_ops)(const char *name, int kind, const PluginApiFunc *operations);
  void (*debug_print)(const char *format, ...);
  int (*timer_adapter_fired)(void *handle);
  int (*set_timer_adapter)(PluginInfo *info, uint32_t flags);
  PluginApiFunc date_now_fields;
  char *(*text_convert_encoding)(const char *text, int from, int to);
  void (*mem_free2)(void *block);
  int (*plugin_add_loader)(PluginInfo *info, uint32_t capability);
  void (*plugin_remove_loader)(PluginInfo *info, uint32_t capability);
  int (*plugin_set_loader_flags)(PluginInfo *info, uint32_t capability, uint32_t flags);
  PluginApiFunc user_event_dispatch;
  int (*api_script_position)(struct VmState *state, PluginScriptPosition *out);
  int (*user_event_find)(const char *name, const PluginTagItem *tags);
  int (*api_is_utf8_mode)(void);
  int (*api_run_error_handler)(struct VmState *state, int code);
  int (*api_strcmp_case)(const char *a, const char *b, uint32_t flags);
  int (*api_random_bytes)(void *buffer, size_t size);
  int (*api_system_path)(int kind, char *buffer, size_t size);
} SystemApiTable;

typedef struct DosApiTable {
  void *(*api_file_open)(const char *name, uint32_t mode);
  int (*vfs_close)(void *file);
  int64_t (*api_file_seek)(void *file, int64_t offset, int mode);
  int64_t (*vfs_read)(void *file, void *buffer, int64_t count);
  int64_t (*vfs_write)(void *file, const void *buffer, int64_t count);
  int (*vfs_getc)(void *file);
  int (*vfs_putc)(void *file, int c);
  int (*vfs_eof)(void *file);
  int (*remove_path)(const char *name);
  void *(*api_dir_open)(const char *name, uint32_t flags);
  void (*vfs_closedir)(void *dir);
  const char *(*vfs_dir_name)(void *dir);
  int (*api_dir_examine)(void *dir, PluginDirEntry *out);
  int (*vfs_dir_check)(void *dir);
  void (*empty14)(void);
  int (*api_dir_next)(void *dir, uint32_t flags, PluginDirEntry *out);
  int (*make_directory)(const char *name);
  int (*rename_path)(const char *from, const char *to);
  int (*dos_current_dir)(char *buffer, int size);
  int (*api_temp_file_name)(char *buffer);
  int (*path_add_part)(char *buffer, const char *name, size_t size);
  const char *(*path_part_end)(const char *path);
  const char *(*file_part)(const char *path);
  int (*api_linked_file_name)(const char *name, char *buffer, size_t size, int64_t *offset, int64_t *length);
  int (*api_examine_path)(const char *name, uint32_t flags, PluginExamine *out);
  int64_t (*vfs_seek)(void *file, int64_t offset, int mode);
  uint32_t (*vfs_stream_flags)(void *file);
  int (*api_examine_file)(void *file, uint32_t flags, PluginExamine *out);
  int (*api_write_file)(const char *name, const void *data, int64_t size, void *reserved, uint32_t flags);
  int (*api_parse_linked_file)(const char *name, PluginLinkedFileName *parts);
  int (*vfs_flush)(void *file);
  int (*api_temp_file_name2)(char *buffer);
  void *(*api_file_open_tags)(const char *name, uint32_t mode, const PluginTagItem *tags);
  int (*api_add_temp_file)(const char *name);
  int (*api_virtual_file_name)(char *buffer, size_t size, const PluginVirtualFile *record);
  int (*api_temp_file_name_tags)(char *buffer, size_t size, const PluginTagItem *tags);
} DosApiTable;

/* What api_lock_brush fills (64 bytes). */
typedef struct PluginBrushLock {
  void *pixels;
  uint32_t row_pixels;
  uint32_t reserved1;
  uint8_t *alpha; /* NULL without an alpha plane */
  uint32_t alpha_row_bytes;
  uint32_t reserved2;
  uint8_t *mask; /* 1 bit a pixel, most significant first; NULL without a mask */
  uint32_t mask_row_bytes;
  uint32_t format; /* PixelFormat */
  uint32_t bytes_per_pixel;
  uint32_t width, height;
  uint32_t reserved3;
} PluginBrushLock;

/* What api_lock_bitmap fills. */
typedef struct PluginBitmapLock {
  void *pixels;
  uint32_t row_pixels;
  uint32_t format; /* PixelFormat */
  uint32_t bytes_per_pixel;
  uint32_t width, height;
  uint32_t reserved;
} PluginBitmapLock;

/* An application icon of app_icons_get's list: ARGB, top row first. */
typedef struct PluginAppIcon {
  struct PluginAppIcon *next;
  uint32_t *pixels;
  int32_t width, height;
  uint32_t flags; /* 1 the default icon, 2 a selected variant */
} PluginAppIcon;

/* The pixels of a plug-in's picture as its last rendering left them:
 * 0xAARRGGBB, *pixelsperrow to a row, *alpha non-zero when the alpha bytes
 * count. They stay the plug-in's. */
typedef uint32_t *(*PluginPicturePixelsFunc)(void *image, int *width, int *height, int *pixelsperrow, int *alpha);

/* What api_create_brush makes a brush from (pixels NULL: an empty brush).
 * With flag 4 the brush is scalable: it keeps image and renders it again
 * through transform (a PluginTransformImageFunc) at every scale or turn,
 * taking the result from pixels_of, which must then give exactly the size
 * asked for; pixels NULL takes the first look from pixels_of as well. The
 * brush owns image once it is made (free_image runs when the brush goes);
 * after a failure it stays the plug-in's. */
typedef struct PluginBrushPixels {
  const uint32_t *pixels; /* 0xAARRGGBB */
  int32_t row_pixels;
  uint32_t value; /* flag 2: the mask colour 0xRRGGBB */
  uint32_t flags; /* 1 an alpha plane from the pixels' alpha, 2 a mask colour, 4 picture callbacks */
  uint32_t reserved;
  void *image; /* flag 4: the plug-in's picture, with its three callbacks */
  PluginPicturePixelsFunc pixels_of;
  void (*free_image)(void *image); /* may be NULL */
  int (*transform)(void *image, const PluginImageTransform *transform, int width, int height);
} PluginBrushPixels;

/* What api_blit_pixels copies: a block of the source buffer onto the
 * destination, through an optional mask or alpha plane read at the source
 * position (alpha blends, a mask copies where its bit is set). */
typedef struct PluginPixelBlit {
  int32_t sx, sy, dx, dy, width, height;
  int32_t source_row_pixels, destination_row_pixels;
  int32_t format; /* PixelFormat of both buffers, 2 or 4 bytes a pixel */
  int32_t reserved;
  const uint8_t *mask; /* 1 bit a pixel, most significant first, or NULL */
  int32_t mask_row_bytes;
  int32_t reserved2;
  const uint8_t *alpha; /* or NULL */
  int32_t alpha_row_bytes;
  int32_t reserved3;
} PluginPixelBlit;

struct DisplayHook;
/* A display hook's callback: event 0 blit, 1 fill, 2 line, 3 plot, 4 size,
 * 5 tick, with the event's record. */
typedef int (*PluginDisplayHookCallback)(struct DisplayHook *hook, int event, void *data, void *user);

typedef struct GraphicsApiTable {
  int (*api_image_size)(const char *file, int *width, int *height, int *alpha);
  void *(*api_load_image)(const char *file, const PluginTagItem *tags, int *width, int *height, int *alpha);
  uint32_t *(*api_image_pixels)(void *image);
  void (*api_free_image)(void *image);
  /* tag 1 non-zero: read only */
  void *(*api_lock_brush)(ObjectRef brush, const PluginTagItem *tags, PluginBrushLock *out);
  void (*api_unlock_brush)(void *lock);
  /* tags 1, 2, 3: out int32_t width, height, transparency (0 none); freed with mem_free */
  uint32_t *(*api_brush_argb)(ObjectRef brush, const PluginTagItem *tags);
  void (*mem_free)(void *block);
  /* tags 1, 2: out int32_t width and height the hook sees; 3 frame ticks; 4 refresh brackets */
  struct DisplayHook *(*api_display_hook_add)(struct VmState *state, ObjectRef display,
                                              PluginDisplayHookCallback callback, void *user,
                                              const PluginTagItem *tags);
  PluginApiFunc display_hook_remove;
  PluginApiFunc display_hook_refresh;
  PluginApiFunc display_hook_resize;
  /* an automatic *brush gets its handle written back; an ErrorCode */
  int (*api_create_brush)(struct VmState *state, ObjectRef *brush, int width, int height,
                          const PluginBrushPixels *pixels);
  int (*set_display_adapter)(PluginInfo *info, uint32_t flags, const PluginTagItem *tags);
  PluginAppIcon *(*app_icons_get)(void); /* a copy, NULL without icons */
  void (*icon_list_free)(PluginAppIcon *list);
  /* tag 1 non-zero: read only */
  void *(*api_lock_bitmap)(void *bitmap, void *unused, PluginBitmapLock *out, const PluginTagItem *tags);
  void (*api_unlock_bitmap)(void *lock);
  PluginApiFunc display_query_by_handle;
  PluginApiFunc display_refresh_by_handle;
  /* *window NULL: the window (or adapter handle) of *display; else the display of *window. 1 when found */
  int (*api_display_window_of)(ObjectRef *display, void **window);
  int (*api_blit_pixels)(void *destination, const void *source, const PluginPixelBlit *blit);
  int (*api_fill_rect)(uint32_t *pixels, int x, int y, int width, int height, uint32_t colour, uint32_t flags,
                       const PluginTagItem *tags);
  int (*api_write_pixel)(uint32_t *pixels, int x, int y, uint32_t colour, uint32_t flags, const PluginTagItem *tags);
  int (*api_draw_line)(uint32_t *pixels, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t flags,
                       const PluginTagItem *tags);
  /* tags 1 x, 2 y, 3 width, 4 height (default the bitmap's); freed with mem_free */
  uint32_t *(*api_read_argb)(void *bitmap, void *mask, void *alpha, const PluginTagItem *tags);
  int (*api_bitmap_attr)(void *bitmap, int attribute); /* 0 width, 1 height */
  uint32_t (*api_argb_to_pixel)(uint32_t argb, int format);
  uint32_t (*api_pixel_to_argb)(uint32_t pixel, int format);
  int (*api_free_brush)(struct VmState *state, ObjectRef brush); /* an ErrorCode */
  /* plugin NULL: the plug-in owning the hardware brush *brush; else the
   * first hardware brush of plugin, written to *brush, and plugin (NULL: none) */
  const PluginInfo *(*api_find_hardware_brush)(ObjectRef *brush, const PluginInfo *plugin);
  int (*api_fill_polygon)(uint32_t *pixels, const int32_t *points, int count, uint32_t colour, uint32_t flags,
                          const PluginTagItem *tags);
} GraphicsApiTable;

/* What api_lock_sample fills. */
typedef struct PluginSampleLock {
  char *data;
  uint32_t size; /* bytes */
  int32_t frames;
  uint32_t channels;
  uint32_t bits;
  uint32_t rate;
  uint32_t flags; /* 2 signed, 1 16-bit big-endian */
} PluginSampleLock;

typedef struct AudioApiTable {
  void *(*api_lock_sample)(int sample, int in_place, void *reserved, PluginSampleLock *out);
  void (*api_unlock_sample)(void *lock);
  int (*set_audio_adapter)(PluginInfo *info, uint32_t flags, const PluginTagItem *tags);
} AudioApiTable;

typedef struct RequesterApiTable {
  int (*api_system_request)(const char *title, const char *text, const char *buttons);
  int (*api_file_request)(const char *title, char *buffer, int size);
  int (*api_path_request)(const char *title, char *buffer, int size);
  int (*set_requester_adapter)(PluginInfo *info, uint32_t flags);
} RequesterApiTable;

typedef struct FontApiTable {
  /* The file of a font family with weight and slant: 1 with its path. */
  int (*font_find_file)(const char *family, int weight, int slant, char *buffer, size_t size);
} FontApiTable;

typedef struct FreeTypeApiTable {
  PluginApiFunc FT_Init_FreeType, FT_Done_FreeType, FT_New_Face, FT_New_Memory_Face, FT_Load_Glyph,
      FT_Render_Glyph, FT_Get_Glyph, FT_Done_Glyph, FT_Outline_Transform, FT_Outline_Translate,
      FT_Outline_Get_Bitmap, FT_Outline_Get_CBox, FT_Outline_Decompose, FT_Done_Face, FT_Get_Char_Index,
      FT_Get_First_Char, FT_Get_Next_Char, FT_Set_Transform, FT_Set_Charmap, FT_Set_Pixel_Sizes, FT_Set_Char_Size;
  long (*api_ft_mulfix)(long a, long b); /* 16.16 fixed-point multiply */
  PluginApiFunc FT_Vector_Transform, FT_Get_Kerning, FT_Get_Sfnt_Table, FT_Load_Sfnt_Table, FT_Get_X11_Font_Format,
      FT_Get_Name_Index, FT_Get_Glyph_Name, FT_Select_Charmap, FT_Get_Advance, FT_Library_Version,
      FT_Outline_Embolden, FT_Stroker_New, FT_Stroker_Set, FT_Stroker_Done, FT_Glyph_Stroke, FT_Glyph_To_Bitmap;
} FreeTypeApiTable;

/* Data, not functions: the built-in faces sans, monospaced sans, serif. */
typedef struct BuiltinFontsApiTable {
  const void *faces[3];
  uint32_t sizes[3];
  uint32_t zero;
} BuiltinFontsApiTable;

typedef struct ZlibApiTable {
  PluginApiFunc inflateInit_, inflate, inflateEnd, deflateInit_, deflate, deflateEnd, deflateReset, deflateParams,
      inflateReset, inflateSync, inflateInit2_, deflateInit2_, crc32;
} ZlibApiTable;

typedef struct JpegApiTable {
  PluginApiFunc jpeg_CreateDecompress, jpeg_finish_decompress, jpeg_destroy_decompress, jpeg_std_error,
      jpeg_read_header, jpeg_read_scanlines, jpeg_start_decompress, jpeg_resync_to_restart, jpeg_CreateCompress,
      jpeg_finish_compress, jpeg_destroy_compress, jpeg_start_compress, jpeg_set_defaults, jpeg_write_scanlines,
      jpeg_set_quality, jpeg_set_colorspace, jpeg_default_colorspace, jpeg_destroy, jpeg_abort,
      jpeg_suppress_tables, jpeg_write_raw_data, jpeg_write_tables, jpeg_read_raw_data, jpeg_save_markers,
      jpeg_calc_output_dimensions;
} JpegApiTable;

/* One item of plugin_list_snapshot's chain. */
typedef struct PluginListItem {
  struct PluginListItem *next;
  PluginInfo *info;
} PluginListItem;

typedef struct PluginListApiTable {
  PluginListItem *(*plugin_list_snapshot)(void); /* freed with mem_free */
  void (*mem_free)(void *block);
  void (*plugin_set_disabled)(PluginInfo *info, int disabled);
  void (*plugin_set_user_data)(PluginInfo *info, void *user);
  void *(*plugin_get_user_data)(PluginInfo *info);
} PluginListApiTable;

typedef struct UtilityApiTable {
  int (*api_base64_encode)(const void *source, int length, char *destination, int *out_length);
  int (*api_base64_decode)(const char *source, int length, void *destination, int *out_length);
  uint32_t (*api_crc32)(const void *data, int length);
  void (*api_md5_hex)(const void *data, int length, char *destination);
  PluginApiFunc null4;
} UtilityApiTable;

typedef struct UnicodeApiTable {
  int (*api_utf8_char_count)(const char *text);
  int (*api_utf8_stricmp)(const char *a, const char *b);
  int (*api_utf8_strnicmp)(const char *a, const char *b, size_t n);
  uint32_t (*api_unicode_tolower)(uint32_t c);
  uint32_t (*api_unicode_toupper)(uint32_t c);
  int (*api_unicode_isalnum)(uint32_t c);
  int (*api_unicode_isalpha)(uint32_t c);
  int (*api_unicode_iscntrl)(uint32_t c);
  int (*api_unicode_isdigit)(uint32_t c);
  int (*api_unicode_isgraph)(uint32_t c);
  int (*api_unicode_islower)(uint32_t c);
  int (*api_unicode_isprint)(uint32_t c);
  int (*api_unicode_ispunct)(uint32_t c);
  int (*api_unicode_isspace)(uint32_t c);
  int (*api_unicode_isxdigit)(uint32_t c);
  int (*api_unicode_isupper)(uint32_t c);
  int (*api_utf8_validate)(const char *text, size_t length);
  size_t (*api_utf8_offset)(const char *text, size_t characters);
  size_t (*api_utf8_length)(const char *text, size_t bytes);
  uint32_t (*api_utf8_decode)(const char *text, int *bytes);
  int (*api_utf8_encode)(char *buffer, uint32_t code);
  PluginApiFunc null21;
} UnicodeApiTable;

typedef struct LocaleApiTable {
  int (*api_user_language)(void);
  int (*api_user_country)(void);
  int (*api_timezone_bias)(int *daylight_saving);
} LocaleApiTable;

#ifdef __cplusplus
#define PM_API_ASSERT(cond, text) static_assert(cond, text)
#else
#define PM_API_ASSERT(cond, text) _Static_assert(cond, text)
#endif
#define PM_API_SLOTS(type, n) PM_API_ASSERT(sizeof(type) == (n) * sizeof(void *), #type " has " #n " slots")
PM_API_SLOTS(StdLibApiTable, 58);
PM_API_SLOTS(SystemApiTable, 54);
PM_API_SLOTS(DosApiTable, 36);
PM_API_SLOTS(GraphicsApiTable, 32);
PM_API_SLOTS(AudioApiTable, 3);
PM_API_SLOTS(RequesterApiTable, 4);
PM_API_SLOTS(FontApiTable, 1);
PM_API_SLOTS(FreeTypeApiTable, 38);
PM_API_SLOTS(ZlibApiTable, 13);
PM_API_SLOTS(JpegApiTable, 25);
PM_API_SLOTS(PluginListApiTable, 5);
PM_API_SLOTS(UtilityApiTable, 5);
PM_API_SLOTS(UnicodeApiTable, 22);
PM_API_SLOTS(LocaleApiTable, 3);
PM_API_ASSERT(sizeof(BuiltinFontsApiTable) == 40, "three pointers, three sizes and a zero");
PM_API_ASSERT(sizeof(PluginTime) == 56, "the time record is 56 bytes");
PM_API_ASSERT(sizeof(PluginStat) == 48, "the stat record is 48 bytes");
PM_API_ASSERT(offsetof(PluginStat, size) == 16, "PluginStat.size moved");
PM_API_ASSERT(offsetof(PluginBrushPixels, transform) == 48 && sizeof(PluginBrushPixels) == 56,
              "the brush record: pixels, row, value, flags, image and three callbacks");
PM_API_ASSERT(offsetof(StdLibApiTable, null45) == 45 * sizeof(void *), "StdLib slot 45 moved");
PM_API_ASSERT(offsetof(SystemApiTable, plugin_add_loader) == 43 * sizeof(void *), "System slot 43 moved");
PM_API_ASSERT(offsetof(FreeTypeApiTable, api_ft_mulfix) == 21 * sizeof(void *), "FreeType slot 21 moved");
PM_API_ASSERT(offsetof(PluginListItem, info) == 8 && sizeof(PluginListItem) == 16, "a list item is 16 bytes");
#undef PM_API_SLOTS
#undef PM_API_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* PANTOMIME_PLUGIN_API_H */
