/* A test image plug-in, in variants chosen by compile definitions (see
 * CMakeLists.txt). It reads two small text formats:
 *
 *   TESTIMG <width> <height> <alpha 0|1> then width x height hex words
 *           0xAARRGGBB: a raster picture;
 *   TESTVEC <width> <height> <rrggbb>: a scalable picture of one colour,
 *           rendered again at every size TransformImage asks for.
 *
 * Every call is appended to PM_PLUGIN_LOG as "<modulename> <call> <file
 * part>". BAD_RECORD makes LoadImage accept any file and lie in its record:
 * 1 width 0, 2 a row shorter than the width, 3 2^20 x 2^20, 4 GetImage NULL.
 * ONLY_REQUIRED sets loader flag 1: the plug-in loads pictures only once it
 * has been required. UNLISTED keeps it off the loader list until a
 * LoaderList names it. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pantomime/plugin_api.h"
#include "plugin_log.h"


PM_PLUGIN_EXPORT int InitPlugin(PluginInfo *info, const PluginApi *api, const char *path)
{
  module_from_file(path);
  info->capabilities = PLUGINCAPS_IMAGE | PLUGINCAPS_REQUIRE;
#ifdef UNLISTED
  info->capabilities |= PLUGINCAPS_EXTENSIONS;
#endif
  info->version = 1;
  info->revision = 0;
  info->name = "Test images";
  info->modulename = module;
#ifdef ONLY_REQUIRED
  ((const SystemApiTable *)api->system)->plugin_set_loader_flags(info, PLUGINCAPS_IMAGE, PLUGINLOADERFLAGS_ONLYREQUIRED);
#else
  (void)api;
#endif
  return 1;
}

PM_PLUGIN_EXPORT void ClosePlugin(void) {}

#ifdef UNLISTED
/* Keeps out of the image loader list until a LoaderList names it. */
PM_PLUGIN_EXPORT uint32_t GetExtensions(uint32_t capability, uint32_t reserved)
{
  (void)reserved;
  return capability == PLUGINCAPS_IMAGE ? PLUGINEXT_NOLOADERLIST : 0;
}
#endif

PM_PLUGIN_EXPORT int RequirePlugin(struct VmState *state, int version, int revision, uint32_t reserved,
                                   const PluginTagItem *tags)
{
  (void)state, (void)version, (void)revision, (void)reserved, (void)tags;
  mark("RequirePlugin");
  return 0;
}

typedef struct Picture {
  int width, height, vector;
  uint32_t colour;
  uint32_t *pixels;
} Picture;

/* Reads the header of a file of either format; 0 when it is none. */
static int read_header(const char *file, Picture *p, FILE **out)
{
  char magic[8] = {0};
  unsigned colour = 0;
  int alpha = 0;
  FILE *f = fopen(file, "r");
  if (!f) return 0;
  if (fscanf(f, "%7s", magic) != 1) goto fail;
  memset(p, 0, sizeof *p);
  if (strcmp(magic, "TESTIMG") == 0) {
    if (fscanf(f, "%d %d %d", &p->width, &p->height, &alpha) != 3) goto fail;
    p->vector = 0;
    p->colour = alpha ? 1 : 0;
  } else if (strcmp(magic, "TESTVEC") == 0) {
    if (fscanf(f, "%d %d %x", &p->width, &p->height, &colour) != 3) goto fail;
    p->vector = 1;
    p->colour = 0xFF000000u | colour;
  } else {
    goto fail;
  }
  if (p->width < 1 || p->height < 1 || p->width > 4096 || p->height > 4096) goto fail;
  *out = f;
  return 1;
fail:
  fclose(f);
  return 0;
}

static void fill_record(const Picture *p, PluginImageRecord *r)
{
  r->width = p->width;
  r->height = p->height;
  r->pixelsperrow = p->width;
  r->alpha = p->vector ? 0 : (int32_t)p->colour;
  r->scalable = p->vector;
}

PM_PLUGIN_EXPORT int IsImage(const char *file, PluginImageRecord *record)
{
  Picture p;
  FILE *f = NULL;
  mark("IsImage %s", file_part(file));
  if (!read_header(file, &p, &f)) return 0;
  fclose(f);
  fill_record(&p, record);
  return 1;
}

static int render(Picture *p, int width, int height)
{
  uint32_t *pixels = malloc((size_t)width * (size_t)height * 4);
  size_t i;
  if (!pixels) return 0;
  for (i = 0; i < (size_t)width * (size_t)height; i++) pixels[i] = p->colour;
  free(p->pixels);
  p->pixels = pixels;
  p->width = width;
  p->height = height;
  return 1;
}

PM_PLUGIN_EXPORT void *LoadImage(const char *file, PluginImageRecord *record)
{
  Picture *p = calloc(1, sizeof *p);
  FILE *f = NULL;
  mark("LoadImage %s", file_part(file));
  if (!p) return NULL;
#ifdef BAD_RECORD
  record->width = BAD_RECORD == 1 ? 0 : BAD_RECORD == 3 ? 1 << 20 : 4;
  record->height = BAD_RECORD == 3 ? 1 << 20 : 4;
  record->pixelsperrow = BAD_RECORD == 2 ? 3 : record->width;
  (void)f;
  return p;
#else
  if (!read_header(file, p, &f)) {
    free(p);
    return NULL;
  }
  if (p->vector) {
    fclose(f);
    if (!render(p, p->width, p->height)) {
      free(p);
      return NULL;
    }
  } else {
    size_t i, n = (size_t)p->width * (size_t)p->height;
    p->pixels = malloc(n * 4);
    for (i = 0; p->pixels && i < n; i++) {
      unsigned v = 0;
      if (fscanf(f, "%x", &v) != 1) break;
      p->pixels[i] = v;
    }
    fclose(f);
    if (!p->pixels || i < n) {
      free(p->pixels);
      free(p);
      return NULL;
    }
  }
  fill_record(p, record);
  return p;
#endif
}

PM_PLUGIN_EXPORT uint32_t *GetImage(void *image, PluginImageRecord *record)
{
  Picture *p = image;
  mark("GetImage");
#if defined(BAD_RECORD)
  (void)p, (void)record;
  return BAD_RECORD == 4 ? NULL : (uint32_t *)module;
#else
  record->width = p->width;
  record->height = p->height;
  record->pixelsperrow = p->width;
  return p->pixels;
#endif
}

PM_PLUGIN_EXPORT void FreeImage(void *image)
{
  Picture *p = image;
  mark("FreeImage");
  free(p->pixels);
  free(p);
}

PM_PLUGIN_EXPORT int TransformImage(void *image, const PluginImageTransform *transform, int width, int height)
{
  Picture *p = image;
  mark("TransformImage %d %d %g %g", width, height, transform->m11, transform->m22);
  return p->vector && render(p, width, height);
}
