/* A test plug-in: a script library that can be required, in variants chosen
 * by compile definitions (see CMakeLists.txt). When PM_PLUGIN_LOG names a
 * file, every call the host makes is appended to it as a line
 * "<modulename> <call>", so tests see what ran and in which order.
 *
 * The module name is the file's name without ".pmp" and without a leading
 * '_', so one build serves any file name; MODULE fixes it instead. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pantomime/plugin.h"
#include "plugin_log.h"

#ifndef CAPS
#define CAPS (PLUGINCAPS_LIBRARY | PLUGINCAPS_REQUIRE | PLUGINCAPS_EXTENSIONS)
#endif
#ifndef VERSION
#define VERSION 1
#endif
#ifndef REVISION
#define REVISION 5
#endif
/* The ExtensionFlags of the library and of the image loader. */
#ifndef LIB_FLAGS
#define LIB_FLAGS 0
#endif
#ifndef IMAGE_FLAGS
#define IMAGE_FLAGS 0
#endif
/* The table name of the (first) library; NULL for global commands. */
#ifndef BASE
#define BASE NULL
#endif

static const VmApiTable *vm;

static void module_from_path(const char *path)
{
  module_from_file(path);
#ifndef KEEP_UNDERSCORE
  if (module[0] == '_') memmove(module, module + 1, strlen(module));
#endif
#ifdef MODULE
  strcpy(module, MODULE);
#endif
}

PM_PLUGIN_EXPORT int InitPlugin(PluginInfo *info, const PluginApi *api, const char *path)
{
  module_from_path(path);
  vm = api->vm;
  mark("InitPlugin %u.%u %s %s", api->version, api->revision, api->end == NULL && vm ? "tables" : "broken", path);
  info->capabilities = CAPS;
  info->version = VERSION;
  info->revision = REVISION;
#ifdef REQ_VERSION
  info->requiredversion = REQ_VERSION;
  info->requiredrevision = REQ_REVISION;
#endif
#ifdef CODEKIND
  info->codekind = CODEKIND;
#endif
  info->name = "Test library";
#ifndef NULL_MODULE
  info->modulename = module;
#endif
  info->author = "Pantomime tests";
  info->description = "Commands, constants and requirements for the plug-in host's tests";
#ifdef INIT_REFUSES
  return 0;
#else
  return 1;
#endif
}

PM_PLUGIN_EXPORT void ClosePlugin(void)
{
  mark("ClosePlugin");
#ifdef UNRESOLVED
  {
    extern int pm_symbol_nobody_defines(void);
    pm_symbol_nobody_defines();
  }
#endif
}

#ifndef NO_GETEXTENSIONS
PM_PLUGIN_EXPORT uint32_t GetExtensions(uint32_t capability, uint32_t reserved)
{
  mark("GetExtensions %x %u", capability, reserved);
  if (capability == PLUGINCAPS_LIBRARY) return LIB_FLAGS;
  if (capability == PLUGINCAPS_IMAGE) return IMAGE_FLAGS;
  return 0;
}
#endif

/* ---- The library ---- */

static int current;

static int cmd_hello(struct VmState *s)
{
  char text[300];
  snprintf(text, sizeof text, "hello from %s", module);
  vm->vm_push_string(s, text);
  return 1;
}

static int cmd_add(struct VmState *s)
{
  vm->vm_push_number(s, vm->arg_check_number(s, 1) + vm->arg_check_number(s, 2));
  return 1;
}

/* The first upvalue PushUpvalues gave every command. */
static int cmd_upvalue(struct VmState *s)
{
  vm->vm_push_value(s, VMAPI_UPVALUE_INDEX(1));
  return 1;
}

/* A userdata whose methods are the library "foo:". */
static int cmd_new_object(struct VmState *s)
{
  char name[300];
  snprintf(name, sizeof name, "%s.pmp.foo", module);
  vm->vm_new_userdata(s, 8);
  vm->vm_get_named_metatable(s, name);
  vm->vm_set_metatable(s, -2);
  return 1;
}

static const PluginCommand commands[] = {
    {"TestHello", cmd_hello}, {"TestAdd", cmd_add}, {"TestUpvalue", cmd_upvalue}, {"Skipped", NULL}, {NULL, NULL}};
static const PluginCommand constructors[] = {{"NewTestObject", cmd_new_object}, {NULL, NULL}};

