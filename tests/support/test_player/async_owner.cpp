// A scripted owner of asynchronous drawing objects: it draws nothing, counts
// its frames and prints every call the registry makes of it on the debug
// device, as "NAME step 2 finished 0", "NAME event 3 -> 2", "NAME free 1".
//
//   TestAsyncDraw(kind, frames [, {name = "a", finish = 1, event = 1, fail = n}]) -> handle
//       finish, event: give the object a finish or an event callback;
//       fail: the step that draws frame n fails with ERR_WRONGUSAGE
//   TestAsyncCancelOnEvent(a, b)   a's next layer event (0 or 1) cancels b
//   TestAsyncNotify(code)          async_draw_notify(code) with no layer
#include <map>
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
  int fail = 0;
  int current = 0;
  VmState* vm = nullptr;
  void* handle = nullptr;  // of its object
  void* cancel = nullptr;  // handle of the object a layer event cancels
};

std::map<void*, Owner*> g_owners;  // by their object's handle

Owner* owner_of(void* user) { return static_cast<Owner*>(user); }

ErrorCode step(void* user, int* finished)
{
  Owner* o = owner_of(user);
  if (o->current + 1 == o->fail) {
    debug_print("%s step %d fails\n", o->name.c_str(), o->fail);
    return ERR_WRONGUSAGE;
  }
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
  Owner* o = owner_of(user);
  debug_print("%s free %d\n", o->name.c_str(), finished);
  g_owners.erase(o->handle);
  delete o;
}

int event(int code, void* argument, void* user)
{
  Owner* o = owner_of(user);
  int result = 0;
  switch (code) {
    case ADEV_FRAME_COUNT: result = o->frames; break;
    case ADEV_CURRENT_FRAME: result = o->current; break;
    case ADEV_SEEK: o->current = *static_cast<int*>(argument); break;
    case ADEV_LAYER: *static_cast<void**>(argument) = nullptr; break;
    case ADEV_PICTURE: *static_cast<void**>(argument) = nullptr; break;
    default: break;
  }
  debug_print("%s event %d -> %d\n", o->name.c_str(), code, result);
  // Last: the object cancelled may be this one.
  if ((code == ADEV_LAYER_REPLACED || code == ADEV_LAYER_CHANGED) && o->cancel) {
    void* victim = o->cancel;
    o->cancel = nullptr;
    async_draw_unregister(o->vm, ObjectRef{0, victim}, 0);
  }
  return result;
}

int cmd_test_async_draw(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  const int kind = arg_check_int(s, 1), frames = arg_check_int(s, 2);
  int with_finish = 0, with_event = 0, fail = 0;
  char name[64] = "owner";
  if (vm_get_top(s) == 3) {
    opt_get_string(s, 3, "name", name, sizeof name, nullptr);
    opt_get_int(s, 3, "finish", &with_finish, nullptr);
    opt_get_int(s, 3, "event", &with_event, nullptr);
    opt_get_int(s, 3, "fail", &fail, nullptr);
  }
  auto* o = new Owner{name, frames, fail, 0, s, nullptr, nullptr};
  AsyncDraw* a = nullptr;
  if (ErrorCode code = async_draw_register(kind, step, with_finish ? finish : nullptr, free_owner,
                                           with_event ? event : nullptr, o, &a)) {
    delete o;
    return code;
  }
  o->handle = a->header.ref.handle;
  g_owners[o->handle] = o;
  return push_object_ref(s, a->header.ref);
}

int cmd_test_async_cancel_on_event(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ObjectRef a, b;
  arg_check_object_ref(&a, s, 1);
  arg_check_object_ref(&b, s, 2);
  auto it = g_owners.find(a.handle);
  if (it == g_owners.end()) return ERR_FINDARRAY;
  it->second->cancel = b.handle;
  return 0;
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
    {"TestAsyncCancelOnEvent", cmd_test_async_cancel_on_event},
    {"TestAsyncNotify", cmd_test_async_notify},
    {nullptr, nullptr},
};
