/*
 * Attaches plug-in callbacks to displays, runs them for drawing and tick events, and feeds the
 * input that plug-ins report into the display's event queue. A hook is in its display's list,
 * which gives the calling order, and in g_hooks, which tells whether a pointer from a plug-in
 * still names a live hook. Runs hold g_lock throughout; a hook removed meanwhile is only marked
 * dead and is freed when the outermost run ends. Refresh, input and resize look their hook up
 * under g_lock but release it before they work on the display.
 */
#include "display/display_hooks.h"

#include <mutex>
#include <unordered_set>

#include "base/mem.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "core/events/line_hook.h"
#include "core/events/user_events.h"
#include "core/objects/object_registry.h"
#include "display/display_apply_size.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "platform/clock.h"

namespace {

// Guards every hook list, the registry and the run count. Recursive: a
// callback may remove its own hook or draw on its display again.
std::recursive_mutex g_lock;
// Every hook that exists: what plug-ins hand back is looked up here.
std::unordered_set<DisplayHook*> g_hooks;
// The nesting depth of run over all displays. As run keeps g_lock, a depth above one comes from
// callbacks on the same thread.
int g_running = 0;

using Hold = std::lock_guard<std::recursive_mutex>;

// The display holding the hook, NULL for one that is unknown or removed.
DisplayRecord* holder(const DisplayHook* hook)
{
  // The address is searched for before hook->dead is read, so a pointer to a freed hook is not
  // followed.
  auto it = g_hooks.find(const_cast<DisplayHook*>(hook));
  return it != g_hooks.end() && !hook->dead ? hook->display : nullptr;
}

void unlink_and_free(DisplayHook* hook)
{
  DisplayRecord* d = hook->display;
  for (DisplayHook** at = &d->hooks; *at; at = &(*at)->next) {
    if (*at == hook) {
      *at = hook->next;
      break;
    }
  }
  // A stale hook_only would match no hook in the list, and run would then skip them all.
  if (d->hook_only == hook) d->hook_only = nullptr;
  g_hooks.erase(hook);
  mem_free(hook);
}

void purge_dead()
{
  // Goes through the registry and not one display's list, since a callback may have removed hooks
  // of other displays.
  for (auto it = g_hooks.begin(); it != g_hooks.end();) {
    DisplayHook* h = *it++;
    if (h->dead) unlink_and_free(h);  // erases h only: the iterator has moved on
  }
}

// The scan: the first hook not yet done (hook_only alone while set), called
// and marked, from the head again after each call.
void run(DisplayRecord* d, int event, void* data, bool ticks_only)
{
  Hold hold(g_lock);
  if (!d->hooks) return;
  // Counted before the first callback, so that display_hook_remove only marks hooks and h can
  // still be written to when its callback returns.
  g_running++;
  for (DisplayHook* h = d->hooks; h; h = h->next) h->done = 0;
  for (;;) {
    DisplayHook* h = d->hooks;
    while (h && (h->done || h->dead || (d->hook_only && h != d->hook_only) || (ticks_only && !h->tick))) h = h->next;
    if (!h) break;
    // A foreign hook, or one without a callback, is not called but is still marked done; otherwise
    // the scan would find it again for ever.
    if (!h->foreign && h->callback) h->callback(h, event, data, h->user_data);
    h->done = 1;  // a hook removed in its callback is only marked dead
  }
  if (--g_running == 0) purge_dead();
}

// Asked only when a hook is added: hooks already on the display stay when its picture or output
// changes later.
bool refuses_hooks(DisplayRecord* d)
{
  const BgPicRecord* p = d->output.bgpic;
  if (p && (p->transparent_color != NOTRANSPARENCY || p->cur_mask || p->cur_alpha)) return true;
  if (d->output.dbuf_hardware) return true;
  const DisplayClient& c = display_client();
  return c.video_attached && c.video_attached(d);
}

// Takes the payload over: on failure it is freed here, so callers must not free it themselves, and
// it must be memory that mem_free accepts.
ErrorCode post(DisplayRecord* d, uint32_t type, int first, int second, int third, void* payload = nullptr)
{
  if (event_post(&d->ev, type, first, second, third, payload) < 0) {
    mem_free(payload);
    return ERR_ADDSYSEVENT;
  }
  return ERR_NONE;
}

// Key codes index the key tables: anything else a plug-in reports is dropped.
bool key_code_valid(int code) { return code >= 1 && code < KEY_STATE_COUNT; }

}  // namespace

