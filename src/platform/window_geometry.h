// The window layer's arithmetic, pure: size handles and their drags, window
// shapes from masks and alpha planes, the clipping of refresh copies, the
// paint's destination and the saved window placement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display_window.h"

// Size-handle kinds: corners 0 top-left, 1 bottom-left, 2 top-right,
// 3 bottom-right; edges 4 left, 5 right, 6 top, 7 bottom; 8 none.
enum : int {
  SIZE_TOP_LEFT, SIZE_BOTTOM_LEFT, SIZE_TOP_RIGHT, SIZE_BOTTOM_RIGHT,
  SIZE_LEFT, SIZE_RIGHT, SIZE_TOP, SIZE_BOTTOM, SIZE_NONE,
};

// x <= px < x + width and y <= py < y + height.
bool rect_contains(const WindowRect& r, int px, int py);

// The kind of a size handle of a display of w x h, and the distance of the
// point (px, py) from the edges the handle sizes (grab_x for kinds with a
// left or right edge, grab_y for kinds with a top or bottom edge; the other
// one is left alone, and nothing is written for kind 8). A handle must touch
// the 10-pixel band along the edge it sizes.
int size_handle_kind(int w, int h, int px, int py, const WindowRect& handle, int* grab_x, int* grab_y);

struct EdgeRect {
  int32_t left, top, right, bottom;  // inclusive
};
// The window edges during a size drag: the edges of the kind follow the
// cursor (screen coordinates) less the grab offsets, the others stay at start.
EdgeRect size_drag_edges(int kind, int cursor_x, int cursor_y, int grab_x, int grab_y, const EdgeRect& start);

struct ShapeRect {
  int32_t x, y, width, height;
};
// The visible part of a w x h window shaped by a 1-bit mask (most significant
// bit first, row_bytes apart; a set bit is a visible pixel) of mask_w x
// mask_h at the window's top-left corner: runs of visible pixels, a run
// merged with the one below when both span the same columns. Pixels outside
// the mask stay visible (so do columns beyond its rows' bytes). A mask without
// a clear bit gives the whole window.
std::vector<ShapeRect> shape_from_mask(int w, int h, const uint8_t* mask, int mask_w, int mask_h,
                                       size_t row_bytes);
// The same for an 8-bit alpha plane: a pixel with alpha above 0 is visible.
std::vector<ShapeRect> shape_from_alpha(int w, int h, const uint8_t* alpha, int alpha_w, int alpha_h,
                                        size_t row_bytes);

// A copy of w x h pixels from (sx, sy) of a source of src_w x src_h to
// (dx, dy) of a target of dst_w x dst_h, cut on all four sides to both.
// False when nothing is left.
bool clip_copy(int* sx, int* sy, int* dx, int* dy, int* w, int* h, int src_w, int src_h, int dst_w, int dst_h);

// Where the paint puts the backing store of dib_w x dib_h into a client area
// of cw x ch: at (x, y), stretched to width x height (0 x 0: unscaled), the
// client filled black first when fill is set.
struct PaintPlan {
  int x, y, width, height;
  bool fill;
};
// noliveresize: the picture shows at the letterbox offset unscaled (or at
// the last scaled size) and is current only at the client's size;
// keepproportions: the largest size of the store's proportions, centred
// between black bars; else stretched over the client from the letterbox
// offset.
PaintPlan paint_plan(uint32_t style, int cw, int ch, int dib_w, int dib_h, int last_scale_w, int last_scale_h,
                     int letterbox_left, int letterbox_top);

// The saved placement of a window, in the 44-byte layout of the classic
// desktop: u32 length 44, u32 flags, u32 show command (1 normal, 2 minimised,
// 3 maximised), the minimised and maximised positions (i32 x, y each) and the
// normal frame rectangle (i32 left, top, right, bottom), little-endian.
constexpr int PLACEMENT_BYTES = 44;
struct WindowPlacement {
  uint32_t flags, show;
  int32_t min_x, min_y, max_x, max_y;
  int32_t left, top, right, bottom;
};
void placement_encode(const WindowPlacement& p, uint8_t out[PLACEMENT_BYTES]);
// False unless length bytes hold a placement (its length field 44).
bool placement_decode(const uint8_t* data, int length, WindowPlacement* out);
