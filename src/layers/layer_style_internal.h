// What the parts of the style parser share: the working copy one style
// table is read into before anything of the layer changes.
#pragma once

#include <memory>

#include "core/objects/object_registry.h"
#include "display/records.h"
#include "layers/layer_record.h"

struct VmState;

// A state made for the re-render, freed unless it was handed on.
struct StateDeleter {
  int kind;
  void operator()(LayerState* s) const { layer_item_free(kind, s); }
};
using OwnedState = std::unique_ptr<LayerState, StateDeleter>;

// One style table read into a copy of the layer.
struct StyleWork {
  pmLayer* layer;       // the live layer (read only until the update)
  pmLayer copy;         // its style fields as the table leaves them
  int kind;             // the kind after the table ("type")
  OwnedState tail{nullptr, StateDeleter{0}};  // the state drawn from on re-render
  ObjectRef object{0, nullptr};              // the object shown after the table
  bool rerender = false;
  bool restyled = false;
  bool transform_changed = false;
  bool anchor_changed = false;
  bool filters_changed = false;
  bool shadow_changed = false;
  bool border_changed = false;
  bool clip_changed = false;
  ClipRegion* clip = nullptr;  // the base state's region after the table
  // The position keys: *_given, relative (translate) or absolute.
  bool x_given = false, y_given = false, x_relative = false, y_relative = false;
  int x = 0, y = 0;
  bool line_points = false;  // a LINE layer's end points set the position
  bool cursor_given = false;  // a PRINT cursor key
  bool z_given = false;
  int z = 0;
  int purge = 0;  // PURGE_* bits of the objects the table replaced
};

// The kind keys ("type" and the keys of the kind), step 2 of a table.
ErrorCode read_kind_keys(VmState* s, int index, StyleWork* w);
// A style-bits key ("fontstyle", "formstyle", cleared with clear): NORMAL
// makes the style plain; SHADOW and EDGE switch the layer's shadow and
// border rather than becoming bits.
void style_bits(uint32_t value, bool clear, uint32_t* bits, int* shadow, int* border);
// The kind keys of TEXTOUT and PRINT into w's tail (a fresh one when
// converted from old_kind).
ErrorCode read_text_keys(VmState* s, int index, StyleWork* w, bool converted, int old_kind);
// GetLayerStyle's keys of a TEXTOUT or PRINT layer into the table on the top.
void push_text_style(VmState* s, const pmLayer* layer);
// A VECTORPATH layer's keys (converted: from old_kind), and GetLayerStyle's
// same keys into the table on the top.
ErrorCode vector_path_keys(VmState* s, int index, StyleWork* w, bool converted, int old_kind);
void push_vector_path_keys(VmState* s, const pmLayer* l);
