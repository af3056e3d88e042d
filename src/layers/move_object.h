// Moving objects: one object (a brush, an anim, a text object, a layer, a
// sprite, or a caller's bare picture) carried from a start to an end
// position one step per display frame, straight, with an easing, or on a
// curve, optionally advancing its frames. A move blocks its command, runs
// as an asynchronous drawing, or (stepped) is driven by a transition
// effect that calls the installed step and free operations itself.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "base/time_value.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;
struct pmLayer;
struct DisplayRecord;
struct MoveState;

// The moveobject library's effect constants (0: a straight move).
enum MoveFx : int32_t {
  MOVEFX_STRAIGHT = 0,
  MOVEFX_BOUNCE = 1,
  MOVEFX_SMOOTHOUT = 2,
  MOVEFX_DAMPED = 3,
  MOVEFX_SINE = 4,
  MOVEFX_BIGSINE = 5,
  MOVEFX_LOWERCURVE = 6,
  MOVEFX_UPPERCURVE = 7,
};

// MoveState::flags.
enum : int32_t {
  // A transition's move of a bare picture on a picture that has layers:
  // the steps go into the visible back buffer all the same.
  MOVE_BGPIC_MODE = 0x40,
};

constexpr int MOVE_CURVE_SIZE = 79;
// The animation speed asking for the frames' own delays.
constexpr int32_t MOVE_OWN_DELAYS = -4;

using MoveStepFn = ErrorCode (*)(MoveState* state, int* done);
using MoveFreeFn = void (*)(MoveState* state, int completed);

// One running move. A stepped caller (transition set) fills vm, kind
// (OBJ_NOOBJECT), the layer or bitmap/mask/alpha, width, height, the four
// coordinates, fx, speed and flags; everything else is the engine's.
// Zero-filled when allocated.
struct MoveState {
  VmState* vm;
  int32_t kind;        // BRUSH 3, ANIM 4, NOOBJECT 7, TEXTOBJECT 8, LAYER 22, SPRITE 32
  ObjectRef object;    // the object, or {layer position, NULL}
  int32_t transition;  // stepped: a transition effect drives the steps
  int32_t flags;       // MOVE_BGPIC_MODE
  int32_t async;
  int32_t fx;
  int32_t speed;       // pixels per step as given, then signed along the long axis
  int32_t anim_speed;  // as given, then milliseconds (MOVE_OWN_DELAYS: the frames' delays)
  // The object's pixels (borrowed, except a disk anim's decoded frame).
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
  int32_t owns_frame;
  int32_t width, height;
  int32_t offset_x, offset_y;  // a text object's drawing offsets
  // Without layers: what the picture shows without the object, and the
  // picture rebuilt for each step.
  BitmapHandle* work;
  BitmapHandle* saved;
  int32_t picture_width, picture_height;
  DisplayRecord* display;
  pmLayer* layer;
  int32_t layer_position;
  int32_t x1, y1, x2, y2;
  int64_t x, y, prev_x, prev_y;
  int32_t drawn;  // the object has been drawn once (prev_x, prev_y hold its box)
  int32_t initial_speed;
  int32_t slow_zone, slow_step;
  int32_t direction;  // 0 north, 1 north-east, ... 7 north-west
  // The line path as its Bresenham terms: the long axis (0 x, 1 y), the
  // deltas along both axes and the minor axis' sign.
  int32_t major_y;
  int64_t major_delta, minor_delta;
  int32_t minor_sign;
  int32_t stage;  // BOUNCE: the turning point reached; DAMPED: 1 past the end, 2 back
  double curve[MOVE_CURVE_SIZE];
  int32_t curve_step, curve_index;
  int64_t travelled, distance;
  int32_t frame, frame_count;
  void* anim;      // AnimRecord
  void* sprite;    // SpriteRecord
  void* text;      // TextObjectRecord
  int32_t* lock_counter;  // the brush's, anim's or text object's, raised for the move
  int32_t sprite_locked;
  TimeValue next_frame;
  int32_t finished;
  int32_t blocking;  // a blocking move's hold object: the command frees the state
  ObjectRef hold;    // that object
  MoveStepFn step;
  MoveFreeFn free;
};
// The record the transition effects fill.
using MoveRecord = MoveState;

// Runs the move the state describes: blocking (0 when it arrived), async
// (1: the object's handle pushed), or, with transition set, only set up
// (0, step and free installed). Except in stepped form the state is the
// engine's from here on, freed with everything it holds, on every path.
int move_object_run(MoveState* state);
// One step: position, drawing, frames; *finished at the end.
ErrorCode move_step(MoveState* state, int* finished);
// Releases the locks, bitmaps and frame pixels; the record too unless a
// stepped caller owns it.
void move_state_free(MoveState* state);

// ---- The path (move_path.cpp), free of drawing ----
// Speed presets to pixels (SLOWSPEED 5, NORMALSPEED 10, FASTSPEED 15);
// ERR_WRONGUSAGE when the result is not positive.
ErrorCode move_resolve_speed(int speed, int* out);
// Animation speed presets to milliseconds; DEFAULTSPEED stays.
int32_t move_resolve_anim_speed(int speed);
// Direction, line terms, curve table, slow-down zone for x1..y2 already
// resolved and different; picture_height for BIGSINE.
void move_path_setup(MoveState* state, int picture_height);
// The next position into x, y (prev_x, prev_y keep the last); 1 finished.
int move_path_advance(MoveState* state);

// Tests: what a blocking move reads the time from and waits with (NULL:
// the real clock and vwait_current_display).
struct MoveClock {
  void (*now)(TimeValue* out);
  void (*wait)(VmState* vm);
};
void move_set_clock(const MoveClock* clock);

// The moveobject library.
ErrorCode moveobject_library_open(VmState* vm);
