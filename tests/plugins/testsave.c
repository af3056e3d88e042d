/* A test plug-in that declares image saver formats, in variants:
 *   (default)  two formats, "PMX" (id 7) and "PMY" (id 9);
 *   ONE_FORMAT the first record already lacks the more flag: "ONLY" (id 3);
 *   LYING      the counting pass hears of one short name, the copying pass
 *              of endless long ones;
 *   ENDLESS    the more flag never clears.
 * A pass starts with a zeroed record, which is how the plug-in tells them
 * apart. PMX takes ARGB with alpha, PMY palette indices; SaveImage writes
 * either as a binary PPM whose comment lines tell the record it got, the
 * palette entry at the transparent index and every pixel's alpha byte. A
 * file it cannot create is its failure. */
#include <stdio.h>
#include <string.h>

#include "pantomime/plugin.h"

static int pass;

PM_PLUGIN_EXPORT int InitPlugin(PluginInfo *info, const PluginApi *api, const char *path)
{
  (void)api;
  (void)path;
  info->capabilities = PLUGINCAPS_SAVEIMAGE;
  info->version = 1;
  info->name = "Test saver";
  info->modulename = "testsave";
  return 1;
}

PM_PLUGIN_EXPORT void ClosePlugin(void) {}

static void set(PluginSaverFormat *format, const char *name, uint32_t id, int more)
{
  format->name = name;
  format->formatid = id;
  format->flags = more ? PLUGINSAVER_MORE_IMAGE : 0;
}

PM_PLUGIN_EXPORT void RegisterImageSaver(PluginSaverFormat *format)
{
  if (!format->name) pass++;
#if defined(ONE_FORMAT)
  set(format, "ONLY", 3, 0);
#elif defined(LYING)
  if (pass == 1) set(format, "A", 1, 0);
  else set(format, "ALONGERNAMETHANCOUNTED", format->formatid + 100, 1);
#elif defined(ENDLESS)
  set(format, "AGAIN", format->formatid + 1, 1);
#else
  if (!format->name) {
    set(format, "PMX", 7, 1);
    format->flags |= PLUGINSAVER_TRUECOLOUR | PLUGINSAVER_ALPHA;
  } else {
    set(format, "PMY", 9, 0);
  }
#endif
}

PM_PLUGIN_EXPORT int SaveImage(const char *file, const PluginImageSaveInfo *info, int transparent)
{
  FILE *f = fopen(file, "wb");
  int x, y;
  if (!f) return 0;
  fprintf(f, "P6\n# format %d, %dx%d, row %d, indexed %d, quality %d, colours %d, transparent %d, flags %u, %d\n",
          info->formatid, info->width, info->height, info->bytesperrow, info->indexed, info->quality, info->colours,
          info->transparent, info->flags, transparent);
  if (info->flags & PLUGINSAVE_TRANSPARENT) fprintf(f, "# key 0x%08X\n", info->palette[info->transparent]);
  fprintf(f, "# alpha");
  for (y = 0; y < info->height; y++)
    for (x = 0; x < info->width; x++) {
      const unsigned char *row = (const unsigned char *)info->pixels + (size_t)y * (size_t)info->bytesperrow;
      const uint32_t argb = info->indexed ? info->palette[row[x]] : ((const uint32_t *)(const void *)row)[x];
      fprintf(f, " %u", (unsigned)(argb >> 24));
    }
  fprintf(f, "\n%d %d\n255\n", info->width, info->height);
  for (y = 0; y < info->height; y++)
    for (x = 0; x < info->width; x++) {
      const unsigned char *row = (const unsigned char *)info->pixels + (size_t)y * (size_t)info->bytesperrow;
      const uint32_t argb = info->indexed ? info->palette[row[x]] : ((const uint32_t *)(const void *)row)[x];
      const unsigned char rgb[3] = {(unsigned char)(argb >> 16), (unsigned char)(argb >> 8), (unsigned char)argb};
      fwrite(rgb, 1, 3, f);
    }
  return fclose(f) == 0;
}
