// A display's new size: the size engine every resize goes through (the
// window's size a user drags, a picture size the script asks for, a scale
// size), and ChangeDisplaySize.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;

// The size engine (DAPPLY_* flags). A size below one pixel is
// ERR_WRONGUSAGE, one past the bitmap ceiling ERR_BITMAP, both before
// anything changes.
// - DAPPLY_PICTURE_SIZE: the picture takes w x h (smooth: interpolated); an
//   unscaled display's window follows, placed at x, y on its monitor
//   (special positions; KEEPPOSITION keeps a coordinate); a scaled one keeps
//   its window and takes new factors; a layer-scaled one renders its picture
//   again. The text cursor goes home.
// - without it: the window is w x h; a scaled display keeps its picture and
//   takes new bars, scale size and factors (a layer-scaled one renders its
//   picture at the scale size), an unscaled one's picture follows.
// The back buffers are made again and, unless DAPPLY_KEEP_WINDOW or the
// window is closed, the window moves and sizes (a shaped one opens again)
// and the display is redrawn.
ErrorCode display_apply_size(VmState* vm, DisplayRecord* d, int x, int y, int w, int h, int smooth, int flags);

// ChangeDisplaySize(width, height [, options or smooth]).
int cmd_change_display_size(VmState* s);
