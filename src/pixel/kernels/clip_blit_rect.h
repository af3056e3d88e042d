// Clipping of one blit: a w x h rectangle from (sx, sy) of the source to
// (dx, dy) of the target, cut to both bitmaps and an optional clip box.
#pragma once

// A clip region as the pixel floor sees it: its box on the target.
struct ClipBox {
  int x, y, width, height;
};

// With a clip box and use_clip: a destination left of or above the box moves
// the source and destination and shrinks the size, and the box's right and
// bottom edges become the target limits. A negative destination is cut at 0,
// and w and h are then limited to what the source holds from (sx, sy) and
// the target from (dx, dy). The box never widens the target, and a negative
// source position leaves nothing to copy.
// Returns 1 when something is left to copy (w and h both above 0), else 0.
int clip_blit_rect(const ClipBox* clip, int* sx, int* sy, int* dx, int* dy, int* w, int* h,
                   int source_w, int source_h, int target_w, int target_h, int use_clip);
