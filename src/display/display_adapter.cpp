// Installing the display adapter: its record for the bitmap layer, and the
// event system's adapter hooks (the main loop, the event waits and polls,
// the close handler, the wake-up of the loop, the timed wait).
#include "display/display_adapter_ops.h"

#include <string>

#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "core/events/event_library.h"
#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "pixel/kernels/pixel_format.h"

namespace {

// These statics describe the one adapter in force; g_plugin and g_flags mean something only while
// g_installed is true. The hooks below read them at the moment of the call, so they hold no
// adapter pointer of their own.
bool g_installed = false;
DisplayAdapterPlugin g_plugin{};
uint32_t g_flags = 0;
// Owns the adapter's name: g_plugin.name points into this string, so the plug-in's own text need
// not outlive the installation.
std::string g_name;
// The wake-up the event system had before the adapter took it over.
void (*g_saved_wake)() = nullptr;

// Handed to AdapterMainLoop, which gives back the opaque user pointer; run_script_main passes the
// VM there.
int run_main_chunk(void* user) { return vm_pcall(static_cast<VmState*>(user), 0, 0, 0); }

ErrorCode run_script_main(VmState* vm)
{
  // A plug-in without AdapterMainLoop runs the script itself.
  if (!g_plugin.foreign && !g_plugin.entries.AdapterMainLoop) return vm_pcall(vm, 0, 0, 0);
  return adapter_call(&DisplayAdapterOps::AdapterMainLoop, vm, run_main_chunk, static_cast<void*>(vm), 0,
                      static_cast<void*>(nullptr));
}

// The hook has no VM parameter, so the event system's main VM goes to the adapter.
void wait_events(int mode)
{
  adapter_call(&DisplayAdapterOps::WaitEvents, event_main_vm(), mode, static_cast<void*>(nullptr));
}

// A missing entry yields 0, so only the adapter itself can report ERR_USERABORT here.
ErrorCode handle_events(VmState* s, int flags)
{
  return adapter_call(&DisplayAdapterOps::HandleEvents, s, static_cast<uint32_t>(flags),
                      static_cast<void*>(nullptr));
}

ErrorCode set_close_handled(EventDisplay* d, int on)
{
  // A one-entry tag list: tag 1 holds 0 or 1 whatever non-zero value on has, and the zero tag ends
  // the list.
  const PluginTagItem tags[] = {{1, 0, {static_cast<uint64_t>(on != 0)}}, {0, 0, {0}}};
  return adapter_call(&DisplayAdapterOps::SetDisplayAttributes, d->handle, tags);
}

// adapter_signal_event: one event-loop iteration of the adapter's, from any thread.
void signal_event() { adapter_call(&DisplayAdapterOps::ForceEventLoopIteration, 0); }

ErrorCode adapter_sleep(VmState* s, int ms) { return adapter_call(&DisplayAdapterOps::_Sleep, s, ms); }

// The bitmap layer's view of the same adapter.
void install_bitmap_record(const DisplayAdapterPlugin& p, uint32_t flags, uint32_t caps, uint32_t bitmap_caps,
                           int format)
{
  // Zeroed first, so a record field that is not set below stays 0 or NULL. The one format serves
  // as both pixel and screen format.
  DisplayAdapterRecord r{};
  r.flags = flags;
  r.drawing_caps = caps;
  r.bitmap_caps = bitmap_caps;
  r.pixel_format = format;
  r.foreign = p.foreign;
  r.screen_format = format;
  const DisplayAdapterOps& o = p.entries;
  DisplayAdapterEntries& e = r.entries;
  e.AllocBitMap = o.AllocBitMap;
  e.FreeBitMap = o.FreeBitMap;
  e.LockBitMap = o.LockBitMap;
  e.UnLockBitMap = o.UnLockBitMap;
  e.GetBitMapAttr = o.GetBitMapAttr;
  e.FreeVideoBitMap = o.FreeVideoBitMap;
  e.DoVideoBitMapMethod = o.DoVideoBitMapMethod;
  e.ReadVideoPixels = o.ReadVideoPixels;
  e.FreeVideoPixels = o.FreeVideoPixels;
  e.BltBitMap = o.BltBitMap;
  e.RectFill = o.RectFill;
  e.WritePixel = o.WritePixel;
  e.Line = o.Line;
  // These two come from the plug-in host's services, not from the table of entry points; the
  // table's AllocVideoBitMap is not passed on.
  e.alloc_video_bitmap = p.alloc_video_bitmap;
  e.bitmap_from_pixels = p.bitmap_from_pixels;
  display_adapter_install(&r);
}

void install_event_hooks(uint32_t flags)
{
  EventHooks& h = event_hooks();
  // Saved only on the first installation. When one adapter replaces another, the hook already
  // holds signal_event, and saving that would lose the wake-up display_adapter_remove has to put
  // back.
  if (!h.adapter_installed) g_saved_wake = h.wake_event_loop;
  h.adapter_installed = 1;
  h.adapter_run_script_main = run_script_main;
  h.adapter_wait_events = wait_events;
  h.adapter_handle_events = handle_events;
  h.adapter_set_close_handled = set_close_handled;
  // Assigned in both cases, so an adapter without the flag also clears the sleep hook of the one
  // it replaces.
  h.adapter_sleep = (flags & ADAPTER_OWN_SLEEP) ? adapter_sleep : nullptr;
  h.wake_event_loop = signal_event;
}

}  // namespace

