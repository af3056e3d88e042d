// Display hooks of a scripted plug-in: each prints every event it sees on
// the debug device, as "NAME blit kind 1 640x480 format 10 0,0 -> 0,0 640x480",
// "NAME fill 0,0 80x480 0x00000000", "NAME line ...", "NAME plot ...",
// "NAME size 800x600", "NAME tick". A blit that carries the mask of the
// videos on the display ends in " videos 10,20 160x100": the box of its set
// bits.
//
//   TestAddHook(display [, {name = "h", ticks = 1, draws = 1, removeself = 1, foreign = 1}])
//       -> hook, width, height   (nil when the display refuses hooks)
//   TestRemoveHook(hook)         also for a hook already removed
//   TestHookRefresh(hook) -> code
//   TestHookPostInput(hook, type, a, b, c [, file names]) -> code
//   TestHookResize(hook, w, h) -> code
//   TestQueryHandle(display, tag, ...) -> count, answers...   (the display's handle)
//   TestQueryHook(hook, tag, ...) -> count, answers...        (with tag 10 set)
//   TestRefreshHandle(display) -> code                        (by the display's handle)
//
// Hooks are remembered until the test player ends, which removes them all
// once more after the player shut down (removing what no display holds).
#include <algorithm>
#include <string>
#include <vector>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/events/event_library.h"
#include "core/vm/vm.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "platform/console.h"
#include "support/test_player/test_library.h"

namespace {

struct Watcher {
  std::string name;
  int remove_self = 0;
};

std::vector<DisplayHook*> g_hooks;  // every hook made, freed or not
std::vector<Watcher*> g_watchers;

// The box of the set bits of a blit's video mask, which has the size of
// the display's picture, as " videos X,Y WxH"; empty without a mask.
std::string video_box(const DisplayHook* hook, const HookBlit* b)
{
  if (!b->video_mask || !hook->display || !hook->display->base_buffer) return "";
  const int width = hook->display->base_buffer->width, height = hook->display->base_buffer->height;
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (b->video_mask[int64_t{y} * b->mask_modulo + (x >> 3)] & (0x80 >> (x & 7))) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return " videos none";
  return " videos " + std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1 - x0 + 1) + "x" +
         std::to_string(y1 - y0 + 1);
}

int watch(DisplayHook* hook, int event, void* data, void* user)
{
  auto* w = static_cast<Watcher*>(user);
  const char* n = w->name.c_str();
  switch (event) {
    case HOOK_BLIT: {
      const auto* b = static_cast<const HookBlit*>(data);
      debug_print("%s blit kind %d %dx%d format %d %d,%d -> %d,%d %dx%d%s\n", n, b->kind, b->width, b->height,
                  b->format, b->sx, b->sy, b->dx, b->dy, b->w, b->h, video_box(hook, b).c_str());
      break;
    }
    case HOOK_RECT_FILL: {
      const auto* r = static_cast<const HookRectFill*>(data);
      debug_print("%s fill %d,%d %dx%d 0x%08x\n", n, r->x, r->y, r->width, r->height, r->colour);
      break;
    }
    case HOOK_LINE: {
      const auto* l = static_cast<const HookLine*>(data);
      debug_print("%s line %d,%d %d,%d 0x%08x\n", n, l->x1, l->y1, l->x2, l->y2, l->colour);
      break;
    }
    case HOOK_PLOT: {
      const auto* p = static_cast<const HookPlot*>(data);
      debug_print("%s plot %d,%d 0x%08x\n", n, p->x, p->y, p->colour);
      break;
    }
    case HOOK_SIZE: {
      const auto* z = static_cast<const HookSize*>(data);
      debug_print("%s size %dx%d\n", n, z->width, z->height);
      break;
    }
    case HOOK_TICK: debug_print("%s tick\n", n); break;
    default: break;
  }
  if (w->remove_self) {
    w->remove_self = 0;
    debug_print("%s removes itself\n", n);
    display_hook_remove(hook);
  }
  return 0;
}

DisplayHook* hook_arg(VmState* s, int index) { return static_cast<DisplayHook*>(vm_to_userdata(s, index)); }

DisplayRecord* display_arg(VmState* s, int index)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  DisplayRecord* d = nullptr;
  display_find(ref, &d);
  return d;
}

int push_code(VmState* s, ErrorCode code)
{
  vm_push_number(s, code);
  return 1;
}