DisplayHook* display_hook_add(VmState*, ObjectRef ref, DisplayHookCallback callback, void* user_data,
                              const PluginTagItem* tags, int foreign)
{
  DisplayRecord* d = nullptr;
  if (display_find(ref, &d) != ERR_NONE || refuses_hooks(d)) return nullptr;
  auto* h = static_cast<DisplayHook*>(mem_alloc(sizeof(DisplayHook), 1));
  if (!h) return nullptr;
  h->callback = callback;
  h->user_data = user_data;
  h->foreign = foreign != 0;
  h->display = d;
  int width = 0, height = 0;
  display_hook_size(d, &width, &height);
  // The list ends at tag 0. The size tags write through their pointer, the other two read their
  // value, and unknown tags are skipped.
  for (const PluginTagItem* t = tags; t && t->tag; t++) {
    switch (t->tag) {
      case HOOKTAG_WIDTH:
        if (t->pointer) *static_cast<int32_t*>(t->pointer) = width;
        break;
      case HOOKTAG_HEIGHT:
        if (t->pointer) *static_cast<int32_t*>(t->pointer) = height;
        break;
      case HOOKTAG_TICKS: h->tick = t->value != 0; break;
      case HOOKTAG_DRAWS: h->draws = t->value != 0; break;
      default: break;
    }
  }
  Hold hold(g_lock);
  try {
    // The insertion can throw, so it comes before the linking: on failure the hook is in no list
    // yet and can simply be freed.
    g_hooks.insert(h);
  } catch (const std::bad_alloc&) {
    mem_free(h);
    return nullptr;
  }
  DisplayHook** tail = &d->hooks;
  while (*tail) tail = &(*tail)->next;
  *tail = h;
  return h;
}

void display_hook_remove(DisplayHook* hook)
{
  Hold hold(g_lock);
  if (!holder(hook)) return;
  // With g_lock held, a nonzero count means this call comes from inside a callback, and the scan
  // still uses the hook's memory.
  if (g_running)
    hook->dead = 1;
  else
    unlink_and_free(hook);
}

ErrorCode display_hook_refresh(VmState* vm, DisplayHook* hook)
{
  DisplayRecord* d = nullptr;
  {
    Hold hold(g_lock);
    if (!(d = holder(hook))) return ERR_NONE;
    d->hook_only = hook;
  }
  ErrorCode code = display_refresh(vm, d, DREFRESH_HOOK);
  Hold hold(g_lock);
  // The hook may have been removed during the refresh, so it is looked up again, and d is touched
  // only if the hook still belongs to it.
  if (holder(hook) == d) d->hook_only = nullptr;
  return code;
}

ErrorCode display_hook_post_input(DisplayHook* hook, int type, const void* data)
{
  if (plugin_events_shutdown() || !data) return ERR_NONE;
  DisplayRecord* d = nullptr;
  {
    Hold hold(g_lock);
    d = holder(hook);
  }
  if (!d || type < 0 || type > 8) return ERR_NONE;
  const auto* in = static_cast<const HookInput*>(data);
  if (type <= 4) {
    d->last_pointer_x = in->a;
    d->last_pointer_y = in->b;
  } else if (type == 5) {
    // Stored before the key code is checked, so a key report with an invalid code still updates
    // the qualifiers.
    d->last_qualifiers = static_cast<uint32_t>(in->c);
  }
  ErrorCode code = ERR_NONE;
  std::mutex& lock = display_state_lock();
  EventDisplay& ev = d->ev;
  switch (type) {
    case 0: {
      // A move posts no event: several in a row leave one flag and the time of the last.
      std::lock_guard<std::mutex> g(lock);
      current_time_sec_usec(&ev.pointer_moved_time);
      ev.pointer_moved = 1;
      break;
    }
    case 1:
    case 2:
    case 3: {
      {
        std::lock_guard<std::mutex> g(lock);
        (type == 1 ? ev.mouse_left : type == 2 ? ev.mouse_right : ev.mouse_middle) = in->c;
      }
      const uint32_t raw = type == 1 ? RAW_LEFT_BUTTON : type == 2 ? RAW_RIGHT_BUTTON : RAW_MID_BUTTON;
      code = post(d, raw, in->a, in->b, in->c);
      break;
    }
    case 4: code = post(d, in->c ? RAW_WHEEL_DOWN : RAW_WHEEL_UP, in->a, in->b, 0); break;
    case 5:
    case 8: {
      // The code indexes the state arrays below, so it is checked before the write; an invalid one
      // returns without waking the event loop.
      if (!key_code_valid(in->a)) return ERR_NONE;
      {
        std::lock_guard<std::mutex> g(lock);
        (type == 5 ? ev.key_states : ev.raw_key_states)[in->a] = static_cast<uint8_t>(in->b);
      }
      // The event carries the key state first and the code third; the qualifiers between them are
      // 0 for a raw key.
      code = type == 5 ? post(d, RAW_KEY, in->b, in->c, in->a) : post(d, RAW_RAW_KEY, in->b, 0, in->a);
      break;
    }
    case 6: code = post(d, RAW_VANILLA_KEY, 0, 0, in->a); break;
    case 7: {
      // The plug-in keeps its list: the queue gets a copy of its own.
      char* names = event_file_list_copy(static_cast<const char*>(in->payload));
      // post frees the copy if the queue refuses it; a failed copy gives the same error code.
      code = names ? post(d, RAW_DROP_FILE, in->a, in->b, 0, names) : ERR_ADDSYSEVENT;
      break;
    }
    default: break;
  }
  line_hook_mark_pending();
  event_loop_wake();
  return code;
}

