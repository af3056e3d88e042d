/* A test vector engine: it records every call the host makes, with the
 * path stream in hex and each request's fields, into the file PM_PLUGIN_LOG
 * names, one line per call. It measures a path by the points of its
 * records (a stroke grows the box by half its width) and draws coverage
 * 255 over the whole buffer it is handed, so the host's placement can be
 * read from the pixels. Variants (compile definitions): FLAGS, the vector
 * ExtensionFlags (1: it applies the matrix itself); DRAW_FAILS; NO_FONT
 * (CreateVectorFont gives 0); CODEKIND. */
#include <float.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pantomime/plugin.h"
#include "pantomime/vector.h"

#ifndef FLAGS
#define FLAGS 1
#endif

static FILE *log_file(void)
{
  const char *log = getenv("PM_PLUGIN_LOG");
  return log ? fopen(log, "a") : NULL;
}

static void mark(const char *format, ...)
{
  FILE *f = log_file();
  va_list args;
  if (!f) return;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}

static int32_t i32_at(const uint8_t *p)
{
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}

static double f64_at(const uint8_t *p)
{
  double v;
  memcpy(&v, p, 8);
  return v;
}

static void f64_put(uint8_t *p, double v) { memcpy(p, &v, 8); }

/* Bytes of the arguments of an opcode; -1 for a string record. */
static int argument_bytes(int32_t op)
{
  switch (op) {
    case PATHCMD_MOVE:
    case PATHCMD_LINE: return 20;
    case PATHCMD_CURVE: return 52;
    case PATHCMD_ARC: return 52;
    case PATHCMD_BOX: return 48;
    case PATHCMD_TEXT: return -1;
    default: return 0;
  }
}

/* The bytes of the record at p, opcode included. */
static size_t record_bytes(const uint8_t *p)
{
  int32_t op = i32_at(p);
  int n = argument_bytes(op);
  if (n >= 0) return 4 + (size_t)n;
  return 4 + 12 + ((strlen((const char *)p + 16) + 1) & ~(size_t)3) + 4;
}

/* The stream's length, terminator included. */
static size_t stream_bytes(const uint8_t *s)
{
  size_t at = 0;
  while (i32_at(s + at) != 0) at += record_bytes(s + at);
  return at + 4;
}

static void hex(FILE *f, const void *stream)
{
  const uint8_t *s = stream;
  size_t n = stream_bytes(s), i;
  for (i = 0; i < n; i++) fprintf(f, "%02x", s[i]);
}

static void style_fields(FILE *f, const PathStyleParams *p)
{
  int i;
  fprintf(f, "style=%d,%d,%d,%d,%g,%d,%g", p->join, p->cap, p->fillrule, p->antialias, p->dashoffset, p->dashcount,
          p->miterlimit);
  for (i = 0; i < p->dashcount; i++) fprintf(f, ",%g", p->dashes[i]);
}

static void matrix_fields(FILE *f, const double *m) { fprintf(f, "matrix=%g,%g,%g,%g", m[0], m[1], m[2], m[3]); }

/* The box of the records' points, each moved by (dx, dy) and the matrix;
 * relative points follow the pen. */
typedef struct Box {
  double x1, y1, x2, y2;
  int any;
} Box;

static void add(Box *b, double x, double y, const double *m)
{
  double tx = m ? x * m[0] + y * m[2] : x, ty = m ? x * m[1] + y * m[3] : y;
  if (!b->any || tx < b->x1) b->x1 = tx;
  if (!b->any || ty < b->y1) b->y1 = ty;
  if (!b->any || tx > b->x2) b->x2 = tx;
  if (!b->any || ty > b->y2) b->y2 = ty;
  b->any = 1;
}

static Box measure(const uint8_t *s, double dx, double dy, const double *m, double *pen_x, double *pen_y)
{
  Box b = {0, 0, 0, 0, 0};
  double px = 0, py = 0;
  size_t at = 0;
  while (i32_at(s + at) != 0) {
    const uint8_t *r = s + at;
    int32_t op = i32_at(r);
    if (op == PATHCMD_MOVE || op == PATHCMD_LINE || op == PATHCMD_CURVE) {
      int rel = i32_at(r + 4), points = op == PATHCMD_CURVE ? 3 : 1, i;
      double ox = rel ? px : dx, oy = rel ? py : dy, x = 0, y = 0;
      for (i = 0; i < points; i++) {
        x = ox + f64_at(r + 8 + 16 * i), y = oy + f64_at(r + 16 + 16 * i);
        add(&b, x, y, m);
      }
      px = x, py = y;
    } else if (op == PATHCMD_ARC) {
      double xc = f64_at(r + 4) + dx, yc = f64_at(r + 12) + dy, ra = f64_at(r + 20), rb = f64_at(r + 28);
      add(&b, xc - ra, yc - rb, m), add(&b, xc + ra, yc + rb, m);
      add(&b, xc - ra, yc + rb, m), add(&b, xc + ra, yc - rb, m);
    } else if (op == PATHCMD_BOX) {
      double x = f64_at(r + 4) + dx, y = f64_at(r + 12) + dy, w = f64_at(r + 20), h = f64_at(r + 28);
      add(&b, x, y, m), add(&b, x + w, y + h, m), add(&b, x, y + h, m), add(&b, x + w, y, m);
      px = x, py = y;
    } else if (op == PATHCMD_TEXT) {
      /* Ten pixels per byte of text, the size high, on the baseline. */
      double w = 10.0 * (double)strlen((const char *)r + 16), size = i32_at(r + 12);
      add(&b, px, py - size, m), add(&b, px + w, py, m);
      px += w;
    }
    at += record_bytes(r);
  }
  if (pen_x) *pen_x = px;
  if (pen_y) *pen_y = py;
  return b;
}

