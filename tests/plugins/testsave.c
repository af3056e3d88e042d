/* A test plug-in that declares image saver formats, in variants:
 *   (default)  two formats, "PMX" (id 7) and "PMY" (id 9);
 *   ONE_FORMAT the first record already lacks the more flag: "ONLY" (id 3);
 *   LYING      the counting pass hears of one short name, the copying pass
 *              of endless long ones;
 *   ENDLESS    the more flag never clears.
 * A pass starts with a zeroed record, which is how the plug-in tells them
 * apart. */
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
  if (!format->name) set(format, "PMX", 7, 1);
  else set(format, "PMY", 9, 0);
#endif
}

PM_PLUGIN_EXPORT int SaveImage(const char *file, void *record)
{
  (void)file;
  (void)record;
  return 0;
}
