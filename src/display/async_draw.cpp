/*
 * Keeps the running asynchronous drawings in one linked list and turns the script's commands into
 * calls on their callbacks. A command finds the object by its reference; AsyncDrawFrame also
 * checks the output and the display before it steps, seeks or ends the drawing. The finished flag
 * carries state between calls: the step that draws the last frame sets it, and the next plain call
 * acts on it. Each way of ending goes through release(), after which the AsyncDraw pointer is no
 * longer valid.
 */
#include "display/async_draw.h"

#include <cstdint>
#include <vector>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/objects/object_data.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/output_state.h"

namespace {

ObjectHeader* g_objects = nullptr;

AsyncDraw* as_async(ObjectHeader* h) { return reinterpret_cast<AsyncDraw*>(h); }

int event(AsyncDraw* a, int code, void* argument)
{
  // Without an event callback the answer is 0 and a pointer argument is left untouched, so callers
  // preset their result variables to NULL.
  return a->callbacks.event ? a->callbacks.event(code, argument, a->user) : 0;
}

// The flag travels as the pointer value itself; there is nothing behind it to dereference.
void* flag_argument(int flag) { return reinterpret_cast<void*>(static_cast<intptr_t>(flag)); }

ErrorCode find(ObjectRef ref, AsyncDraw** out)
{
  *out = as_async(object_list_find(g_objects, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDASYNCDRAW);
}

void release(VmState* vm, AsyncDraw* a, int finished)
{
  // Unlinked before the owner's free callback runs, so that a callback which looks through the
  // list no longer meets a half-freed object.
  object_list_unlink(&g_objects, &a->header);
  if (a->callbacks.free) a->callbacks.free(a->user, finished);
  objdata_free_all(vm, &a->header.data);
  mem_free(a);
}

// A picture selected as output (SelectBGPic in layer mode) is drawn into
// without presenting.
bool picture_output() { return output_current()->device.kind == OBJ_BGPIC; }

// After a frame drawn into a selected picture: the layer the object draws
// is to be redrawn when normal output comes back.
void layer_drawn_off_screen(AsyncDraw* a)
{
  void* layer = nullptr;
  event(a, ADEV_LAYER, &layer);
  const DisplayClient& c = display_client();
  if (layer && a->display && c.layer_drawn_off_screen) c.layer_drawn_off_screen(a->display, layer);
}

int async_draw_row(VmState* s, int attr)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  AsyncDraw* a = nullptr;
  if (ErrorCode code = find(ref, &a)) return code;
  switch (attr) {
    case ATTR_TYPE: return attribute_number(s, a->kind);
    // -1 tells the script that the owner answers no events; event() alone would give 0, which
    // could pass for a real number.
    case ATTR_NUMFRAMES: return attribute_number(s, a->callbacks.event ? event(a, ADEV_FRAME_COUNT, nullptr) : -1);
    case ATTR_CURFRAME: return attribute_number(s, a->callbacks.event ? event(a, ADEV_CURRENT_FRAME, nullptr) : -1);
    default: return ERR_UNKNOWNATTR;
  }
}

// AsyncDrawFrame with a frame: seeking needs the layers, which keep what
// the object drew.
ErrorCode draw_frame(VmState* s, AsyncDraw* a, int frame, int* result)
{
  *result = 0;
  if (!output_current()->layers_on) return ERR_NOLAYERS;
  const int f = frame < 1 ? 0 : frame;
  const int current = event(a, ADEV_CURRENT_FRAME, nullptr), count = event(a, ADEV_FRAME_COUNT, nullptr);
  // With 10 frames and frame 4 current, 5 is a plain step, 8 seeks and 11 gives ERR_ANIMFRAME.
  // Once finished, 3 still seeks back, while 0 or 11 skips this block and ends the drawing.
  if ((f >= 1 && f <= count) || !a->finished) {
    if (f > count) return ERR_ANIMFRAME;
    if (f == current) return ERR_NONE;
    if (f == current + 1 || f == 0) return async_draw_step(s, a, 0);
    int target = f;
    if (ErrorCode code = event(a, ADEV_SEEK, &target)) return code;
    if (picture_output())
      layer_drawn_off_screen(a);
    else
      event(a, ADEV_REDRAW, nullptr);
    // Seeking to the last frame counts as finishing, just as stepping to it does; seeking back
    // from there clears the flag, so the drawing can go on.
    a->finished = f == count;
    *result = a->finished;
    return ERR_NONE;
  }
  // Finished, and no frame of it asked for: the drawing ends.
  *result = 1;
  // This frees the object, so nothing may read it afterwards.
  return async_draw_step(s, a, 1);
}

}  // namespace

ErrorCode async_draw_open()
{
  attribute_row_add(OBJ_ASYNCDRAW, async_draw_row);
  return register_object_list(&g_objects);
}

