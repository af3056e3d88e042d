/* A test plug-in for hooks, command hooks and the event slots: a library of
 * commands that add, disable and remove plug-in hooks, hook one command
 * with a CommandHook and call the event slots. InitPlugin registers a hook
 * of kinds 0, 2 and 3 each. Every callback run is appended to PM_PLUGIN_LOG
 * as a line "<modulename> <what>". */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pantomime/plugin_api.h"
#include "plugin_log.h"

static const VmApiTable *vm;
static const SystemApiTable *sys;


/* ---- Plug-in hooks ---- */

enum { HOOK_LOG = 0, HOOK_REMOVE_SELF = 1, HOOK_FAIL = 2, HOOK_REMOVE_NEXT = 3 };

#define MAX_HOOKS 16
static struct PluginHook *hooks[MAX_HOOKS];
static int behaviours[MAX_HOOKS];
static int hook_count;

static int idle_hook(void *user)
{
  mark("kind0 %d", (int)(intptr_t)user);
  return -1;
}
static void value_hook(int value, void *user) { mark("kind2 %d %d", value, (int)(intptr_t)user); }
static void text_mode_hook(int mode, void *user) { mark("kind3 %d %d", mode, (int)(intptr_t)user); }
static void drop_hook(void *handle, int on, void *user)
{
  mark("kind4 %s %d %d", handle ? "handle" : "none", on, (int)(intptr_t)user);
}

static int poll_hook(struct VmState *state, void *user)
{
  int id = (int)(intptr_t)user;
  (void)state;
  mark("kind1 %d", id);
  switch (behaviours[id]) {
    case HOOK_REMOVE_SELF: sys->plugin_hook_remove(hooks[id]); break;
    case HOOK_FAIL: return 1055;
    case HOOK_REMOVE_NEXT:
      if (id + 1 < hook_count) sys->plugin_hook_remove(hooks[id + 1]);
      break;
    default: break;
  }
  return 0;
}

/* TestHookAdd(kind [, behaviour]): the hook's number, -1 when refused. */
static int cmd_hook_add(struct VmState *s)
{
  int kind = vm->arg_check_int(s, 1);
  int id = hook_count;
  PluginApiFunc callback = kind == 0   ? (PluginApiFunc)idle_hook
                           : kind == 2 ? (PluginApiFunc)value_hook
                           : kind == 3 ? (PluginApiFunc)text_mode_hook
                           : kind == 4 ? (PluginApiFunc)drop_hook
                                       : (PluginApiFunc)poll_hook;
  struct PluginHook *hook;
  if (id >= MAX_HOOKS) return 1055;
  hook = sys->api_plugin_hook_add(kind, callback, (void *)(intptr_t)id);
  if (!hook) {
    vm->vm_push_number(s, -1);
    return 1;
  }
  hooks[id] = hook;
  behaviours[id] = vm->arg_opt_int(s, 2, HOOK_LOG);
  hook_count++;
  vm->vm_push_number(s, id);
  return 1;
}

static int cmd_hook_remove(struct VmState *s)
{
  sys->plugin_hook_remove(hooks[vm->arg_check_int(s, 1)]);
  return 0;
}

static int cmd_hook_disable(struct VmState *s)
{
  sys->plugin_hook_set_disabled(hooks[vm->arg_check_int(s, 1)], vm->arg_check_int(s, 2));
  return 0;
}

/* ---- Event slots ---- */

/* TestCheckEvents(flags): the code and the stop flag. */
static int cmd_check_events(struct VmState *s)
{
  int stop = -1;
  int code = sys->api_check_events(s, vm->arg_check_int(s, 1), &stop);
  vm->vm_push_number(s, code);
  vm->vm_push_number(s, stop);
  return 2;
}

static int cmd_handle_events(struct VmState *s)
{
  vm->vm_push_number(s, sys->api_handle_events(s, vm->arg_check_int(s, 1)));
  return 1;
}

/* ---- The command hook ---- */

static struct CommandHook *command_hook;
static int pass_on; /* the run calls the hooked function itself, logging nothing */

