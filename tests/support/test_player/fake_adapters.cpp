// A fake display adapter and a fake requester adapter, installed as a
// plug-in would install itself (inside the plug-in initialisation phase)
// when the test player's library opens, as its environment asks:
//
//   PM_FAKE_DISPLAY_ADAPTER=FLAGS   the AdapterFlags (C number syntax); unset: no adapter
//   PM_FAKE_ADAPTER_CAPS, PM_FAKE_ADAPTER_FORMAT   tags 2 and 1 (default none)
//   PM_FAKE_ADAPTER_FOREIGN=1       of the foreign code kind (never called)
//   PM_FAKE_ADAPTER_MONITORS="x,y,w,h;..."        what GetMonitorInfo 0 lists
//   PM_FAKE_ADAPTER_MODES="wxhxd;..."             what GetMonitorInfo 1 lists
//   PM_FAKE_REQUESTER_ADAPTER=FLAGS the RequesterFlags of a fake requester adapter
//
// Every entry point called is printed on the debug device as one line,
// "Name(arguments)" (the event loop's HandleEvents, WaitEvents and
// ForceEventLoopIteration are not: they run at every line). The adapter
// keeps one ARGB buffer per display, which blits and fills draw into.
//
//   TestSetDisplayAdapter(flags) -> code   set_display_adapter from the script
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "display/display_adapter_ops.h"
#include "display/display_frame_queue.h"
#include "display/requester_dispatch.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "platform/console.h"
#include "platform/timer.h"
#include "support/test_player/test_library.h"

namespace {

// One fake display and its ARGB buffer, stored row by row, so pixel (x, y) is pixels[y * width +
// x]. open_display allocates it and close_display deletes it; in between, its address is the
// handle passed to the entry points. width and height describe the buffer and must keep matching
// it, because every bounds check on the buffer relies on them.
struct FakeDisplay {
  int id;
  int width, height;
  std::vector<uint32_t> pixels;
};

// Starts at 1 so that 0 is free for id_of to print for a null handle. Numbers are not reused after
// a close, so a log line names one display for the whole run.
int g_next_display = 1;
// Kept without the zero entry; monitor_info adds it to each copy it hands out.
std::vector<AdapterMonitor> g_monitors;  // ended by a zero entry when handed out
std::vector<AdapterMode> g_modes;

const char* env(const char* name) { return std::getenv(name); }

// Base 0 takes C notation: "0x10" gives 16 and "010" gives 8. An unset or empty variable gives the
// fallback.
uint32_t env_number(const char* name, uint32_t fallback)
{
  const char* v = env(name);
  return v && *v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 0)) : fallback;
}

FakeDisplay* display_of(void* handle) { return static_cast<FakeDisplay*>(handle); }
// The log shows these small numbers instead of handles, since addresses differ from run to run.
int id_of(void* handle) { return handle ? display_of(handle)->id : 0; }

// Text for a tag list that ends at tag 0; a null list gives "". Bit n of pointer_tags marks tag n
// as an address, printed as "*" to keep the output repeatable. With bit 3 set, tags 3 and 6 (value
// 1) come out as " 3=* 6=1".
std::string tags_text(const PluginTagItem* tags, uint32_t pointer_tags)
{
  std::string out;
  for (const PluginTagItem* t = tags; t && t->tag; t++) {
    out += " " + std::to_string(t->tag) + "=";
    out += (pointer_tags >> t->tag) & 1 ? "*" : std::to_string(static_cast<int64_t>(t->value));
  }
  return out;
}

// Fills a rectangle clipped to the buffer, right and bottom edges excluded: x = -5 with w = 10
// touches columns 0 to 4. A null display or an empty rectangle changes nothing. The colour is
// stored as given, without blending.
void fill(FakeDisplay* d, int x, int y, int w, int h, uint32_t colour)
{
  if (!d) return;
  for (int row = std::max(y, 0); row < std::min(y + h, d->height); row++)
    for (int col = std::max(x, 0); col < std::min(x + w, d->width); col++)
      d->pixels[static_cast<size_t>(row) * d->width + col] = colour;
}

