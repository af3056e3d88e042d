// Dirty rectangles: the areas of a picture that operations on many layers
// collect and redraw, and the refresh list of a display (its dbuf_dirty),
// which collects what is drawn while a picture is the output or while the
// display double-buffers, for the end of the selection or the next Flip.
//
// There is no list shared by all: each operation keeps its own
// (LocalDirtyRects), which takes memory at its first push, so a handler or a
// compositor that runs inside an operation never overwrites a list in use.
// A rectangle that finds no room (a list that may not grow, or memory that
// cannot be had) marks the list whole: it is then redrawn as one rectangle
// of the whole picture, never dropped, so no removed or moved layer's pixels
// stay on the screen. DirtyRectList itself is in display/records.h.
#pragma once

#include "display/records.h"

struct VmState;
struct pmLayer;
struct LayerState;

// The room a list takes at its first push and gains at each growth.
constexpr int DIRTY_RECTS_STEP = 1024;

// Appends {x, y, x + width - 1, y + height - 1}; nothing for an empty
// rectangle. A full list gets room for DIRTY_RECTS_STEP more with grow;
// without grow, or without the memory, it keeps its entries and is marked
// whole. False when the rectangle was not stored.
bool dirty_rects_push(DirtyRectList* list, int x, int y, int width, int height, int grow);
// Pushes the bounding rectangle of the layer in the state (layer_bounds:
// with s NULL a border not built yet is left out), growing.
void push_layer_bounds(VmState* s, DirtyRectList* list, const pmLayer* layer, LayerState* state);
// One pass: an entry that overlaps or touches another (a gap of no pixel,
// so x2 = 9 meets x1 = 10) takes the bounding box of both and absorbs it;
// the grown entry goes on meeting the entries after it.
void dirty_rects_merge(DirtyRectList* list);
// redraw_rect of every entry that was not absorbed, in order, or of the
// whole current picture once for a list marked whole.
void dirty_rects_redraw(VmState* s, const DirtyRectList* list);
// Empties the list (its buffer stays).
void dirty_rects_clear(DirtyRectList* list);
// Frees the buffer; the list is empty afterwards.
void dirty_rects_release(DirtyRectList* list);

// A display's refresh list: made with its first DIRTY_RECTS_STEP entries,
// NULL without memory. Freed with dirty_rect_list_free (display/output_state.h).
DirtyRectList* dirty_rects_new();
// The current display's refresh list while it double-buffers in software
// (nothing otherwise: the adapter keeps its own, and a paused double buffer
// is not drawn into): a rectangle
// from (0, 0) or beyond covering the current picture's whole size marks the
// list whole; any other is appended while there is room (the list never
// grows: a full one is whole).
void add_display_dirty_rect(int x, int y, int width, int height);

// The list of one operation; its buffer goes with it.
struct LocalDirtyRects {
  DirtyRectList list{};
  LocalDirtyRects() = default;
  LocalDirtyRects(const LocalDirtyRects&) = delete;
  LocalDirtyRects& operator=(const LocalDirtyRects&) = delete;
  ~LocalDirtyRects() { dirty_rects_release(&list); }
};

// Tests: a list never gets room for more than this many entries (0: no limit).
void dirty_rects_set_capacity_limit(int capacity);
