// One polygon outline, filled polygon or line drawn through the pen into a
// target: the shape rasteriser's pieces, the lines of the line renderer and
// the polygons plug-ins fill through the plug-in interface.
//
// A line of thickness 1 goes straight through the pen (anti-aliased: two
// pixels a step weighted by the fraction; else a one-pixel line). Anything
// else is first drawn by OpenCV into a zeroed coverage image of
// width x height, which the pen then plots at (x, y) of the target: at
// the coverage as opacity when anti-aliased, else solid at the pen's level.
// Filled polygons are never anti-aliased here.
//
// The pen writes the colour into the colour target: with an alpha target
// the colour is copied and the alpha byte becomes the plot's level; without
// one it is mixed with the old pixel by the level. A mask target gets the
// bit by mask_mode. Nothing is written outside the targets or the clip.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/shape_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"

// A rectangle of the target, with an optional 1-bit mask over it (set bits
// may be drawn).
struct RasterClip {
  int32_t x, y, width, height;
  const BitmapHandle* mask;  // its pixel (0, 0) lies at (x, y); NULL: the whole rectangle
};

// Raw buffers in place of the handles (the plug-in interface's pixel
// buffers). A NULL pointer is no such target.
struct RasterRawTargets {
  PixelBuffer pixels;  // pixels NULL: no colour target
  uint8_t* mask;       // 1-bit rows over the pixels' size
  int32_t mask_row_bytes;
  uint8_t* alpha;      // 8-bit rows over the pixels' size
  int32_t alpha_row_bytes;
};

struct RasterLine {
  int32_t x1, y1, x2, y2;  // relative to (x, y)
};

struct RasterPolygon {
  int32_t x = 0, y = 0;           // where the coverage's origin lands on the target
  int32_t width = 0, height = 0;  // the coverage's size
  BitmapHandle* bitmap = nullptr;  // colour target (a failed lock draws nothing)
  const PixelPoint* points = nullptr;  // relative to (x, y)
  int32_t count = 0;
  uint32_t colour = 0;        // 0xRRGGBB
  int32_t transparency = 0;   // 0 opaque .. 255 invisible: the pen's level is 255 - transparency
  int32_t filled = 0;         // the points are filled; else an outline of outline_thickness
  BitmapHandle* mask = nullptr;   // mask target
  int32_t mask_mode = 0;          // MaskMode of the mask target
  BitmapHandle* alpha = nullptr;  // alpha target
  const RasterClip* clip = nullptr;
  const BitmapHandle* fill = nullptr;  // colour source in the target's format and layout, or NULL
  const RasterLine* line = nullptr;    // a line instead of the points
  int32_t line_thickness = 1;
  int32_t antialias = 0;
  int32_t outline_thickness = 1;
  const RasterRawTargets* raw = nullptr;  // instead of bitmap, mask and alpha
};

// ERR_MEM when the coverage image cannot be had (nothing drawn), else
// ERR_NONE: a refused coverage draws nothing.
ErrorCode raster_polygon(const RasterPolygon& job);