// ---- Entry points ----
// An adapter owns the event loop, so it shows the video frames that wait
// for its displays, as a plug-in does through the player's services.
int handle_events(VmState* vm, uint32_t, void*) { return displays_flush_frame_queues(vm); }
int wait_events(VmState*, int, void*)
{
  sleep_ms(1);  // nothing comes: a waiting command polls again
  return 0;
}
int force_iteration(int) { return 0; }
// Returns at once without sleeping, so a script's waits cost the test no time here.
int sleep_entry(VmState*, int ms)
{
  debug_print("_Sleep(%d)\n", ms);
  return 0;
}
int vwait(void* handle, const PluginTagItem* tags)
{
  debug_print("VWait(#%d)%s\n", id_of(handle), tags_text(tags, 0).c_str());
  return 0;
}
// Fixed sizes whatever the style, so positions computed from the borders are predictable.
int borders(uint32_t style, int* left, int* right, int* top, int* bottom)
{
  debug_print("DetermineBorderSizes(0x%x)\n", style);
  *left = *right = *bottom = 2;
  *top = 20;
  return 0;
}
// The new display belongs to the caller until it comes back through close_display. Its buffer
// starts as all zero pixels.
void* open_display(const char* title, int x, int y, int w, int h, uint32_t style, const PluginTagItem* tags)
{
  // Tags 3, 4 and 5 are addresses.
  debug_print("OpenDisplay(\"%s\", %d, %d, %d, %d, 0x%x)%s\n", title, x, y, w, h, style,
              tags_text(tags, (1u << 3) | (1u << 4) | (1u << 5)).c_str());
  auto* d = new FakeDisplay{g_next_display++, w, h, {}};
  d->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  return d;
}
int close_display(void* handle)
{
  debug_print("CloseDisplay(#%d)\n", id_of(handle));
  delete display_of(handle);
  return 0;
}
// Only logs. The buffer keeps the size it got in open_display, and drawing goes on being clipped
// to that size.
int change_buffer_size(void* handle, int w, int h, int, void*)
{
  debug_print("ChangeBufferSize(#%d, %d, %d)\n", id_of(handle), w, h);
  return 0;
}
int show_hide(void* handle, int show, int)
{
  debug_print("ShowHideDisplay(#%d, %d)\n", id_of(handle), show);
  return 0;
}
// Like change_buffer_size, this leaves the FakeDisplay as it was.
int size_move(void* handle, int x, int y, int w, int h, int, int)
{
  debug_print("SizeMoveDisplay(#%d, %d, %d, %d, %d)\n", id_of(handle), x, y, w, h);
  return 0;
}
int set_title(void* handle, const char* title)
{
  debug_print("SetDisplayTitle(#%d, \"%s\")\n", id_of(handle), title);
  return 0;
}
int activate(void* handle, int on, int flags)
{
  debug_print("ActivateDisplay(#%d, %d, %d)\n", id_of(handle), on, flags);
  return 0;
}
int set_attributes(void* handle, const PluginTagItem* tags)
{
  debug_print("SetDisplayAttributes(#%d)%s\n", id_of(handle), tags_text(tags, 0).c_str());
  return 0;
}
// The pointer object is just a heap int holding the width, which lets free_pointer name it in the
// log: a 16x16 pointer is later logged as FreePointer(16). Of the image only the first pixel is
// printed, 0 when there is none.
void* create_pointer(const uint32_t* argb, int w, int h, int hx, int hy, int)
{
  debug_print("CreatePointer(%dx%d, %d, %d, 0x%08x)\n", w, h, hx, hy, argb ? argb[0] : 0);
  return new int(w);
}
void free_pointer(void* pointer)
{
  debug_print("FreePointer(%d)\n", pointer ? *static_cast<int*>(pointer) : 0);
  delete static_cast<int*>(pointer);
}
// data is an address, so only its presence is printed.
int set_pointer(void* handle, int kind, void* data)
{
  debug_print("SetPointer(#%d, %d, %s)\n", id_of(handle), kind, data ? "custom" : "none");
  return 0;
}
int show_hide_pointer(void* handle, int show)
{
  debug_print("ShowHidePointer(#%d, %d)\n", id_of(handle), show);
  return 0;
}
int move_pointer(void* handle, int x, int y)
{
  debug_print("MovePointer(#%d, %d, %d)\n", id_of(handle), x, y);
  return 0;
}
// A fixed position, so scripts that read the mouse get the same answer on every run.
int mouse_pos(void* handle, int* x, int* y)
{
  debug_print("GetMousePos(#%d)\n", id_of(handle));
  *x = 12;
  *y = 34;
  return 0;
}
uint32_t qualifiers(void* handle)
{
  debug_print("GetQualifiers(#%d)\n", id_of(handle));
  return 0;
}
// Heap sources are copied into the display's buffer (adapter bitmaps are
// not the fake's to read).
int blit(void* src, void* dst, AdapterBlit* b, uint32_t flags, void*)
{
  debug_print("BltBitMap(#%d, %d,%d -> %d,%d %dx%d, scaled %dx%d, 0x%x)\n", id_of(dst), b->src_x, b->src_y, b->dst_x,
              b->dst_y, b->width, b->height, b->scaled_width, b->scaled_height, flags);
  FakeDisplay* d = display_of(dst);
  BitmapLock lock{};
  // The display is tested first, so no lock is taken when there is nowhere to draw. Either failure
  // still returns 0, and the call has already been logged.
  if (!d || !bitmap_lock(src, BMLOCK_STORE | BMLOCK_READ_ONLY, &lock)) return 0;
  for (int row = 0; row < b->height; row++) {
    const int sy = b->src_y + row, dy = b->dst_y + row;
    // Source and destination are clipped separately, pixel by pixel, so the parts that do overlap
    // still land in the right place: with src_x = -1 and dst_x = 0, column 0 is skipped and source
    // column 0 goes to display column 1. Sources without 4 bytes per pixel copy nothing.
    if (sy < 0 || sy >= lock.height || dy < 0 || dy >= d->height || lock.bytes_per_pixel != 4) continue;
    for (int col = 0; col < b->width; col++) {
      const int sx = b->src_x + col, dx = b->dst_x + col;
      if (sx < 0 || sx >= lock.width || dx < 0 || dx >= d->width) continue;
      // modulo is used as a row length in pixels, not bytes, because the index steps through
      // uint32_t values.
      d->pixels[static_cast<size_t>(dy) * d->width + dx] =
          static_cast<const uint32_t*>(lock.pixels)[static_cast<size_t>(sy) * lock.modulo + sx];
    }
  }
  bitmap_unlock(&lock);
  return 0;
}
int rect_fill(void* dst, int x, int y, int w, int h, uint32_t colour, uint32_t flags, void*)
{
  debug_print("RectFill(#%d, %d, %d, %d, %d, 0x%08x, %u)\n", id_of(dst), x, y, w, h, colour, flags);
  fill(display_of(dst), x, y, w, h, colour);
  return 0;
}
int write_pixel(void* dst, int x, int y, uint32_t colour, uint32_t flags, void*)
{
  debug_print("WritePixel(#%d, %d, %d, 0x%08x, %u)\n", id_of(dst), x, y, colour, flags);
  fill(display_of(dst), x, y, 1, 1, colour);
  return 0;
}
// Logged only; unlike rect_fill and write_pixel it leaves the buffer alone.
int line(void* dst, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t flags, void*)
{
  debug_print("Line(#%d, %d, %d, %d, %d, 0x%08x, %u)\n", id_of(dst), x1, y1, x2, y2, colour, flags);
  return 0;
}
// Hands out a fresh copy that free_monitor_info must delete. The extra element is zeroed by the
// trailing () and ends the list: two monitors give an array of three. Any what other than 0
// selects the modes.
int monitor_info(int what, int monitor, void** array, void*)
{
  debug_print("GetMonitorInfo(%d, %d)\n", what, monitor);
  if (what == 0) {
    auto* copy = new AdapterMonitor[g_monitors.size() + 1]();
    std::copy(g_monitors.begin(), g_monitors.end(), copy);
    *array = copy;
  } else {
    auto* copy = new AdapterMode[g_modes.size() + 1]();
    std::copy(g_modes.begin(), g_modes.end(), copy);
    *array = copy;
  }
  return 0;
}
// what must be the value the array was requested with, since it picks the element type for
// delete[].
void free_monitor_info(int what, void* array, int count)
{
  debug_print("FreeMonitorInfo(%d, %d)\n", what, count);
  if (what == 0)
    delete[] static_cast<AdapterMonitor*>(array);
  else
    delete[] static_cast<AdapterMode*>(array);
}
// The display's own buffer where the rectangle meets it, black elsewhere.
uint32_t* grab(void* handle, int x, int y, int w, int h, int, void*)
{
  debug_print("GrabScreenPixels(#%d, %d, %d, %d, %d)\n", id_of(handle), x, y, w, h);
  // Zeroed at allocation, so positions the display does not cover stay 0, alpha included. Covered
  // pixels get full alpha: an untouched buffer pixel of 0 is returned as 0xFF000000. The array is
  // released through free_grab.
  auto* out = new uint32_t[static_cast<size_t>(w) * static_cast<size_t>(h)]();
  if (FakeDisplay* d = display_of(handle))
    for (int row = 0; row < h; row++)
      for (int col = 0; col < w; col++)
        if (x + col < d->width && y + row < d->height)
          out[static_cast<size_t>(row) * w + col] =
              d->pixels[static_cast<size_t>(y + row) * d->width + x + col] | 0xFF000000u;
  return out;
}
void free_grab(uint32_t* pixels)
{
  debug_print("FreeGrabScreenPixels\n");
  delete[] pixels;
}
// Runs the callback once, to its end, and passes its result on; the two log lines show what
// happened inside the loop.
int main_loop(VmState*, AdapterMainCallback callback, void* user, int, void*)
{
  debug_print("AdapterMainLoop begin\n");
  const int result = callback(user);
  debug_print("AdapterMainLoop end %d\n", result);
  return result;
}
int begin_double_buffer(void* handle, const PluginTagItem* tags)
{
  debug_print("BeginDoubleBuffer(#%d)%s\n", id_of(handle), tags_text(tags, 0).c_str());
  return 0;
}
int end_double_buffer(void* handle, const PluginTagItem* tags)
{
  debug_print("EndDoubleBuffer(#%d)%s\n", id_of(handle), tags_text(tags, 0).c_str());
  return 0;
}
int flip(void* handle, const PluginTagItem* tags)
{
  debug_print("Flip(#%d)%s\n", id_of(handle), tags_text(tags, 0).c_str());
  return 0;
}
int cls(void* handle, uint32_t colour, void*)
{
  debug_print("Cls(#%d, 0x%08x)\n", id_of(handle), colour);
  // The oversized rectangle is cut to the display by fill; 1 << 30 still fits an int when added to
  // 0.
  fill(display_of(handle), 0, 0, 1 << 30, 1 << 30, colour);
  return 0;
}

