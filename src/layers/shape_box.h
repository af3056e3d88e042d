// Plain boxes (no rounded corners, no turn) drawn as rectangles: filled or
// as a one-pixel frame into a shape's picture, and straight into the
// output device without any picture of their own.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/shape_record.h"

struct VmState;
struct BitmapHandle;
struct DisplayRecord;

// The sides of a box that box_frame_edges leaves out.
struct BoxSides {
  bool left, right, top, bottom;
};

// The four one-pixel edges of the box, the sides in skip left out, into
// each target given (bitmap, mask, alpha may each be NULL): the bitmap
// filled with argb (0xAARRGGBB, AA the opacity), or tinted towards its
// colour by tint_level when that is 0..255; the mask by mask_mode; the
// alpha plane with alpha_value. No pixel is drawn twice, so a tint or an
// XOR mask takes each corner once; a box one pixel wide or high is one
// rectangle. Without a bitmap the edges go into the window of the display
// given as window (display_rect_fill with argb), when one is.
void box_frame_edges(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int x, int y, int width,
                     int height, BoxSides skip, uint32_t argb, int tint_level, int mask_mode, int alpha_value,
                     DisplayRecord* window = nullptr);

// The box in a shape's picture: filled, or its four edges. The bitmap gets
// the colour (0xRRGGBB), the mask visible bits, the alpha plane
// 255 - transparency; each target may be NULL.
void box_fill_or_frame(BitmapHandle* bitmap, int x, int y, int width, int height, BitmapHandle* mask,
                       BitmapHandle* alpha, uint32_t colour, int transparency, int filled);

// A plain box of the record (fill, border and shadow from the geometry
// pass) straight into a selected brush, mask or alpha plane: (x, y) is the
// picture's place (the anchor applied), left .. bottom the shadow margins,
// box_w x box_h the box with its border. The shadow box, the border box and
// the shape box are clipped to the clip region (else the picture). Shape
// colour and transparency come from the record (0xTTRRGGBB), the others as
// given. A mask target gets the boxes by MASKVANILLACOPY beside a colour
// bitmap, else by the mask mode; an alpha target 255 - transparency beside
// a colour bitmap, else the alpha intensity (-1: 255).
// Returns ERR_USERABORT when done, 0 when it declines (the caller then
// draws through a picture): on the display, for a gradient box cut by the
// visible area, a texture box cut on its left or top, a gradient or texture
// box under hardware double buffering or with an adapter that takes
// transparent colours. The texture brush's lookup errors are passed up.
ErrorCode box_draw_direct(VmState* vm, const ShapeRecord* shape, int x, int y, int left, int top, int box_w,
                          int box_h, int right, int bottom, int shadow_size, int border_size, uint32_t shadow_colour,
                          uint32_t border_colour);
