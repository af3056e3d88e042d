// The display adapter's side of the display dispatch: when a display-adapter
// plug-in is installed, the drawing operations of display_dispatch.h reach
// the display through this table instead of the window layer. The plug-in
// host installs it (filled from the adapter's entry points) when the adapter
// is set; without one every operation goes to the window layer.
#pragma once

#include <cstdint>

struct DisplayRecord;
struct BitmapHandle;

struct DisplayAdapterOps {
  const char* name;  // the adapter's name (GetAttribute's ATTRADAPTER)
  // BltBitMap of a source rectangle to the display (scaled_w x scaled_h
  // when both are given); mask or alpha may be given.
  void (*blit)(DisplayRecord* d, const BitmapHandle* src, int sx, int sy, int dx, int dy, int width, int height,
               int scaled_w, int scaled_h, int flags, const BitmapHandle* mask, const BitmapHandle* alpha);
  // RectFill in display coordinates (colour 0xAARRGGBB as the adapter takes it).
  void (*rect_fill)(DisplayRecord* d, int x, int y, int width, int height, uint32_t colour, int flags);
  // WritePixel and Line in display coordinates, colours as RectFill's.
  void (*write_pixel)(DisplayRecord* d, int x, int y, uint32_t colour);
  void (*line)(DisplayRecord* d, int x1, int y1, int x2, int y2, uint32_t colour);
  // Cls of the adapter's double buffer (colour 0xRRGGBB).
  void (*cls)(DisplayRecord* d, uint32_t colour);
  // Hardware double buffering (AdapterFlags 0x40): BeginDoubleBuffer and
  // EndDoubleBuffer of the display (reserved 0), and Flip with a tag list
  // of 64-bit slots {tag, value, ..., 0} (tag 1: wait for the vertical
  // blank). Each returns an ErrorCode; a missing entry counts as 0.
  int (*begin_double_buffer)(DisplayRecord* d, int reserved);
  int (*end_double_buffer)(DisplayRecord* d, int reserved);
  int (*flip)(DisplayRecord* d, const uint64_t* tags);
};

// Installs a copy of the table (NULL: no adapter).
void display_adapter_ops_install(const DisplayAdapterOps* ops);
// The installed table, NULL without a display adapter.
const DisplayAdapterOps* display_adapter_ops();
inline bool display_adapter_active() { return display_adapter_ops() != nullptr; }
