// The brush: the system's general off-screen picture, a colour bitmap with
// an optional 1-bit mask or 8-bit alpha plane, and the list of all brushes.
#pragma once

#include <cstdint>

#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct PictureHandle;

// One path of a vector brush made from vector path objects: rendered alone
// and composed with the others at every transform.
struct PathItem {
  PathItem* next;
  int32_t x, y;
  uint32_t colour;
  uint8_t* data;  // a copy of the path's data
  int32_t length;
  void* style;    // the path style in force when the brush was made (owned)
  void* engine;   // the vector engine chosen then (borrowed)
  int32_t width, height;  // of the item's first rendering
  BitmapHandle* bitmap;   // the last rendering, dropped after composition
  BitmapHandle* alpha;
};

// Zero-filled when allocated.
struct BrushRecord {
  ObjectHeader header;  // OBJ_BRUSH; next links brush_list
  // The loaded picture: kept for a vector brush (re-rendered at every
  // transform) and for a declared brush until it is realised.
  PictureHandle* picture;
  BitmapHandle* bitmap;
  BitmapHandle* mask;   // 1-bit mask or NULL
  BitmapHandle* alpha;  // 8-bit alpha plane or NULL (never both made here)
  int32_t width, height;
  int32_t pixel_modulo;  // row length of the pixel array the bitmaps are built from
  int32_t locked;        // held by another part of the system: no change, no free
  int32_t orphaned;      // freed by the script while layers still show it
  // The colour a mask was built from, -1 for none; 0xAFC0DE for brushes
  // created with a mask, 0x123456 for copies of a masked layer.
  int32_t transparent_color;
  int32_t vector_transformed;  // a vector brush whose pixels a transform produced
  int32_t image_type;          // IMAGETYPE_RASTER 0 or IMAGETYPE_VECTOR 1
  int32_t crop_x, crop_y, crop_width, crop_height;  // what a declared brush keeps of picture
  int32_t hardware;       // bitmap is a video bitmap of the display adapter
  uint32_t plane_flags;   // of a hardware brush: 1 it has a mask, 2 an alpha plane
  ObjectRef display_ref;  // the display its "display" option named ({0, NULL}: current)
  void* display;          // the display a hardware brush belongs to
  uint32_t* saved_pixels; // ARGB of a hardware brush while its display is closed
  const void* loader;     // the loader that produced picture (borrowed)
  PathItem* path_items;   // a vector brush made from vector paths (its picture owns them)
};

constexpr int32_t TRANSPARENT_FROM_MASK = 0xAFC0DE;
constexpr int32_t TRANSPARENT_FROM_LAYER_MASK = 0x123456;

// The head of brush_list (new records at the tail).
extern ObjectHeader* brush_list;
inline BrushRecord* brush_first() { return reinterpret_cast<BrushRecord*>(brush_list); }
inline BrushRecord* brush_next(const BrushRecord* b) { return reinterpret_cast<BrushRecord*>(b->header.next); }