PM_PLUGIN_EXPORT int GetLibraryCount(void)
{
  mark("GetLibraryCount");
  return 2;
}
PM_PLUGIN_EXPORT void SetCurrentLibrary(int index) { current = index; }
PM_PLUGIN_EXPORT const char *GetBaseTable(void) { return current == 0 ? BASE : NULL; }
PM_PLUGIN_EXPORT const PluginCommand *GetCommands(void) { return current == 0 ? commands : constructors; }
#ifndef NO_GETCONSTANTS
static const PluginConstant constants[] = {
    {"TESTLIB_ANSWER", NULL, 42}, {"TESTLIB_TEXT", "forty-two", 0}, {NULL, NULL, 0}};
PM_PLUGIN_EXPORT const PluginConstant *GetConstants(void) { return current == 0 ? constants : NULL; }
#endif

PM_PLUGIN_EXPORT int PushUpvalues(struct VmState *s)
{
  vm->vm_push_number(s, 99);
  return 1;
}

PM_PLUGIN_EXPORT int InitLibrary(struct VmState *s)
{
  (void)s;
  mark("InitLibrary");
#ifdef INIT_LIBRARY_FAILS
  return INIT_LIBRARY_FAILS;
#else
  return 0;
#endif
}

PM_PLUGIN_EXPORT void _FreeLibrary(struct VmState *s)
{
  (void)s;
  mark("_FreeLibrary");
}

/* Marks the version asked for and the tags; an option "hide" set to 1 asks
 * for hidden displays, an option "fail" is returned as the error code. */
PM_PLUGIN_EXPORT int RequirePlugin(struct VmState *s, int version, int revision, uint32_t reserved,
                                   const PluginTagItem *tags)
{
  char text[1024];
  size_t used = 0;
  uint32_t *result = NULL;
  int fail = 0;
  (void)s;
  text[0] = '\0';
  for (; tags && tags->tag; tags++) {
    const PluginRequireOption *o;
    if (tags->tag == PLUGINREQUIRETAG_RESULT) result = (uint32_t *)tags->pointer;
    if (tags->tag != PLUGINREQUIRETAG_OPTIONS) continue;
    for (o = (const PluginRequireOption *)tags->pointer; o; o = o->next) {
      if (o->text) used += snprintf(text + used, sizeof text - used, " %s='%s'", o->name, o->text);
      else used += snprintf(text + used, sizeof text - used, " %s=%g", o->name, o->number);
      if (used >= sizeof text) used = sizeof text - 1;
      if (!o->text && strcmp(o->name, "hide") == 0 && o->number == 1 && result) *result |= PLUGINREQUIRE_HIDEDISPLAYS;
      if (!o->text && strcmp(o->name, "fail") == 0) fail = (int)o->number;
    }
  }
  mark("RequirePlugin %d.%d %u%s%s", version, revision, reserved, result ? " result" : "", text);
  return fail;
}

/* ---- Loader entry points, for the variants that declare them ---- */

#ifdef EXPORT_IMAGE
PM_PLUGIN_EXPORT int IsImage(const char *file, void *record) { (void)file; (void)record; return 0; }
PM_PLUGIN_EXPORT void *LoadImage(const char *file, void *record) { (void)file; (void)record; return NULL; }
PM_PLUGIN_EXPORT void *GetImage(void *image, void *record) { (void)image; (void)record; return NULL; }
PM_PLUGIN_EXPORT void FreeImage(void *image) { (void)image; }
PM_PLUGIN_EXPORT int TransformImage(void *image, void *transform, int width, int height)
{
  (void)image; (void)transform; (void)width; (void)height;
  return 0;
}
#endif

#ifdef EXPORT_VIDEO
#define VIDEO_STUB(name) PM_PLUGIN_EXPORT int name(void) { return 0; }
VIDEO_STUB(OpenVideo) VIDEO_STUB(CloseVideo) VIDEO_STUB(NextPacket) VIDEO_STUB(FreePacket)
VIDEO_STUB(DecodeVideoFrame) VIDEO_STUB(DecodeAudioFrame) VIDEO_STUB(SeekVideo) VIDEO_STUB(FlushAudio)
VIDEO_STUB(FlushVideo) VIDEO_STUB(GetVideoFrames) VIDEO_STUB(GetVideoFormat)
#endif
