// Layer styles: every property of a layer read as one table (GetLayerStyle)
// and changed by one table (SetLayerStyle and the single-purpose style
// commands that build such a table), the "filters" tables shared with the
// drawing options of every command, and the commands that restack, move,
// shadow, border and re-frame a layer directly.
#pragma once

#include "base/error_codes.h"
#include "core/events/draw_attrs.h"

struct VmState;
struct pmLayer;
struct FillStyle;

// ---- Filters --------------------------------------------------------------------------------
// The "filters" key of the table at index: an array from index 0 of
// {name, disable, priority, args}; each entry sets its slot to the filter's
// defaults, then its arguments (a level may be a percentage of 255), or
// clears it with disable. Nothing is written unless the whole array is
// good. *present (may be NULL) tells whether the key was there.
// ERR_TABEXPECTED2, ERR_NOFILTERNAME, ERR_STRTABLEARG, ERR_UNKNOWNFILTER,
// ERR_NUMTABLEARG, ERR_WRONGUSAGE (a real argument that is not finite).
ErrorCode parse_layer_filters(VmState* s, int index, FilterSlot* slots, int* present);
// The enabled slots in slot order as the "filters" array of the table on
// the top: {name, priority, args}, which parse_layer_filters reads back.
void push_layer_filters(VmState* s, const FilterSlot* slots);

// ---- Form style (shape and vector-path layers) ----------------------------------------------
// "formstyle", "formstyleclear", "fillstyle", the gradient and texture keys
// into style; *changed set when anything was given. shadow_on and
// border_on take the SHADOW and EDGE bits.
ErrorCode read_layer_form_style(VmState* s, int index, FillStyle* style, int* shadow_on, int* border_on,
                                int* changed);
void push_form_style(VmState* s, const FillStyle* style);

// ---- Applying style tables -------------------------------------------------------------------
// SetLayerStyle's worker: after the common guard, arguments first .. count
// in pairs (layer, table), a group name standing for each of its members.
// The collected areas are redrawn unless no_redraw (or a picture is the
// output: they wait in its refresh list). The first error ends the
// command; what was changed before it is redrawn all the same.
ErrorCode set_layer_style_args(VmState* s, int count, int no_redraw);
// Moves the layer in the stack: z 1 back-most, 0 front-most, n the n-th
// place (past the end: front-most). 1 when it moved.
int layer_set_z(pmLayer* layer, int z);
// {x, y, frame} applied to the layer through set_layer_style_args;
// USELAYERPOSITION keeps a coordinate, frame 0 the next frame. Used by
// NextFrame and by what plays or moves anims on layers.
ErrorCode set_layer_pos_frame(VmState* s, pmLayer* layer, int x, int y, int frame, int no_redraw);

// Frees what the style parser keeps between calls (layers_shutdown).
void layer_style_release_scratch();
// Installs parse_layer_filters behind the drawing options' "filters" key.
void layer_style_install();

// ---- Commands ------------------------------------------------------------------------------
int cmd_set_layer_style(VmState* s);
int cmd_get_layer_style(VmState* s);
int cmd_transform_layer(VmState* s);
int cmd_set_layer_anchor(VmState* s);
int cmd_set_layer_transparency(VmState* s);
int cmd_set_layer_tint(VmState* s);  // SetLayerLight too
int cmd_set_layer_filter(VmState* s);
int cmd_scale_layer(VmState* s);
int cmd_rotate_layer(VmState* s);
int cmd_next_frame(VmState* s);
int cmd_set_layer_zpos(VmState* s);
int cmd_translate_layer(VmState* s);
int cmd_layer_to_front(VmState* s);
int cmd_layer_to_back(VmState* s);
int cmd_set_layer_shadow(VmState* s);
int cmd_set_layer_border(VmState* s);
int cmd_modify_layer_frames(VmState* s);