ErrorCode set_display_adapter(VmState* vm, const DisplayAdapterPlugin* plugin, uint32_t flags,
                              const PluginTagItem* tags)
{
  if (!runtime_require_version(vm, 6, 0)) return ERR_OLDAPPLET;
  if (!plugin || !(plugin->capabilities & PLUGINCAPS_DISPLAYADAPTER)) return ERR_WRONGUSAGE;
  // The last of the refusals; up to here nothing has been changed, so an adapter already installed
  // stays in force after an error.
  if (!plugin_init_phase() || (g_installed && (g_flags & ADAPTER_EXCLUSIVE))) return ERR_SETADAPTER;
  int format = PIXFMT_ARGB32;
  uint32_t caps = 0, bitmap_caps = 0;
  // The list ends at tag 0, and a NULL list keeps the defaults. Unknown tags are skipped, and of a
  // repeated tag the last value counts.
  for (const PluginTagItem* t = tags; t && t->tag; t++) {
    switch (t->tag) {
      case ADAPTER_TAG_PIXEL_FORMAT: format = static_cast<int>(t->value); break;
      case ADAPTER_TAG_DRAWING_CAPS: caps = static_cast<uint32_t>(t->value); break;
      case ADAPTER_TAG_BITMAP_CAPS: bitmap_caps = static_cast<uint32_t>(t->value); break;
      default: break;
    }
  }
  g_plugin = *plugin;
  g_name = plugin->name ? plugin->name : "";
  // The structure copy above still points at the plug-in's string; from here on the name is the
  // one in g_name.
  g_plugin.name = g_name.c_str();
  g_flags = flags;
  g_installed = true;
  install_bitmap_record(g_plugin, flags, caps, bitmap_caps, format);
  install_event_hooks(flags);
  return ERR_NONE;
}

void display_adapter_remove()
{
  // Without an adapter the hooks must stay as they are: g_saved_wake may still be NULL, and
  // restoring it would wipe out a working wake-up.
  if (g_installed) {
    EventHooks& h = event_hooks();
    h.adapter_installed = 0;
    h.adapter_run_script_main = nullptr;
    h.adapter_wait_events = nullptr;
    h.adapter_handle_events = nullptr;
    h.adapter_set_close_handled = nullptr;
    h.adapter_sleep = nullptr;
    h.wake_event_loop = g_saved_wake;
  }
  g_installed = false;
  // Cleared before g_name, so no pointer into the string is left when its text goes.
  g_plugin = DisplayAdapterPlugin{};
  g_flags = 0;
  g_name.clear();
  display_adapter_install(nullptr);
}

// True for a foreign adapter as well; display_adapter_callable tells whether its entry points may
// be called.
bool display_adapter_active() { return g_installed; }

const char* display_adapter_name() { return g_installed ? g_plugin.name : "inbuilt"; }

const DisplayAdapterOps* display_adapter_callable()
{
  return g_installed && !g_plugin.foreign ? &g_plugin.entries : nullptr;
}
