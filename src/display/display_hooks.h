// Display hooks ("satellites"): plug-in callbacks attached to a display that
// see every blit, fill, line and plot drawn on it, its new sizes and its
// frame ticks, and the plug-in API through which hooks and display adapters
// report input, resize or redraw displays and ask about them.
//
// Handles that plug-ins give (hooks, adapter handles) are only compared with
// the hooks and displays that exist, never followed. A hook is never freed
// while hooks run: a removal then (from the callback itself or another
// thread) marks it dead, and the run unlinks it when its scan ends.
// Callbacks run under the hooks' own lock, without display_state_lock.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/plugin.h"
#include "pantomime/vm_api.h"

struct VmState;
struct DisplayRecord;
struct DisplayHook;

// event: HOOK_*; data: the event's record below (NULL for a tick).
using DisplayHookCallback = int (*)(DisplayHook* hook, int event, void* data, void* user);

enum : int { HOOK_BLIT = 0, HOOK_RECT_FILL = 1, HOOK_LINE = 2, HOOK_PLOT = 3, HOOK_SIZE = 4, HOOK_TICK = 5 };

struct DisplayHook {
  DisplayHook* next;
  DisplayHookCallback callback;
  void* user_data;
  int32_t foreign;  // the callback is never called
  int32_t done;     // ran for the current operation
  int32_t tick;     // wants frame ticks
  DisplayRecord* display;
  int32_t draws;    // its display keeps refresh brackets (BeginRefresh is forced)
  int32_t dead;     // removed while hooks ran
};

// Event 0.
enum : int32_t { HOOK_SOURCE_PIXELS = 1, HOOK_SOURCE_VIDEO = 2, HOOK_SOURCE_ADAPTER = 3 };
struct HookBlit {
  const void* source;  // the pixel array, or the adapter's bitmap (AdapterFlags 0x20)
  int32_t kind;        // HOOK_SOURCE_*
  int32_t width, height;
  int32_t row_pixels, format;  // pixel arrays only, else 0
  const uint8_t* video_mask;   // 1 bit per pixel where videos play, or NULL
  int32_t mask_modulo;
  int32_t sx, sy, dx, dy, w, h;
};
struct HookRectFill {
  int32_t x, y, width, height;
  uint32_t colour;
};
struct HookLine {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
};
struct HookPlot {
  int32_t x, y;
  uint32_t colour;
};
struct HookSize {
  int32_t width, height;
};

// What display_hook_post_input reads: three numbers and, for dropped files,
// the names one after another, each ended by a zero byte, an empty one last.
struct HookInput {
  int32_t a, b, c;
  const void* payload;
};

// Tags of display_hook_add.
enum : uint32_t { HOOKTAG_WIDTH = 1, HOOKTAG_HEIGHT = 2, HOOKTAG_TICKS = 3, HOOKTAG_DRAWS = 4 };
// The tag of display_query_by_handle that says the handle is a hook.
constexpr uint32_t HANDLETAG_IS_HOOK = 10;

// ---- The plug-in API -------------------------------------------------------------------
// NULL when the display is not found (its id is stored for the message), its
// picture has a transparent colour, a mask or an alpha plane, it
// double-buffers in hardware or a video plays on it. Tags 1 and 2 write the
// width and height (int32_t*) the hook sees, 3 and 4 set its flags.
DisplayHook* display_hook_add(VmState* vm, ObjectRef display, DisplayHookCallback callback, void* user_data,
                              const PluginTagItem* tags, int foreign);
// Detaches and frees the hook; an unknown one is left alone. Any thread.
void display_hook_remove(DisplayHook* hook);
// Redraws the hook's display for this hook alone.
ErrorCode display_hook_refresh(VmState* vm, DisplayHook* hook);
// Input the hook saw on its display (types 0-8, data a HookInput). Ignored
// during shutdown and for a hook no display holds.
ErrorCode display_hook_post_input(DisplayHook* hook, int type, const void* data);
// The hook's display takes w x h as its window size (its hooks are not told)
// and a size event is posted: ERR_FINDDISPLAY for a hook no display holds.
ErrorCode display_hook_resize(VmState* vm, DisplayHook* hook, int w, int h);
// Redraws the display with that adapter handle: ERR_FINDDISPLAY.
ErrorCode display_refresh_by_handle(VmState* vm, void* handle);
// Answers the {tag, int32_t*} items (tags 1-9) for the display whose handle
// this is, or that holds the hook when a tag 10 item is non-zero: the
// number of tags answered (10 counts too), -1 without such a display.
int display_query_by_handle(void* handle, const PluginTagItem* tags);

// ---- The display floor -----------------------------------------------------------------
// Runs the display's hooks (hook_only alone while it is set) for one event.
void display_hooks_run(DisplayRecord* d, int event, void* data);
bool display_has_hooks(const DisplayRecord* d);
// Some hook keeps refresh brackets (its draws flag).
bool display_hooks_keep_brackets(const DisplayRecord* d);
// Frame ticks: event 5 to the hooks that take them; true when some hook
// takes none.
bool display_hooks_tick(DisplayRecord* d);
// The size the hooks see: the scale size when scaled, else the picture's.
void display_hook_size(const DisplayRecord* d, int* width, int* height);
// Frees every hook of a display that goes away.
void display_hooks_free(DisplayRecord* d);
