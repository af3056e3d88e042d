// The layer record. With layers on, every object a drawing command puts on
// a background picture becomes a pmLayer in that picture's layer list
// (BgPicRecord::layers, back-most first): what the layer shows, where, its
// style, and up to three LayerState records with the pixels derived from it
// (base: as drawn; transformed: under the layer's transform; current: scaled
// to the display). The three state fields may point to one record; whatever
// frees or replaces a state frees a record only when no other field still
// points to it (layer_free_items).
//
// A LayerState is a common head followed by a tail of the layer's kind. The
// tails of the bitmap kinds and of shapes are defined here; anims, text and
// vector paths define theirs with their own code and register, per kind, the
// record's size, the copy and release of what the tail owns, the live
// object's pixels and the detaching from a playing object (LayerKindOps).
// Text and vector paths name their copies clone_text_layer_state and
// layer_item_copy_vector; here they are the copy_tail entry of their kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error_codes.h"
#include "base/list.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "display/records.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;
struct ClipRegion;
struct ObjectDataEntry;

// The head every LayerState starts with. Positions are picture coordinates.
struct LayerState {
  // The object's pixels held by the layer itself (none: drawn from the live object).
  BitmapHandle* own_bitmap;
  BitmapHandle* own_mask;
  BitmapHandle* own_alpha;
  // Private pixels shown instead of the source (a layer drawn into).
  BitmapHandle* copy_bitmap;
  BitmapHandle* copy_mask;
  BitmapHandle* copy_alpha;
  // The result of the filter chain.
  BitmapHandle* filtered_bitmap;
  BitmapHandle* filtered_mask;
  BitmapHandle* filtered_alpha;
  // The border picture.
  BitmapHandle* border_bitmap;
  BitmapHandle* border_mask;
  BitmapHandle* border_alpha;
  BitmapHandle* shadow_alpha;
  // A running transition's pictures (colour, mask, alpha), shown in place
  // of the layer's own while set: the effect reveals or clears the layer in
  // them step by step. The transition makes and frees them.
  BitmapHandle* prepared_bitmap;
  BitmapHandle* prepared_mask;
  BitmapHandle* prepared_alpha;
  // The picture's region in force when the layer was added (shared), or a
  // private transformed copy (is_private), freed with the state.
  ClipRegion* clip_region;
  int32_t x, y, width, height;      // placement before the anchor
  int32_t drawn_x, drawn_y;         // top-left of the picture drawn in this state
  int32_t anchored_x, anchored_y;   // x, y minus the anchor offset
  int32_t drawn_width, drawn_height;
  int32_t border_x, border_y, border_width, border_height;  // reach of the border picture
  // The filter chain could not be run on this state's pixels: they are
  // shown unfiltered until a style or transform change drops the mark.
  int32_t filter_failed;
};

// BRUSH, BRUSHPART, BGPICPART, VIDEO: the offset of the shown part inside
// the source object (0, 0 for whole objects).
struct BitmapLayerState {
  LayerState head;
  int32_t source_x, source_y;
};

// What a shape layer draws again: its geometry as the draw library stored it.
struct ShapeLayerGeometry {
  int32_t x1, y1, x2, y2;  // line end points
  int32_t radius_a, radius_b;
  double start_angle, end_angle;
  int32_t clockwise;
  int32_t corners[4];  // corner rounding a..d
  int32_t thickness;
};
// BOX, CIRCLE, ELLIPSE, LINE, POLYGON, ARC.
struct ShapeLayerState {
  LayerState head;
  FillStyle style;  // the draw style in force when the shape was drawn
  ShapeLayerGeometry geometry;
  uint32_t colour;
  double* vertices;  // owned, x and y a vertex (16 bytes)
  int32_t vertex_count;
};

constexpr int LAYER_GROUP_SIZE = 68;
constexpr int LAYER_NAME_MAX = 255;  // bytes; 256 or more are refused