ErrorCode async_draw_register(int kind, ErrorCode (*step)(void*, int*), void (*finish)(void*, int),
                              void (*free)(void*, int), int (*event_callback)(int, void*, void*), void* user,
                              AsyncDraw** out)
{
  *out = nullptr;
  auto* a = static_cast<AsyncDraw*>(mem_alloc(sizeof(AsyncDraw), 1));
  if (!a) return ERR_MEM;
  a->header.type = OBJ_ASYNCDRAW;
  a->header.ref = ObjectRef{0, a};
  a->display = display_current();
  a->kind = kind;
  a->callbacks = AsyncDrawCallbacks{step, finish, free, event_callback};
  a->user = user;
  object_list_append(&g_objects, &a->header);
  *out = a;
  return ERR_NONE;
}

ErrorCode async_draw_unregister(VmState* vm, ObjectRef ref, int finished)
{
  AsyncDraw* a = nullptr;
  if (ErrorCode code = find(ref, &a)) return code;
  release(vm, a, finished);
  return ERR_NONE;
}

// Takes the head anew each time, so a free callback that removes other objects does not upset the
// loop.
void async_draw_free_all(VmState* vm)
{
  while (g_objects) release(vm, as_async(g_objects), 0);
}

int display_has_async_draw(const DisplayRecord* d)
{
  for (ObjectHeader* h = g_objects; h; h = h->next)
    if (as_async(h)->display == d) return 1;
  return 0;
}

BgPicRecord* async_draw_transition_bgpic()
{
  for (ObjectHeader* h = g_objects; h; h = h->next) {
    AsyncDraw* a = as_async(h);
    if (a->kind != ADF_FX) continue;
    // Reset for each object: a transition that reports no picture is passed over and the search
    // goes on.
    BgPicRecord* picture = nullptr;
    event(a, ADEV_PICTURE, &picture);
    if (picture) return picture;
  }
  return nullptr;
}

void async_draw_notify(int code, void* layer)
{
  // A callback may unregister its own object or another: the walk goes over
  // a copy and skips what left the list meanwhile.
  std::vector<AsyncDraw*> objects;
  for (ObjectHeader* h = g_objects; h; h = h->next) objects.push_back(as_async(h));
  for (AsyncDraw* a : objects)
    if (object_list_contains(g_objects, a)) event(a, code, layer);
}

int is_async_draw_target(const void* layer)
{
  for (ObjectHeader* h = g_objects; h; h = h->next) {
    void* drawn = nullptr;
    event(as_async(h), ADEV_LAYER, &drawn);
    // The NULL test keeps a NULL layer from matching an object that draws none.
    if (drawn && drawn == layer) return 1;
  }
  return 0;
}

ErrorCode async_draw_step(VmState* vm, AsyncDraw* a, int finished)
{
  if (finished) {
    // The finish callback needs the owner's state, which the free callback inside release() gives
    // up, so this order is fixed.
    if (a->callbacks.finish) a->callbacks.finish(a->user, 1);
    release(vm, a, 1);
    return ERR_NONE;
  }
  // Read once before the step, so the handling afterwards follows the output the step started
  // with, even if a callback changes the selection.
  const bool into_picture = picture_output();
  if (into_picture) event(a, ADEV_BGPIC_STEP, flag_argument(1));
  if (ErrorCode code = a->callbacks.step(a->user, &a->finished)) return code;
  if (into_picture) {
    event(a, ADEV_BGPIC_STEP, flag_argument(0));
    layer_drawn_off_screen(a);
  }
  return ERR_NONE;
}

int cmd_async_draw_frame(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  if (ErrorCode code = output_selection_refusal(output_current())) return code;
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  AsyncDraw* a = nullptr;
  if (ErrorCode code = find(ref, &a)) return code;
  // A drawing stays tied to the display that was current when it was registered; with another one
  // selected it is refused.
  if (a->display != display_current()) return ERR_ADFWRONGDISP;
  int result = 0;
  if (vm_get_top(s) < 2) {
    // The call after the one that drew the last frame ends the drawing.
    result = a->finished;
    // The result is copied first because an ending step frees the object. With 5 frames the fifth
    // call draws the last one and returns 0; the sixth returns 1 and ends the drawing.
    if (ErrorCode code = async_draw_step(s, a, result)) return code;
  } else if (ErrorCode code = draw_frame(s, a, arg_check_int(s, 2), &result)) {
    return code;
  }
  return attribute_number(s, result);
}

int cmd_finish_async_draw(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  AsyncDraw* a = nullptr;
  if (ErrorCode code = find(ref, &a)) return code;
  // Taken before the finish callback, so both callbacks get the same value: 0 when the script ends
  // the drawing early, 1 after the last frame.
  const int finished = a->finished;
  if (a->callbacks.finish) a->callbacks.finish(a->user, finished);
  release(s, a, finished);
  return 0;
}

int cmd_cancel_async_draw(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  // Cancelling skips the finish callback: the owner only gets free(user, 0).
  return async_draw_unregister(s, ref, 0);
}
