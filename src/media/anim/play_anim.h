// Playing an anim on the current display (PlayAnim, PlayAnimDisk): once or
// several times, at a fixed frame time or with the frames' own delays,
// synchronously or as an asynchronous drawing the script advances with
// AsyncDrawFrame. Without layers the background under the anim is saved
// and every frame is composed over it; with layers the anim is one layer
// whose frame changes.
#pragma once

#include <cstdint>
#include <memory>

#include "base/error_codes.h"
#include "base/time_value.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct AnimRecord;
struct VmState;
struct pmLayer;

// The speed codes of the graphics library.
enum : int { PLAYANIM_NORMALSPEED = -1, PLAYANIM_FASTSPEED = -2, PLAYANIM_SLOWSPEED = -3, PLAYANIM_DEFAULTSPEED = -4 };

// One run. Zero-filled when made by play_anim_state_new.
struct PlayAnimState {
  VmState* vm;
  BitmapHandle* work;        // the area, a frame composed over the saved background
  BitmapHandle* saved;       // the background under the area
  AnimRecord* anim;
  pmLayer* layer;            // asynchronous play with layers
  ObjectRef ref;             // of the anim
  int32_t layer_position;    // synchronous play with layers (1-based)
  int32_t x, y;              // as given
  int32_t speed;             // as given; play_anim turns it into the frame time (or DEFAULTSPEED)
  int32_t times;             // 0 loops until stopped
  int32_t clip_x, clip_y, clip_width, clip_height;  // the area drawn, inside the picture
  int32_t resolved_x, resolved_y;  // where the (transformed) frame's box goes
  int32_t frame_width, frame_height;  // after the transform
  int32_t offset_x, offset_y;  // into the frame, where the area was cut at the left or top
  int32_t frame, loop;         // 1-based
  TimeValue time;  // start of the current frame; asynchronously, when the next one is due
  int32_t async;
  int32_t* use_count;  // the anim's, raised while the state lives
  TransformRecord transform;
  int32_t transformed;
  // Kept besides: the argument holding the drawing options for the layer
  // (0 none), whether the run is on layers, and the picture's size when
  // the background was saved.
  int32_t option_arg;
  int32_t on_layers;
  int32_t picture_width, picture_height;
};

// A state for a run of the anim: its use count is raised until
// play_anim_free. NULL without memory.
PlayAnimState* play_anim_state_new(VmState* s, AnimRecord* anim);
// Lowers the use count, frees the two bitmaps and the state (NULL allowed).
void play_anim_free(PlayAnimState* state);
// A state held until it is handed on, freed on every other way out.
struct PlayAnimStateFree {
  void operator()(PlayAnimState* state) const { play_anim_free(state); }
};
using PlayAnimStatePtr = std::unique_ptr<PlayAnimState, PlayAnimStateFree>;

// The run of a state the command filled (anim, ref, x, y, speed, times,
// async, transform, option_arg); the state is play_anim's from here on,
// whatever the result. The command's result: the AsyncDraw handle in
// asynchronous mode, else none (or the error, or the pending code of a stop).
int play_anim(VmState* s, PlayAnimState* state);
// One frame; the step of the asynchronous drawing.
ErrorCode play_anim_step(PlayAnimState* state, int* finished);
// Clips the area (x, y, width, height: where the frame's box goes) to the
// current picture and saves the background under it, in new work and
// saved bitmaps. ERR_WRONGUSAGE when nothing is left, ERR_BITMAP; the
// state keeps its old bitmaps on failure.
ErrorCode play_anim_save_background(PlayAnimState* state, int x, int y, int width, int height);
// The asynchronous drawing's event callback.
int play_anim_event(int code, void* argument, PlayAnimState* state);

// The frame time of a speed argument in milliseconds: the presets, a
// negative value 0, else 20 ms a unit (at most 2^31 - 1); DEFAULTSPEED stays
// (the frames' own delays).
int32_t play_anim_frame_time(int speed);

// What the runs read the time from and wait with. The real clock is the
// platform's monotonic one and the wait handles events meanwhile (a stop
// request gives its code); tests put a fake clock in. NULL: the real ones.
struct PlayAnimClock {
  void (*now)(TimeValue* out);
  ErrorCode (*wait)(VmState* s, int milliseconds);
};
void play_anim_set_clock(const PlayAnimClock* clock);

// The layer system's change of a layer's frame (frame 1-based; x and y
// KEEPPOSITION keep its position). Until the layer styles install it, a run
// on a display with layers answers ERR_UNIMPLCMD before it draws anything.
using PlayAnimLayerFrame = ErrorCode (*)(VmState* s, pmLayer* layer, int x, int y, int frame, int no_redraw);
void play_anim_set_layer_frame(PlayAnimLayerFrame set_frame);

// PlayAnim(anim, x = 0, y = 0, speed = 0, times = 1) or
// PlayAnim(anim, x, y, {speed, times, async, drawing options}).
int cmd_play_anim(VmState* s);
// PlayAnimDisk(file, x = 0, y = 0, options, speed = 0, transparent colour, times = 1).
int cmd_play_anim_disk(VmState* s);