ErrorCode display_hook_resize(VmState* vm, DisplayHook* hook, int w, int h)
{
  DisplayRecord* d = nullptr;
  {
    Hold hold(g_lock);
    d = holder(hook);
  }
  // An unknown hook is an error here, while display_hook_refresh and display_hook_post_input
  // ignore it and return ERR_NONE.
  if (!d) return object_not_found(ObjectRef{0, nullptr}, ERR_FINDDISPLAY);
  if (ErrorCode code = display_apply_size(vm, d, KEEPPOSITION, KEEPPOSITION, w, h, d->smooth_scale, DAPPLY_NO_HOOKS))
    return code;
  return post(d, RAW_SIZE, 0, 0, 0);
}

ErrorCode display_refresh_by_handle(VmState* vm, void* handle)
{
  DisplayRecord* d = display_from_handle(handle);
  if (!d) return object_not_found(ObjectRef{0, nullptr}, ERR_FINDDISPLAY);
  return display_refresh(vm, d, DREFRESH_HOOK);
}

int display_query_by_handle(void* handle, const PluginTagItem* tags)
{
  // The kind of handle must be known before the lookup, and its tag may stand anywhere in the
  // list, hence a first pass over the tags.
  bool is_hook = false;
  for (const PluginTagItem* t = tags; t && t->tag; t++)
    if (t->tag == HANDLETAG_IS_HOOK && t->value) is_hook = true;
  DisplayRecord* d = nullptr;
  if (is_hook) {
    Hold hold(g_lock);
    d = holder(static_cast<DisplayHook*>(handle));
  } else {
    d = display_from_handle(handle);
  }
  if (!d) return -1;
  const BgPicRecord* p = d->output.bgpic;
  // Counts the tags that were recognised, even those with a NULL pointer: width, height and one
  // unknown tag give 2. An unknown handle gives -1, which differs from 0 for no known tag.
  int counted = 0;
  for (const PluginTagItem* t = tags; t && t->tag; t++) {
    int32_t answer = 0;
    switch (t->tag) {
      case 1: answer = d->ev.width; break;
      case 2: answer = d->ev.height; break;
      case 3: answer = p ? p->width : d->ev.width; break;
      case 4: answer = p ? p->height : d->ev.height; break;
      case 5: answer = static_cast<int32_t>(display_adapter_style(d)); break;
      case 6: answer = d->scale_width; break;
      case 7: answer = d->scale_height; break;
      case 8: answer = d->smooth_scale; break;
      case 9: answer = d->ev.handlers[HS_ONDROPFILE].function != -1; break;
      case HANDLETAG_IS_HOOK: counted++; continue;
      default: continue;
    }
    if (t->pointer) *static_cast<int32_t*>(t->pointer) = answer;
    counted++;
  }
  return counted;
}

void display_hooks_run(DisplayRecord* d, int event, void* data) { run(d, event, data, false); }

bool display_has_hooks(const DisplayRecord* d)
{
  // A hook marked dead but not yet freed still counts here, though run passes over it.
  Hold hold(g_lock);
  return d->hooks != nullptr;
}

bool display_hooks_keep_brackets(const DisplayRecord* d)
{
  Hold hold(g_lock);
  for (const DisplayHook* h = d->hooks; h; h = h->next)
    if (h->draws && !h->dead) return true;
  return false;
}

bool display_hooks_tick(DisplayRecord* d)
{
  // Held over both steps, so that no other thread changes the list between the ticks and the
  // search for hooks that take none.
  Hold hold(g_lock);
  run(d, HOOK_TICK, nullptr, true);
  for (const DisplayHook* h = d->hooks; h; h = h->next)
    if (!h->tick) return true;
  return false;
}

void display_hook_size(const DisplayRecord* d, int* width, int* height)
{
  // The scale size goes before the picture's size, and that before the window's: a 320x200 picture
  // on a display scaled to 640x400 gives 640x400, and 320x200 without scaling.
  const BgPicRecord* p = d->output.bgpic;
  if (display_scaled(d)) {
    *width = d->scale_width;
    *height = d->scale_height;
  } else {
    *width = p ? p->width : d->ev.width;
    *height = p ? p->height : d->ev.height;
  }
}

void display_hooks_free(DisplayRecord* d)
{
  // Frees the hooks at once, whatever g_running says, so it must not be called from a callback of
  // this display's hooks.
  Hold hold(g_lock);
  while (d->hooks) unlink_and_free(d->hooks);
}
