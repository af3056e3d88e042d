// A scripted owner of asynchronous drawing objects: it draws nothing, counts
// its frames and prints every call the registry makes of it on the debug
// device, as "NAME step 2 finished 0", "NAME event 3 -> 2", "NAME free 1".
//
//   TestAsyncDraw(kind, frames [, {name = "a", finish = 1, event = 1,
//                 cancel = handle}]) -> handle
//       finish, event: give the object a finish or an event callback;
//       cancel: the object to cancel when a layer event (0 or 1) arrives.
//   TestAsyncNotify(code)   async_draw_notify(code) with no layer
#include <string>

#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "display/async_draw.h"
#include "platform/console.h"
#include "support/test_player/test_library.h"

namespace {

struct Owner {
  std::string name;
  int frames = 0;
  int current = 0;
  VmState* vm = nullptr;
  void* cancel = nullptr;  // handle of the object a layer event cancels
};

Owner* owner_of(void* user) { return static_cast<Owner*>(user); }

ErrorCode step(void* user, int* finished)
{
  Owner* o = owner_of(user);
  o->current++;
  *finished = o->current >= o->frames;
  debug_print("%s step %d finished %d\n", o->name.c_str(), o->current, *finished);
  return ERR_NONE;
}

void finish(void* user, int completed)
{
  debug_print("%s finish %d\n", owner_of(user)->name.c_str(), completed);
}

void free_owner(void* user, int finished)
{
  debug_print("%s free %d\n", owner_of(user)->name.c_str(), finished);
  delete owner_of(user);
}

int event(int code, void* argument, void* user)
{
  Owner* o = owner_of(user);
  int result = 0;
  switch (code) {
    case ADEV_LAYER_REPLACED:
    case ADEV_LAYER_CHANGED:
      if (void* victim = o->cancel) {
        o->cancel = nullptr;
        async_draw_unregister(o->vm, ObjectRef{0, victim}, 0);
      }
      break;
    case ADEV_FRAME_COUNT: result = o->frames; break;
    case ADEV_CURRENT_FRAME: result = o->current; break;
    case ADEV_SEEK: o->current = *static_cast<int*>(argument); break;
    case ADEV_LAYER: *static_cast<void**>(argument) = nullptr; break;
    case ADEV_PICTURE: *static_cast<void**>(argument) = nullptr; break;
    default: break;
  }
  debug_print("%s event %d -> %d\n", o->name.c_str(), code, result);
  return result;
}

int cmd_test_async_draw(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  const int kind = arg_check_int(s, 1), frames = arg_check_int(s, 2);
  int with_finish = 0, with_event = 0;
  char name[64] = "owner";
  ObjectRef cancel{0, nullptr};
  if (vm_get_top(s) == 3) {
    opt_get_string(s, 3, "name", name, sizeof name, nullptr);
    opt_get_int(s, 3, "finish", &with_finish, nullptr);
    opt_get_int(s, 3, "event", &with_event, nullptr);
    opt_get_object_ref(s, 3, "cancel", &cancel, nullptr);
  }
  auto* o = new Owner{name, frames, 0, s, cancel.handle};
  AsyncDraw* a = nullptr;
  if (ErrorCode code = async_draw_register(kind, step, with_finish ? finish : nullptr, free_owner,
                                           with_event ? event : nullptr, o, &a)) {
    delete o;
    return code;
  }
  return push_object_ref(s, a->header.ref);
}

int cmd_test_async_notify(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  async_draw_notify(arg_check_int(s, 1), nullptr);
  return 0;
}

}  // namespace

const CommandTable kAsyncOwnerCommands[] = {
    {"TestAsyncDraw", cmd_test_async_draw},
    {"TestAsyncNotify", cmd_test_async_notify},
    {nullptr, nullptr},
};