static void command_error(struct CommandHook *hook, struct VmState *s, int code, void *user)
{
  (void)hook, (void)s, (void)user;
  mark("command error %d", code);
}

/* Stands in for the hooked command: "fail" raises 1055 through the
 * machine, anything else answers its length times 100. */
static int command_run(struct CommandHook *hook, struct VmState *s, VmApiNativeFunction fn, void *user)
{
  size_t length = 0;
  const char *text;
  (void)hook, (void)user;
  if (pass_on) return fn(s);
  text = vm->arg_check_string(s, 1, &length);
  mark("command run %s", text);
  if (strcmp(text, "nest") == 0) {
    /* The script function of argument 2 runs a command of the inner hook;
     * the error raised after it is this hook's again. */
    vm->vm_push_value(s, 2);
    vm->vm_call(s, 0, 0);
    vm->api_vm_error(s, 1055);
  }
  if (strcmp(text, "fail") == 0) vm->api_vm_error(s, 1055);
  vm->vm_push_number(s, (double)length * 100);
  return 1;
}

/* TestCommandHook(function [, pass_on]): hooks that native function. */
static int cmd_command_hook(struct VmState *s)
{
  VmApiNativeFunction fn = vm->vm_to_native_function(s, 1);
  if (!fn) return 1055;
  pass_on = vm->arg_opt_int(s, 2, 0);
  if (!command_hook) command_hook = sys->command_hook_add(NULL, NULL, command_run, command_error, NULL);
  vm->vm_push_number(s, command_hook && sys->command_hook_add_function(command_hook, fn));
  return 1;
}

/* A second CommandHook that passes its command on, logging it. */
static struct CommandHook *inner_hook;

static void inner_error(struct CommandHook *hook, struct VmState *s, int code, void *user)
{
  (void)hook, (void)s, (void)user;
  mark("inner error %d", code);
}

static int inner_run(struct CommandHook *hook, struct VmState *s, VmApiNativeFunction fn, void *user)
{
  (void)hook, (void)user;
  mark("inner run");
  return fn(s);
}

/* TestInnerHook(function): hooks that native function with the second hook. */
static int cmd_inner_hook(struct VmState *s)
{
  VmApiNativeFunction fn = vm->vm_to_native_function(s, 1);
  if (!fn) return 1055;
  if (!inner_hook) inner_hook = sys->command_hook_add(NULL, NULL, inner_run, inner_error, NULL);
  vm->vm_push_number(s, inner_hook && sys->command_hook_add_function(inner_hook, fn));
  return 1;
}

static int cmd_command_hook_disable(struct VmState *s)
{
  sys->command_hook_set_disabled(command_hook, vm->arg_check_int(s, 1));
  return 0;
}

static const PluginCommand commands[] = {{"TestHookAdd", cmd_hook_add},
                                         {"TestHookRemove", cmd_hook_remove},
                                         {"TestHookDisable", cmd_hook_disable},
                                         {"TestCheckEvents", cmd_check_events},
                                         {"TestHandleEvents", cmd_handle_events},
                                         {"TestCommandHook", cmd_command_hook},
                                         {"TestCommandHookDisable", cmd_command_hook_disable},
                                         {"TestInnerHook", cmd_inner_hook},
                                         {NULL, NULL}};

PM_PLUGIN_EXPORT int InitPlugin(PluginInfo *info, const PluginApi *api, const char *path)
{
  module_from_file(path);
  vm = api->vm;
  sys = api->system;
  info->capabilities = PLUGINCAPS_LIBRARY;
  info->version = 1;
  info->name = "Test hooks";
  info->modulename = module;
  /* Kinds 0 and 2 are kept and never run; kind 3 runs once after a switch
   * to ISO-8859-1. */
  sys->api_plugin_hook_add(0, (PluginApiFunc)idle_hook, (void *)(intptr_t)100);
  sys->api_plugin_hook_add(2, (PluginApiFunc)value_hook, (void *)(intptr_t)102);
  sys->api_plugin_hook_add(3, (PluginApiFunc)text_mode_hook, (void *)(intptr_t)103);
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
