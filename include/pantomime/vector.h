/* The vector-engine interface: the path command stream a vector engine
 * reads and the request records the host hands it. A plug-in with the
 * capability PLUGINCAPS_VECTOR exports the eight entry points typed below.
 *
 * The stream is records laid end to end, each an int32 opcode followed by
 * its arguments, ended by an int32 0. Records are only 4-byte aligned:
 * read doubles and the font handle with memcpy. Integers are 4-byte
 * signed, doubles 8-byte IEEE, all little-endian. A string is UTF-8, NUL
 * terminated, and takes ((length + 1) & ~3) + 4 bytes.
 * Plain C11. */
#ifndef PANTOMIME_VECTOR_H
#define PANTOMIME_VECTOR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opcodes and the bytes of their arguments. */
#define PATHCMD_END 0
#define PATHCMD_MOVE 1       /* int32 relative, double x, double y: 20 */
#define PATHCMD_LINE 2       /* int32 relative, double x, double y: 20 */
#define PATHCMD_CURVE 3      /* int32 relative, double x1, y1, x2, y2, x3, y3: 52 */
#define PATHCMD_NEWSUBPATH 5 /* none */
#define PATHCMD_CLOSE 6      /* none */
#define PATHCMD_ARC 7        /* double xc, yc, ra, rb, start, end (degrees), int32 clockwise: 52 */
#define PATHCMD_BOX 8        /* double x, y, width, height, int32 corners a, b, c, d (percent): 48 */
#define PATHCMD_TEXT 9       /* vector font handle (8 bytes), int32 size, string: 12 + string */

/* Line joins, caps and fill rules. */
#define PATH_JOINMITER 0
#define PATH_JOINROUND 1
#define PATH_JOINBEVEL 2
#define PATH_CAPBUTT 0
#define PATH_CAPROUND 1
#define PATH_CAPSQUARE 2
#define PATH_FILLRULEWINDING 0
#define PATH_FILLRULEEVENODD 1

/* Vector flags: bit 0, the engine applies the drawing matrix itself. */
#define VECTORFLAG_MATRIX 0x1u

typedef struct PathStyleParams {
  int32_t join;
  int32_t cap;
  int32_t fillrule;
  int32_t antialias; /* 1: 8-bit coverage, 0: two levels (0 and 255) */
  double dashoffset;
  const double *dashes;
  int32_t dashcount;
  int32_t reserved;
  double miterlimit;
} PathStyleParams;

/* The matrix is four doubles xx, yx, xy, yy, applied after the offset. */
typedef struct PathExtentsRequest {
  const void *stream;
  const PathStyleParams *style;
  int32_t fill; /* 1 fill, 0 stroke */
  int32_t strokewidth;
  double dx, dy;         /* added to every absolute coordinate */
  double x1, y1, x2, y2; /* results: left, top, right, bottom in pixels */
  const double *matrix;
} PathExtentsRequest;

typedef struct DrawPathRequest {
  const void *stream;
  const PathStyleParams *style;
  int32_t fill;
  int32_t strokewidth;
  int32_t reserved; /* 0 */
  int32_t reserved2;
  uint8_t *buffer; /* 8-bit coverage, row 0 at the top */
  int32_t bytesperrow;
  int32_t width;
  int32_t height;
  int32_t reserved3;
  double destx, desty;       /* 0 for engines with VECTORFLAG_MATRIX */
  double offsetx, offsety;   /* subtracted from path coordinates before the matrix */
  const double *matrix;
} DrawPathRequest;

typedef struct TranslatePathRequest {
  void *stream; /* moved in place */
  void *reserved;
  double dx, dy;
} TranslatePathRequest;

/* The entry points, in their PluginInfo slot order (GetPathExtents ..
 * CloseFont). */
typedef void (*VectorGetPathExtentsFunc)(PathExtentsRequest *request);
typedef int (*VectorDrawPathFunc)(DrawPathRequest *request);
typedef void (*VectorTranslatePathFunc)(TranslatePathRequest *request);
typedef void (*VectorGetCurrentPointFunc)(const void *stream, const PathStyleParams *style, double *x, double *y);
typedef void *(*VectorCreateVectorFontFunc)(void *face);
typedef void (*VectorFreeVectorFontFunc)(void *font);
typedef void *(*VectorOpenFontFunc)(const void *data, int size);
typedef void (*VectorCloseFontFunc)(void *face);

#ifdef __cplusplus
#define PM_VECTOR_ASSERT(cond, text) static_assert(cond, text)
#else
#define PM_VECTOR_ASSERT(cond, text) _Static_assert(cond, text)
#endif
#define PM_VECTOR_AT(type, field, offset) \
  PM_VECTOR_ASSERT(offsetof(type, field) == (offset), #type "." #field " at " #offset)

PM_VECTOR_ASSERT(sizeof(PathStyleParams) == 48, "PathStyleParams is 48 bytes");
PM_VECTOR_AT(PathStyleParams, antialias, 12);
PM_VECTOR_AT(PathStyleParams, dashoffset, 16);
PM_VECTOR_AT(PathStyleParams, dashes, 24);
PM_VECTOR_AT(PathStyleParams, dashcount, 32);
PM_VECTOR_AT(PathStyleParams, miterlimit, 40);
PM_VECTOR_ASSERT(sizeof(PathExtentsRequest) == 80, "PathExtentsRequest is 80 bytes");
PM_VECTOR_AT(PathExtentsRequest, fill, 16);
PM_VECTOR_AT(PathExtentsRequest, dx, 24);
PM_VECTOR_AT(PathExtentsRequest, x1, 40);
PM_VECTOR_AT(PathExtentsRequest, y2, 64);
PM_VECTOR_AT(PathExtentsRequest, matrix, 72);
PM_VECTOR_ASSERT(sizeof(DrawPathRequest) == 96, "DrawPathRequest is 96 bytes");
PM_VECTOR_AT(DrawPathRequest, reserved, 24);
PM_VECTOR_AT(DrawPathRequest, buffer, 32);
PM_VECTOR_AT(DrawPathRequest, bytesperrow, 40);
PM_VECTOR_AT(DrawPathRequest, height, 48);
PM_VECTOR_AT(DrawPathRequest, destx, 56);
PM_VECTOR_AT(DrawPathRequest, offsetx, 72);
PM_VECTOR_AT(DrawPathRequest, matrix, 88);
PM_VECTOR_ASSERT(sizeof(TranslatePathRequest) == 32, "TranslatePathRequest is 32 bytes");
PM_VECTOR_AT(TranslatePathRequest, dx, 16);

#ifdef __cplusplus
}
#endif

#endif