int cmd_test_add_hook(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  auto* w = new Watcher{"hook"};
  int ticks = 0, draws = 0, foreign = 0;
  if (vm_get_top(s) == 2) {
    char name[64] = "hook";
    opt_get_string(s, 2, "name", name, sizeof name, nullptr);
    w->name = name;
    opt_get_int(s, 2, "ticks", &ticks, nullptr);
    opt_get_int(s, 2, "draws", &draws, nullptr);
    opt_get_int(s, 2, "removeself", &w->remove_self, nullptr);
    opt_get_int(s, 2, "foreign", &foreign, nullptr);
  }
  int32_t width = -1, height = -1;
  PluginTagItem tags[5] = {};
  tags[0].tag = HOOKTAG_WIDTH, tags[0].pointer = &width;
  tags[1].tag = HOOKTAG_HEIGHT, tags[1].pointer = &height;
  tags[2].tag = HOOKTAG_TICKS, tags[2].value = static_cast<uint64_t>(ticks);
  tags[3].tag = HOOKTAG_DRAWS, tags[3].value = static_cast<uint64_t>(draws);
  g_watchers.push_back(w);
  DisplayHook* h = display_hook_add(s, ref, watch, w, tags, foreign);
  if (!h) {
    vm_push_nil(s);
    return 1;
  }
  g_hooks.push_back(h);
  vm_push_light_userdata(s, h);
  vm_push_number(s, width);
  vm_push_number(s, height);
  return 3;
}

int cmd_test_remove_hook(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  display_hook_remove(hook_arg(s, 1));
  return 0;
}

int cmd_test_hook_refresh(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return push_code(s, display_hook_refresh(s, hook_arg(s, 1)));
}

int cmd_test_hook_post_input(VmState* s)
{
  arg_check_count(s, 5, 6, 0, 0);
  std::string files;
  if (vm_get_top(s) == 6) {
    files = arg_check_string(s, 6, nullptr);
    for (char& c : files)
      if (c == '|') c = '\0';
    files.push_back('\0');
  }
  HookInput in{static_cast<int32_t>(arg_check_int(s, 3)), static_cast<int32_t>(arg_check_int(s, 4)),
               static_cast<int32_t>(arg_check_int(s, 5)), files.empty() ? nullptr : files.c_str()};
  return push_code(s, display_hook_post_input(hook_arg(s, 1), arg_check_int(s, 2), &in));
}

int cmd_test_hook_resize(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  return push_code(s, display_hook_resize(s, hook_arg(s, 1), arg_check_int(s, 2), arg_check_int(s, 3)));
}

// count, then each tag's answer (-1 where none was written).
int query(VmState* s, void* handle, bool hook)
{
  const int n = vm_get_top(s) - 1;
  std::vector<PluginTagItem> tags(static_cast<size_t>(n) + 2);
  std::vector<int32_t> answers(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; i++) {
    tags[static_cast<size_t>(i)].tag = static_cast<uint32_t>(arg_check_int(s, i + 2));
    tags[static_cast<size_t>(i)].pointer = &answers[static_cast<size_t>(i)];
  }
  if (hook) tags[static_cast<size_t>(n)].tag = HANDLETAG_IS_HOOK, tags[static_cast<size_t>(n)].value = 1;
  vm_push_number(s, display_query_by_handle(handle, tags.data()));
  for (int32_t a : answers) vm_push_number(s, a);
  return n + 1;
}

void* handle_of(DisplayRecord* d) { return d ? (d->ev.handle ? d->ev.handle : static_cast<void*>(d->ev.window)) : nullptr; }

int cmd_test_query_handle(VmState* s) { return query(s, handle_of(display_arg(s, 1)), false); }
int cmd_test_query_hook(VmState* s) { return query(s, hook_arg(s, 1), true); }

int cmd_test_refresh_handle(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return push_code(s, display_refresh_by_handle(s, handle_of(display_arg(s, 1))));
}

}  // namespace

void hook_commands_shutdown()
{
  for (DisplayHook* h : g_hooks) display_hook_remove(h);
  g_hooks.clear();
  for (Watcher* w : g_watchers) delete w;
  g_watchers.clear();
}

const CommandTable kHookCommands[] = {
    {"TestAddHook", cmd_test_add_hook},
    {"TestRemoveHook", cmd_test_remove_hook},
    {"TestHookRefresh", cmd_test_hook_refresh},
    {"TestHookPostInput", cmd_test_hook_post_input},
    {"TestHookResize", cmd_test_hook_resize},
    {"TestQueryHandle", cmd_test_query_handle},
    {"TestQueryHook", cmd_test_query_hook},
    {"TestRefreshHandle", cmd_test_refresh_handle},
    {nullptr, nullptr},
};
