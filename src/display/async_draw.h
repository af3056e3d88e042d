// Asynchronous drawing (ObjectType ASYNCDRAW 37): a transition, move-object
// run or animation started in asynchronous mode registers an AsyncDraw with
// its owner's callbacks and hands its automatic id to the script, which
// draws it frame by frame (AsyncDrawFrame), ends it (FinishAsyncDraw) or
// drops it (CancelAsyncDraw). The layer system tells every object about
// changes to the layers it draws. Only the script thread touches the list.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct DisplayRecord;
struct BgPicRecord;

enum AsyncDrawKind : int32_t { ADF_FX = 0, ADF_MOVEOBJECT = 1, ADF_ANIM = 2 };

// The event codes of the owner's event callback and their argument.
enum AsyncDrawEvent : int {
  ADEV_LAYER_REPLACED = 0,  // the layer (argument) is being replaced by a new one
  ADEV_LAYER_CHANGED = 1,   // the layer's content or style changed
  ADEV_FRAME_COUNT = 2,     // returns the number of frames
  ADEV_CURRENT_FRAME = 3,   // returns the current frame number
  ADEV_SEEK = 4,            // argument int*: seek to that frame; returns an ErrorCode
  ADEV_REDRAW = 5,          // redraw the current frame
  ADEV_LAYER = 6,           // argument void**: stores the layer this object draws
  ADEV_PICTURE = 7,         // argument BgPicRecord**: the picture a transition draws into
  ADEV_BGPIC_STEP = 8,      // argument 1 / 0: a step starts / has ended while a picture is the output
};

// The owner's functions; finish and event may be NULL.
struct AsyncDrawCallbacks {
  // Draws the next frame and sets *finished after the last one.
  ErrorCode (*step)(void* user, int* finished);
  // Completes the effect at once (transitions).
  void (*finish)(void* user, int completed);
  // Releases the owner's state: finished 1 after a normal end, 0 when
  // cancelled or freed at shutdown.
  void (*free)(void* user, int finished);
  int (*event)(int code, void* argument, void* user);
};

struct AsyncDraw {
  ObjectHeader header;    // always an automatic id: the record's own address
  DisplayRecord* display;  // current at registration
  int32_t kind;            // AsyncDrawKind
  int32_t finished;        // set by the step that drew the last frame
  AsyncDrawCallbacks callbacks;
  void* user;
};

// Library open: the list and the ASYNCDRAW row of GetAttribute.
ErrorCode async_draw_open();

// Appends an object for the current display. ERR_MEM.
ErrorCode async_draw_register(int kind, ErrorCode (*step)(void*, int*), void (*finish)(void*, int),
                              void (*free)(void*, int), int (*event)(int, void*, void*), void* user,
                              AsyncDraw** out);
// Unlinks the object, calls free(user, finished) and releases the record:
// ERR_FINDASYNCDRAW with the id, ERR_FINDARRAY for a handle not listed.
ErrorCode async_draw_unregister(VmState* vm, ObjectRef ref, int finished);
// Display-library shutdown: every object freed with free(user, 0).
void async_draw_free_all(VmState* vm);
// 1 when an object draws on the display (it may not be freed, nor its
// layer mode switched).
int display_has_async_draw(const DisplayRecord* d);
// The picture the first transition object draws into (event 7), or NULL.
BgPicRecord* async_draw_transition_bgpic();
// Passes event 0 or 1 about the layer to every object's event callback.
void async_draw_notify(int code, void* layer);
// 1 when some object draws the layer (event 6).
int is_async_draw_target(const void* layer);
// One frame: with finished set the object is completed (finish) and
// unregistered; otherwise its step runs. A step error is returned and the
// object stays.
ErrorCode async_draw_step(VmState* vm, AsyncDraw* object, int finished);

// The commands.
int cmd_async_draw_frame(VmState* s);
int cmd_finish_async_draw(VmState* s);
int cmd_cancel_async_draw(VmState* s);
