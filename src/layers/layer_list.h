// The layer list of a background picture: adding a layer (at the front, at
// a position, or in place of another), removing and freeing layers, names,
// lookups, and the purge of objects that were freed while a layer showed
// them. Layers are addressed by their 1-based position from the back.
//
// Every operation works on the current display and its current picture
// (current_bgpic()); one that must act elsewhere makes that pair current
// for its duration.
//
// An object (brush, anim, text object, picture, video, clip region) that the
// script frees while a layer shows it is only marked freed by its library;
// the layer keeps drawing it, and whatever removes or replaces layers purges
// the kinds it removed, so an object goes with its last layer.
#pragma once

#include "base/error_codes.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "display/records.h"
#include "layers/layer_rect.h"
#include "layers/layer_record.h"

struct VmState;

// add_layer's options.
enum : int {
  LAYER_HIDDEN = 1,
  LAYER_DISPLAY_SCALE = 2,   // scaled with a display that scales its layers
  LAYER_CALLER_DRAWS = 4,    // the caller draws the layer (a transformed one is not drawn here)
  LAYER_REPLACE = 8,         // the layer at the insert position is replaced by the new one
  LAYER_KEEP_PLACEMENT = 0x100,
  LAYER_KEEP_FILTERS = 0x200,
};

// purge_freed_objects' kind bits.
enum : int {
  PURGE_BRUSHES = 1,
  PURGE_ANIMS = 2,
  PURGE_TEXTOBJECTS = 4,
  PURGE_BGPICS = 8,
  PURGE_VIDEOS = 0x10,
  PURGE_ALL = 0x1F,
};

// Adds a layer of kind showing ref to the current picture. state is the
// kind's LayerState, filled by the caller with the placement (x, y, width,
// height) and the kind's tail; bitmap, mask and alpha (each may be NULL)
// become its own pixels. transform and attrs may be NULL (the defaults).
// insert_position: -1 (and 0, and other negatives) front-most, 1 back-most,
// n the n-th position, beyond the end front-most; with LAYER_REPLACE the
// layer at that position is replaced and goes, its buttons, clip region,
// no-clip-transform flag and object data passing to the new layer (with
// the options also its placement and filters). A matrix other than the
// identity builds the transformed state (and, on a display that scales its
// layers, the display-scaled one); with LAYER_DISPLAY_SCALE such a display
// gets a display-scaled state of an untransformed layer too
// (layer_transform.h). A new front-most layer that needs nothing but a blit
// is not drawn here: the caller shows it; any other is drawn (unless
// replacing or hidden).
// Errors (nothing is added then, and state and the bitmaps are freed):
// ERR_MEM, the name's ERR_NAMETOOLONG and ERR_NAMEUSED, and the errors of
// drawing the object again for those states (ERR_WRONGUSAGE for a kind
// whose drawing routine is not registered yet).
ErrorCode add_layer(VmState* s, int kind, ObjectRef ref, int x, int y, int width, int height,
                    const TransformRecord* transform, const ObjectAttributes* attrs, BitmapHandle* bitmap,
                    BitmapHandle* mask, BitmapHandle* alpha, LayerState* state, int insert_position, int options,
                    pmLayer** out);
// Shows a layer just added in front that add_layer left to its caller: a
// plain untransformed one is blitted through the layer road (which
// recomposes its rectangle); on a picture selected as output its rectangle
// waits in the display's refresh list for the selection's end; on a
// display that scales its layers the layer system draws it. A hidden or
// transformed layer (drawn by add_layer) needs nothing. The pixel finders'
// and the blit's errors.
ErrorCode layer_show_added(VmState* s, pmLayer* layer);
// The layer's style as drawing attributes (the defaults besides): hidden
// flag, transparency, shadow, border and filters, for a layer made again
// in its place.
ObjectAttributes layer_style_attrs(const pmLayer* layer);
// A bitmap-kind layer (BRUSH, BRUSHPART, BGPICPART, VIDEO) of the source
// part at (source_x, source_y): its state is made and handed to add_layer.
// ERR_MEM (the bitmaps released) and add_layer's errors.
ErrorCode add_bitmap_layer(VmState* s, int kind, ObjectRef ref, int source_x, int source_y, int x, int y, int width,
                           int height, const TransformRecord* transform, const ObjectAttributes* attrs,
                           BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int insert_position,
                           int options, pmLayer** out);

// Unlinks and frees one layer of the current picture. bounds: its bounding
// rectangle, when asked. Unless no_refresh its area is erased: pushed into
// dirty (when given) or redrawn at once. stop_video detaches a video layer.
// The kind's freed objects and orphaned clip regions are purged.
void remove_layer_record(VmState* s, pmLayer* layer, int no_refresh, LayerRect* bounds, DirtyRectList* dirty,
                         int stop_video);
// Frees every layer of p without drawing (with_buttons: their buttons too);
// with purge, every kind of freed object is purged afterwards.
void layers_free_all(VmState* s, BgPicRecord* p, int purge, int with_buttons);
// Frees the objects freed while shown that no layer shows any more: kinds
// by PURGE_* bits, clip regions always.
void purge_freed_objects(VmState* s, int kinds);
// The purge of a kind the layers library does not keep (anims, text
// objects, videos), installed by that kind's library.
using FreedObjectPurge = void (*)(VmState* s);
void layer_purge_register(int bit, FreedObjectPurge purge);
// The purge bit of a layer kind (0 for shapes and text lines).
int layer_kind_purge_bit(int kind);
// Frees the layer's states (each record once), its name and object data.
void layer_free_items(VmState* s, pmLayer* layer);

// A name of the current picture's layers: shorter than 256 bytes
// (ERR_NAMETOOLONG) and unlike (case-insensitive) the name and group of
// every layer but skip (ERR_NAMEUSED). The layer gets its own copy; the old
// name is freed. ERR_MEM.
ErrorCode layer_set_name(pmLayer* layer, const char* name, const pmLayer* skip = nullptr);

int layer_count(const BgPicRecord* p);
// The layer at position n (1 back-most), NULL when none.
pmLayer* layer_by_index(const BgPicRecord* p, int n);
// The layer's position in the current picture, -1 when it is not there.
int layer_position(const pmLayer* layer);
// The position of the layer of that name (case-insensitive), 0 when none.
int layer_index_by_name(const BgPicRecord* p, const char* name);

// A layer argument: a number is a position (not checked); a string is a
// name of the current picture (ERR_FINDLAYER with the name); any other
// type ERR_STRORNUM with the argument's index.
ErrorCode layer_arg_index(VmState* s, int arg, int* out);
// The same with the name looked up in p.
ErrorCode layer_arg_index_of(VmState* s, int arg, const BgPicRecord* p, int* out);
// One layer per call: a number is a position (ERR_LAYERRANGE when there is
// none); a string names a layer, or else a group, whose members come one
// per call in list order: *running (0 at the start) holds the list index
// to go on from, and -1 after the last member; *is_group is set for group
// members. A name that is neither: ERR_FINDLAYER; other types ERR_STRORNUM.
ErrorCode layer_arg_lookup(VmState* s, int arg, BgPicRecord* p, pmLayer** out, int* running, int* is_group);