// Zero-filled when allocated; fields in the design's order.
struct pmLayer {
  ListNode links;
  uint32_t kind;            // LayerItemKind: an ObjectType; NOOBJECT while its area is erased
  ObjectRef object;         // the shown object; empty for shapes and text lines
  ObjectRef undo_object;    // set with object; Undo matches against it
  int32_t hidden;
  int32_t pending;          // added while its picture was the output: not shown yet
  int32_t transparency;     // 0 opaque .. 255
  char* name;               // owned, or NULL
  char group[LAYER_GROUP_SIZE];  // read bounded by its size (layer_group)
  int32_t effect_flag;
  int32_t effect_copy;
  int32_t no_clip_transform;
  TransformRecord transform;
  double anchor_x, anchor_y;
  int32_t shadow_on;
  uint32_t shadow_color;  // 0xTTRRGGBB, the top byte a transparency
  int32_t shadow_size;
  int32_t shadow_direction;
  double shadow_radius, shadow_sigma;
  int32_t shadow_fade;
  int32_t border_on;
  uint32_t border_color;
  int32_t border_size;
  int32_t border_fade;
  FilterSlot filters[FILTER_SLOT_COUNT];
  int32_t shape_filters;
  ObjectDataEntry* object_data;
  LayerState* base;
  LayerState* transformed;
  LayerState* current;
  // The record the object was last found as (a brush, a picture). A shown
  // object is never freed, so it stays valid until the object field
  // changes: that goes through layer_set_object, which drops it.
  mutable void* object_record;
};

inline void layer_set_object(pmLayer* l, ObjectRef ref)
{
  l->object = ref;
  l->object_record = nullptr;
}

inline pmLayer* as_layer(ListNode* n) { return reinterpret_cast<pmLayer*>(n); }
inline pmLayer* layer_first(const BgPicRecord* p) { return as_layer(list_head(&p->layers)); }
inline pmLayer* layer_next(const pmLayer* l) { return as_layer(list_next(&l->links)); }
inline std::string_view layer_group(const pmLayer* l)
{
  size_t n = 0;
  while (n < sizeof l->group && l->group[n]) n++;
  return {l->group, n};
}

inline bool is_bitmap_layer_kind(int kind)
{
  return kind == OBJ_BRUSH || kind == OBJ_BRUSHPART || kind == OBJ_BGPICPART || kind == OBJ_VIDEO;
}
inline bool is_shape_layer_kind(int kind)
{
  return kind == OBJ_BOX || kind == OBJ_CIRCLE || kind == OBJ_ELLIPSE || kind == OBJ_LINE || kind == OBJ_POLYGON ||
         kind == OBJ_ARC;
}
// The source offset of a state of a bitmap kind, 0 for other kinds.
inline int state_source_x(int kind, const LayerState* s)
{
  return is_bitmap_layer_kind(kind) ? reinterpret_cast<const BitmapLayerState*>(s)->source_x : 0;
}
inline int state_source_y(int kind, const LayerState* s)
{
  return is_bitmap_layer_kind(kind) ? reinterpret_cast<const BitmapLayerState*>(s)->source_y : 0;
}

// The pixels a layer shows in one state (layer_render.h).
struct LayerPixels {
  const BitmapHandle* bitmap = nullptr;
  const BitmapHandle* mask = nullptr;
  const BitmapHandle* alpha = nullptr;
  int32_t width = 0, height = 0;
  int filtered = 0;  // the filtered copy: the source offsets do not apply
};

// What a kind's drawing routine is asked for by layer_render_item: the
// object drawn again into a state of the layer (render flags
// LAYER_RENDER_STATE, with LAYER_RENDER_DISPLAY for the display pass), or
// as a new layer at position replacing it (LAYER_RENDER_REPLACE and the
// add_layer options it passes on).
struct LayerRenderRequest {
  int position;                     // the layer's position (replace mode)
  BitmapHandle* bitmap;             // a new picture of the object (a video frame), taken over; or NULL
  LayerState* state;                // the state the object is drawn from (its tail, its source part)
  int32_t x, y, width, height;      // the requested geometry; width -1: the object's natural size
  const TransformRecord* transform;  // never the layer's own record
  int flags;
};
enum : int {
  LAYER_RENDER_REPLACE = 0x8,     // replace the layer (with 0x100, 0x200 and 1 as add_layer takes them)
  LAYER_RENDER_STATE = 0x10,      // only the layer's current state takes the new picture
  LAYER_RENDER_DISPLAY = 0x40,    // the display pass: geometry and matrix are in display pixels
};