DisplayAdapterOps fake_ops()
{
  // Value-initialised, so an entry not assigned below stays null. A new entry point takes effect
  // only once it is assigned here.
  DisplayAdapterOps o{};
  o.HandleEvents = handle_events;
  o.WaitEvents = wait_events;
  o.ForceEventLoopIteration = force_iteration;
  o._Sleep = sleep_entry;
  o.VWait = vwait;
  o.DetermineBorderSizes = borders;
  o.OpenDisplay = open_display;
  o.CloseDisplay = close_display;
  o.ChangeBufferSize = change_buffer_size;
  o.ShowHideDisplay = show_hide;
  o.SizeMoveDisplay = size_move;
  o.SetDisplayTitle = set_title;
  o.ActivateDisplay = activate;
  o.SetDisplayAttributes = set_attributes;
  o.CreatePointer = create_pointer;
  o.FreePointer = free_pointer;
  o.SetPointer = set_pointer;
  o.ShowHidePointer = show_hide_pointer;
  o.MovePointer = move_pointer;
  o.GetMousePos = mouse_pos;
  o.GetQualifiers = qualifiers;
  o.BltBitMap = blit;
  o.RectFill = rect_fill;
  o.WritePixel = write_pixel;
  o.Line = line;
  o.GetMonitorInfo = monitor_info;
  o.FreeMonitorInfo = free_monitor_info;
  o.GrabScreenPixels = grab;
  o.FreeGrabScreenPixels = free_grab;
  o.AdapterMainLoop = main_loop;
  o.BeginDoubleBuffer = begin_double_buffer;
  o.EndDoubleBuffer = end_double_buffer;
  o.Flip = flip;
  o.Cls = cls;
  return o;
}

