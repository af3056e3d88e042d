/* What the test plug-ins share: their module name, taken from the file name
 * without ".pmp", and the log of the calls they see. When PM_PLUGIN_LOG
 * names a file, mark appends a line "<modulename> <text>" to it. Plain C,
 * included by each plug-in's single source. */
#ifndef PM_TEST_PLUGIN_LOG_H
#define PM_TEST_PLUGIN_LOG_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char module[256];

static void mark(const char *format, ...)
{
  const char *log = getenv("PM_PLUGIN_LOG");
  FILE *f = log ? fopen(log, "a") : NULL;
  va_list args;
  if (!f) return;
  fprintf(f, "%s ", module);
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}

/* The file part of a path. */
static const char *file_part(const char *path)
{
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

/* module := the file part without ".pmp". */
static void module_from_file(const char *path)
{
  const char *name = file_part(path);
  size_t n = strlen(name);
  if (n >= 4) n -= 4;
  if (n >= sizeof module) n = sizeof module - 1;
  memcpy(module, name, n);
  module[n] = '\0';
}

#endif