// A border picture and where it lies: x and y how far it reaches left of
// and above the drawn picture.
struct LayerBorderPicture {
  int32_t x, y, width, height;
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
};

// What the layer code needs of a kind's state and object. The text, vector
// path and video kinds fill their entries with their own code; an entry
// left NULL is a service the kind does not have (ERR_WRONGUSAGE, and the
// compositor leaves such a layer out).
struct LayerKindOps {
  size_t state_size;  // of the kind's LayerState record
  // Deep-copies what the tail owns into copy, a byte copy of source whose
  // head is cleared. False without memory: copy's tail then owns nothing.
  bool (*copy_tail)(const LayerState* source, LayerState* copy);
  // Releases what the tail owns (not the record). NULL: it owns nothing.
  void (*free_tail)(LayerState* state);
  // The live object's pixels (frame -1: the base state's frame), found with
  // objects freed while shown accepted; the finder's error. NULL: the kind
  // has no live object (ERR_WRONGUSAGE).
  ErrorCode (*live_pixels)(VmState* s, const pmLayer* layer, const LayerState* state, int frame, LayerPixels* out);
  // Detaches the layer from the object playing on it (video_stop). NULL: none.
  void (*detach)(VmState* s, pmLayer* layer);
  // The kind's drawing routine, drawing the object again with the layer as
  // destination (layer_render_item).
  ErrorCode (*render)(VmState* s, pmLayer* layer, const LayerRenderRequest& request);
  // The kind's own border picture of size in colour (0xAARRGGBB): text
  // edges below 8 pixels, a vector path's border. NULL for the kinds whose
  // border the layer code makes.
  ErrorCode (*border)(VmState* s, pmLayer* layer, LayerState* state, uint32_t colour, int size,
                      LayerBorderPicture* out);
  // 1 when the border alone is the whole picture (an unfilled outline whose
  // border has its colour): the object is not drawn over it. NULL: never.
  int (*border_is_whole)(const pmLayer* layer, const LayerState* state);
  // VIDEO: the video's displayed size (a blit's source size) and the size
  // of its current frame, found with objects freed while shown accepted by
  // lookup; the finder's error. NULL: no such object (ERR_WRONGUSAGE).
  ErrorCode (*object_size)(VmState* s, ObjectRef ref, int lookup, int* width, int* height, int* frame_width,
                           int* frame_height);
  // The layer record showing the object was made again (a replace): the
  // object's player follows the new record. NULL: nothing follows layers.
  void (*replaced)(VmState* s, const pmLayer* old_layer, pmLayer* new_layer);
};
// Registers the ops of kind (a copy is kept). Bitmap kinds and shapes are
// registered from the start.
void layer_kind_register(int kind, const LayerKindOps& ops);
// NULL for a kind without a state form.
const LayerKindOps* layer_kind_ops(int kind);

// A zeroed state of the kind; NULL without memory or for a kind without a
// state form.
LayerState* layer_state_new(int kind);
// A copy of state: the whole record, its head's bitmaps and clip region
// cleared, the tail's owned arrays duplicated. NULL without memory (nothing
// is left then).
LayerState* layer_state_copy(int kind, const LayerState* state);
// Frees one state: every bitmap of its head, a private clip region, what the
// tail owns, the record. NULL is allowed.
void layer_item_free(int kind, LayerState* state);
// The head's bitmaps and private clip region only (the state stays).
void layer_state_release_pixels(LayerState* state);