DisplayAdapterPlugin fake_plugin()
{
  DisplayAdapterPlugin p{};
  p.capabilities = PLUGINCAPS_DISPLAYADAPTER;
  p.foreign = env_number("PM_FAKE_ADAPTER_FOREIGN", 0) != 0;
  p.name = "fakeadapter";
  p.entries = fake_ops();
  return p;
}

// "a,b,c,d;..." into groups of n numbers.
std::vector<std::vector<int>> groups(const char* text, int n)
{
  std::vector<std::vector<int>> out;
  for (const char* p = text; p && *p;) {
    std::vector<int> g;
    char* end = nullptr;
    for (int i = 0; i < n; i++) {
      g.push_back(static_cast<int>(std::strtol(p, &end, 10)));
      p = *end ? end + 1 : end;
    }
    out.push_back(g);
  }
  return out;
}

// Does not touch the initialisation phase; that is up to the caller. fake_adapters_install enters
// it first, while TestSetDisplayAdapter calls in whatever phase is current.
ErrorCode install_display_adapter(VmState* vm, uint32_t flags)
{
  std::vector<PluginTagItem> tags;
  // A tag is sent only if its variable exists. One that is set but empty still sends the tag, with
  // the fallback value.
  if (env("PM_FAKE_ADAPTER_FORMAT")) tags.push_back({ADAPTER_TAG_PIXEL_FORMAT, 0, {env_number("PM_FAKE_ADAPTER_FORMAT", 10)}});
  if (env("PM_FAKE_ADAPTER_CAPS")) tags.push_back({ADAPTER_TAG_DRAWING_CAPS, 0, {env_number("PM_FAKE_ADAPTER_CAPS", 0)}});
  // The zero tag ends the list and is needed even when no other tag was added.
  tags.push_back({0, 0, {0}});
  const DisplayAdapterPlugin p = fake_plugin();
  return set_display_adapter(vm, &p, flags, tags.data());
}

