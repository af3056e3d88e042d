// One running transition: the record a transitionfx command fills with what
// it asks for and hands to run_transition (transition_driver.h), which works
// on its own copy. An effect is a pair of functions: its step draws step
// `frame` of its geometry (phase 1), sets itself up (phase 0: private data,
// parameter, speed, frame_count) or jumps to a step at once (phase 2).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct pmLayer;
struct BitmapHandle;
struct BgPicRecord;
struct TransitionState;

// The step function: done is NULL in phase 0 (set-up).
using TransitionStepFn = ErrorCode (*)(TransitionState* state, int* done);
// Frees what the private data points to (not the block itself).
using TransitionReleaseFn = void (*)(TransitionState* state, int completed);

struct TransitionEffect {
  TransitionStepFn step;
  TransitionReleaseFn release;  // or NULL
};

enum TransitionPhase : int32_t { FX_PHASE_SETUP = 0, FX_PHASE_STEP = 1, FX_PHASE_SEEK = 2 };

constexpr int32_t FX_RANDOMEFFECT = 140;
constexpr int32_t FX_RANDOMPARAMETER = -1;
constexpr int32_t FX_TYPE_COUNT = 140;      // 0..139
constexpr int32_t FX_POSITION_UNSET = 99999;  // "x", "y" not given

// Zero-filled except what a command sets. Fields in the design's order.
struct TransitionState {
  VmState* vm;
  pmLayer* layer;
  BitmapHandle* target;  // NULL: the current display
  TransitionStepFn step;
  TransitionReleaseFn release;
  int32_t mode;  // BGPIC 1, BRUSH 3, TEXTOBJECT 8, BGPICPART 13, LAYER 22, HIDELAYER 25, REMOVELAYER 26
  int32_t type;
  ObjectRef object;  // layer modes: {1-based index, no handle}
  int32_t x, y;
  int32_t speed;
  int32_t speed_given;
  int32_t parameter;
  int32_t width, height;
  int32_t display_width, display_height;
  int32_t undo_kind;
  int32_t undo_level;
  BitmapHandle* new_picture;
  BitmapHandle* old_picture;
  BitmapHandle* old_display_picture;
  BitmapHandle* new_mask;
  BitmapHandle* new_alpha;
  int32_t layer_prepared;
  int32_t saved_crop_x, saved_crop_y;
  int32_t scroll_origin_x, scroll_origin_y;
  BgPicRecord* old_bgpic;
  int32_t owns_new_picture, owns_new_mask, owns_new_alpha;
  int32_t part_x, part_y;
  int32_t as_layer;
  int32_t reverse;
  int32_t blit_flags;
  int32_t scaled;
  int32_t async;
  int32_t restart;
  int32_t resized;
  int32_t realtime;
  int32_t force_realtime;
  int32_t redraw_layer_at_end, remove_layer_at_end;
  int32_t* use_counter;
  int32_t bgpic_x, bgpic_y;
  int32_t emulate_bgpic;
  BgPicRecord* emulation_bgpic;
  void* private_data;
  BitmapHandle* progress_mask;
  BitmapHandle* progress_alpha;
  int32_t phase;
  int32_t frame;
  int32_t frame_count;
  int32_t seeking;
  int32_t reinitialising;
  int32_t finished;
  int32_t present_layer_box;
  int32_t fade_level;
  int32_t no_border_fade;
  int32_t draw_visible;
  int32_t async_wait;
  int32_t scroll_layer;
  int32_t adapter_path;
  // Beyond the design's fields: the layer was added by this transition (a
  // brush, text object or part shown on a layered display).
  int32_t added_layer;
};
