// Vector brushes made from paths: PathToBrush copies each path with its
// own style snapshot and the current engine into the brush's PathItem
// list, and path_items_render renders the list whenever the brush needs
// pixels (at its making and at every transform).
#pragma once

#include "base/error_codes.h"

struct VmState;
struct PathItem;
struct BitmapHandle;

// PathToBrush(brush, items) with the brush id at brush_index and the table
// at items_index; pushes the handle of an automatic id.
int path_to_brush(VmState* vm, int brush_index, int items_index);
// The items composed at the matrix {xx, yx, xy, yy} into new handles,
// their box moved to the origin.
ErrorCode path_items_render(VmState* vm, PathItem* items, const double matrix[4], BitmapHandle** bitmap,
                            BitmapHandle** alpha, int* width, int* height);
// Frees each item's style (the brush store frees the rest).
void path_item_style_free(void* style);