// ---- The fake requester adapter ----
int system_request(void* window, const char* title, const char* body, uint32_t style, int* result,
                   const RequesterTag* tags)
{
  std::string text;
  for (const RequesterTag* t = tags; t && t->tag; t++)
    text += " " + std::to_string(t->tag) + "=" +
            (t->tag == 2 ? std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(t->value)))
                         : std::to_string(t->value));
  debug_print("SystemRequest(%s, \"%s\", \"%s\", buttons %u, icon 0x%x)%s\n", window ? "window" : "none", title, body,
              style & 0x1F, style & ~0x1Fu, text.c_str());
  *result = 1;
  return 0;
}

int cmd_test_set_display_adapter(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  // The code is pushed as the command's one result, not returned as an error, so a script can
  // print a refusal and carry on.
  vm_push_number(s, install_display_adapter(s, static_cast<uint32_t>(arg_check_int(s, 1))));
  return 1;
}

}  // namespace

ErrorCode fake_adapters_install(VmState* vm)
{
  // Both lists are filled before anything is installed, so a GetMonitorInfo call during
  // installation already sees them.
  for (const auto& g : groups(env("PM_FAKE_ADAPTER_MONITORS"), 4)) g_monitors.push_back({g[0], g[1], g[2], g[3]});
  for (const auto& g : groups(env("PM_FAKE_ADAPTER_MODES"), 3)) g_modes.push_back({g[0], g[1], g[2]});
  // The previous phase is remembered and put back on success and failure alike, so later calls do
  // not run as if still inside plug-in initialisation.
  const int outer = plugin_init_phase();
  set_plugin_init_phase(1);
  ErrorCode code = ERR_NONE;
  if (env("PM_FAKE_DISPLAY_ADAPTER")) code = install_display_adapter(vm, env_number("PM_FAKE_DISPLAY_ADAPTER", 0));
  // The requester adapter is tried only if the display adapter was not asked for or went in
  // without error; the first error is the one returned. With neither variable set the result is
  // ERR_NONE.
  if (!code && env("PM_FAKE_REQUESTER_ADAPTER")) {
    RequesterPlugin r{};
    r.capabilities = PLUGINCAPS_REQUESTERADAPTER;
    r.entries.SystemRequest = system_request;
    code = set_requester_adapter(vm, &r, env_number("PM_FAKE_REQUESTER_ADAPTER", 0));
  }
  set_plugin_init_phase(outer);
  return code;
}

// The null pair marks the end of the table and must stay last.
const CommandTable kFakeAdapterCommands[] = {
    {"TestSetDisplayAdapter", cmd_test_set_display_adapter},
    {nullptr, nullptr},
};
