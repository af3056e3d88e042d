// The compositor: with layers on, what a display shows is always its
// background picture with the visible layers on top, back to front, and the
// on-screen sprites on top of those. A rectangle is rebuilt from these parts
// into a target (the display's work buffer) and copied to the display; a
// changed layer gets its bounding rectangle rebuilt.
//
// The work buffer always holds what the window shows: every road to the
// window (redraw_rect, the direct drawing of a front-most layer) composes
// or draws there first and presents from there.
#pragma once

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;
struct DisplayRecord;
struct BgPicRecord;
struct ClipRegion;
struct pmLayer;

// layers_compose_rect's options.
enum : int {
  COMPOSE_NO_SPRITES = 1,
  COMPOSE_SPRITES_ONLY = 2,
  COMPOSE_BASE_BUFFER = 4,    // background from the display's base buffer
  COMPOSE_CURRENT = 8,        // background from the picture's current bitmap
  COMPOSE_UNSCALED = 0x10,    // at the picture's own size, from its logical pixels and transformed states
  COMPOSE_MARKED_SPRITES = 0x20,  // sprites only, those marked to be drawn
  COMPOSE_BACKGROUND_ONLY = 0x40,
};

// Composes the rectangle of picture p into target (a bitmap of the
// picture's size, the same place): the background, then every layer that
// is shown (not NOOBJECT, hidden or pending) through its clip region, then
// the sprites. Never fails: a layer whose pixels cannot be found is left
// out; a rectangle without width or height, at negative coordinates or
// without a target prints a debug text and draws nothing.
void layers_compose_rect(VmState* s, DisplayRecord* d, BgPicRecord* p, BitmapHandle* target, int x, int y, int width,
                         int height, int options);

// Rebuilds a rectangle of the current display now (cut to the current
// picture; one wholly outside does nothing) through the display client's
// compose_rect with the options, and copies it from the work buffer to the
// display.
void redraw_rect(VmState* s, int x, int y, int width, int height, int options);
// By the output: on the display, redraw_rect now; while a picture is the
// output (BGPIC), into the display's refresh list; into any other target
// (a brush, a mask, an alpha plane) nothing.
void refresh_rect(VmState* s, int x, int y, int width, int height);
// The area of one layer again: its bounding rectangle in its current state
// through refresh_rect. direct: a front-most layer's new pixels are drawn
// straight into the work buffer and presented, unless a clip mask, an alpha
// plane, a transparency or a visible layer in front needs the compositor.
void draw_layer(VmState* s, pmLayer* layer, int direct);

// The source (src_w x src_h) at (sx, sy) into target at (dx, dy): with
// transparency 0 a masked or alpha blit through the clip region; else
// blended at 255 - transparency through the mask or alpha plane (through a
// copy of the target blitted back when the clip region has a mask; without
// memory for it, blitted unblended).
void layer_blit_blend(VmState* s, const BitmapHandle* src, const BitmapHandle* mask, const BitmapHandle* alpha,
                      int sx, int sy, int src_w, int src_h, BitmapHandle* target, int dx, int dy, int width,
                      int height, int transparency, const ClipRegion* clip);

// 1 when no layer in front of layer that is neither hidden nor pending
// overlaps its current state's drawn rectangle (inclusive corners).
int layer_is_unobstructed(const BgPicRecord* p, const pmLayer* layer);

// The on-screen sprites of a picture drawn into the target over the
// rectangle (options: COMPOSE_MARKED_SPRITES), installed by the sprite
// system; none until then.
using SpritePainter = void (*)(VmState* s, DisplayRecord* d, BgPicRecord* p, BitmapHandle* target, int x, int y,
                               int width, int height, int options);
void compositor_set_sprite_painter(SpritePainter painter);