PM_PLUGIN_EXPORT int InitPlugin(PluginInfo *info, const PluginApi *api, const char *path)
{
  (void)api;
  (void)path;
  info->capabilities = PLUGINCAPS_VECTOR | PLUGINCAPS_EXTENSIONS;
  info->version = 1;
  info->revision = 0;
#ifdef CODEKIND
  info->codekind = CODEKIND;
#endif
  info->name = "Vector recorder";
  info->modulename = "vecrec";
  info->author = "Pantomime tests";
  info->description = "Records what the host asks of a vector engine";
  return 1;
}

PM_PLUGIN_EXPORT void ClosePlugin(void) {}

PM_PLUGIN_EXPORT uint32_t GetExtensions(uint32_t capability, uint32_t reserved)
{
  (void)reserved;
  return capability == PLUGINCAPS_VECTOR ? FLAGS : 0;
}

PM_PLUGIN_EXPORT void GetPathExtents(PathExtentsRequest *r)
{
  FILE *f = log_file();
  Box b = measure(r->stream, r->dx, r->dy, r->matrix, NULL, NULL);
  double grow = r->fill ? 0 : r->strokewidth / 2.0;
  r->x1 = b.x1 - grow, r->y1 = b.y1 - grow, r->x2 = b.x2 + grow, r->y2 = b.y2 + grow;
  if (!f) return;
  fprintf(f, "GetPathExtents fill=%d width=%d dx=%g dy=%g ", r->fill, r->strokewidth, r->dx, r->dy);
  matrix_fields(f, r->matrix);
  fputc(' ', f);
  style_fields(f, r->style);
  fprintf(f, " -> %g %g %g %g stream=", r->x1, r->y1, r->x2, r->y2);
  hex(f, r->stream);
  fputc('\n', f);
  fclose(f);
}

PM_PLUGIN_EXPORT int DrawPath(DrawPathRequest *r)
{
  FILE *f = log_file();
  if (f) {
    fprintf(f, "DrawPath fill=%d width=%d reserved=%d size=%dx%d row=%d dest=%g,%g offset=%g,%g ", r->fill,
            r->strokewidth, r->reserved, r->width, r->height, r->bytesperrow, r->destx, r->desty, r->offsetx,
            r->offsety);
    matrix_fields(f, r->matrix);
    fputc(' ', f);
    style_fields(f, r->style);
    fputc('\n', f);
    fclose(f);
  }
#ifdef DRAW_FAILS
  return 0;
#else
  int y;
  for (y = 0; y < r->height; y++) memset(r->buffer + (size_t)y * (size_t)r->bytesperrow, 255, (size_t)r->width);
  return 1;
#endif
}

PM_PLUGIN_EXPORT void TranslatePath(TranslatePathRequest *r)
{
  uint8_t *s = r->stream;
  size_t at = 0;
  mark("TranslatePath dx=%g dy=%g", r->dx, r->dy);
  while (i32_at(s + at) != 0) {
    uint8_t *p = s + at;
    int32_t op = i32_at(p);
    if ((op == PATHCMD_MOVE || op == PATHCMD_LINE || op == PATHCMD_CURVE) && !i32_at(p + 4)) {
      int points = op == PATHCMD_CURVE ? 3 : 1, i;
      for (i = 0; i < points; i++) {
        f64_put(p + 8 + 16 * i, f64_at(p + 8 + 16 * i) + r->dx);
        f64_put(p + 16 + 16 * i, f64_at(p + 16 + 16 * i) + r->dy);
      }
    } else if (op == PATHCMD_ARC || op == PATHCMD_BOX) {
      f64_put(p + 4, f64_at(p + 4) + r->dx);
      f64_put(p + 12, f64_at(p + 12) + r->dy);
    }
    at += record_bytes(p);
  }
}

PM_PLUGIN_EXPORT void GetCurrentPoint(const void *stream, const PathStyleParams *style, double *x, double *y)
{
  FILE *f = log_file();
  measure(stream, 0, 0, NULL, x, y);
  if (!f) return;
  fprintf(f, "GetCurrentPoint ");
  style_fields(f, style);
  fprintf(f, " -> %g %g\n", *x, *y);
  fclose(f);
}

PM_PLUGIN_EXPORT void *CreateVectorFont(void *face)
{
  mark("CreateVectorFont %s", face ? "face" : "none");
#ifdef NO_FONT
  return NULL;
#else
  /* Small numbers, as another engine's handles could be. */
  static int fonts_made;
  return (void *)(uintptr_t)(0x100 + ++fonts_made);
#endif
}

PM_PLUGIN_EXPORT void FreeVectorFont(void *font) { mark("FreeVectorFont %lx", (unsigned long)(uintptr_t)font); }

PM_PLUGIN_EXPORT void *OpenFont(const void *data, int size)
{
  (void)data;
  mark("OpenFont %d", size);
  return NULL;
}

PM_PLUGIN_EXPORT void CloseFont(void *face) { (void)face; }
