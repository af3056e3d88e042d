// The commands of the layers library and the services they share: the
// common guard, the layers an argument names, and move_layer.
#pragma once

#include "base/error_codes.h"
#include "display/records.h"

struct VmState;
struct pmLayer;

// The common guard of the layer commands, in this order: a brush
// (ERR_SELECTBRUSH) or an anim frame (ERR_SELECTANIM) selected as output, a
// mask (ERR_SELECTMASK), an alpha plane (ERR_SELECTALPHACHANNEL), layers off
// (ERR_NOLAYERS).
ErrorCode layer_guard(const OutputState* output);

// move_layer's relative bits.
enum : int {
  MOVE_RELATIVE_X = 1,
  MOVE_RELATIVE_Y = 2,
};
constexpr int USELAYERPOSITION = 100000;  // keep the coordinate

// Moves the layer's base state to (x, y) (USELAYERPOSITION keeps a
// coordinate; the relative bits add it to the base x or y) and its other
// states with it. Unless no_draw the area covering the old and the new
// place (with border and shadow) is pushed into dirty, or, without a list,
// redrawn on the display, or pushed into the display's refresh list while a
// picture is the output. new_width, new_height: the size the layer is about
// to take (-1: unchanged), which widens the area.
void move_layer(VmState* s, pmLayer* layer, int new_width, int new_height, int x, int y, int no_draw, int relative,
                DirtyRectList* dirty);

// Exchanges the places of two layers of p and draws both areas again
// (nothing when either lies wholly outside the picture).
void swap_layers(VmState* s, BgPicRecord* p, pmLayer* a, pmLayer* b);

// 6.104's table.
int cmd_enable_layers(VmState* s);
int cmd_disable_layers(VmState* s);
int cmd_insert_layer(VmState* s);
int cmd_show_layer(VmState* s);
int cmd_hide_layer(VmState* s);
int cmd_remove_layer(VmState* s);
int cmd_swap_layers(VmState* s);
int cmd_undo(VmState* s);
int cmd_free_layers(VmState* s);
int cmd_set_layer_name(VmState* s);
int cmd_collision(VmState* s);
int cmd_dump_layers(VmState* s);
// Queries, CreateLayer, SelectLayer and the video layers.
int cmd_get_layer_at_pos(VmState* s);
int cmd_layer_exists(VmState* s);
int cmd_create_layer(VmState* s);
int cmd_select_layer(VmState* s);
int cmd_play_layer(VmState* s);
int cmd_stop_layer(VmState* s);
int cmd_pause_layer(VmState* s);
int cmd_resume_layer(VmState* s);
int cmd_seek_layer(VmState* s);
int cmd_set_layer_volume(VmState* s);

// The layer argument of SelectMask and SelectAlphaChannel of type LAYER: a
// position, or a name of a layer of the display's own picture.
int layer_select_plane_arg(VmState* s, int arg, int* position);

// GetAttribute's LAYER row (installed at library open).
int layer_attribute_row(VmState* s, int attr);
