// The display adapter: a plug-in that takes over every window, pointer,
// monitor and drawing operation of the displays (display_dispatch.h calls it
// in place of the window layer) and, with its own bitmaps, the bitmap layer's
// stores (pixel/bitmap/bitmap_adapter.h, installed from the same record).
//
// The table holds the adapter's 44 entry points in the order of their slots
// in PluginInfo (59 to 102), so the plug-in host fills it by copying those
// slots. An entry point of a plug-in of the foreign code kind is never
// called: adapter_call then yields 0 (a NULL handle, a zero result), as it
// does for a missing entry or without an adapter.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/error_codes.h"
#include "pantomime/plugin.h"
#include "pixel/bitmap/bitmap_adapter.h"

struct VmState;

// AdapterFlags beyond those the bitmap layer reads (bitmap_adapter.h).
enum : uint32_t {
  ADAPTER_OWN_SLEEP = 0x100,     // _Sleep replaces the timed wait
  ADAPTER_OWN_VWAIT = 0x200,     // VWait replaces the frame wait
  ADAPTER_MONITORS = 0x400,      // GetMonitorInfo lists monitors and modes
  ADAPTER_GRABS_SCREEN = 0x800,  // GrabScreenPixels
};

// The tags of set_display_adapter.
enum : uint32_t { ADAPTER_TAG_PIXEL_FORMAT = 1, ADAPTER_TAG_DRAWING_CAPS = 2, ADAPTER_TAG_BITMAP_CAPS = 3 };

// What AdapterMainLoop calls back: the protected call of the main chunk.
using AdapterMainCallback = int (*)(void* user);

// The entry points, in PluginInfo order. "handle" is what OpenDisplay gave
// for a display; codes are ErrorCodes (0 success) unless said otherwise.
// Entries join or change only together with the slots they mirror.
struct DisplayAdapterOps {
  int (*HandleEvents)(VmState* vm, uint32_t flags, void* reserved);  // ERR_USERABORT: quit
  int (*WaitEvents)(VmState* vm, int mode, void* out);
  int (*ForceEventLoopIteration)(int reserved);  // any thread
  int (*_Sleep)(VmState* vm, int ms);
  int (*VWait)(void* handle, const PluginTagItem* tags);  // tag 1: VWait's value
  int (*DetermineBorderSizes)(uint32_t style, int* left, int* right, int* top, int* bottom);
  // style: the adapter style bits (display_adapter_style); tags 1-12 of the opening.
  void* (*OpenDisplay)(const char* title, int x, int y, int width, int height, uint32_t style,
                       const PluginTagItem* tags);
  int (*CloseDisplay)(void* handle);
  int (*ChangeBufferSize)(void* handle, int width, int height, int reserved, void* reserved2);
  int (*ShowHideDisplay)(void* handle, int show, int reserved);
  // width and height 0: a move only.
  int (*SizeMoveDisplay)(void* handle, int x, int y, int width, int height, int reserved, int reserved2);
  int (*SetDisplayTitle)(void* handle, const char* title);
  int (*ActivateDisplay)(void* handle, int activate, int flags);
  int (*SetDisplayAttributes)(void* handle, const PluginTagItem* tags);  // tag 1: a close handler is set
  // ARGB pixels with their hot spot; NULL when the adapter cannot.
  void* (*CreatePointer)(const uint32_t* argb, int width, int height, int hot_x, int hot_y, int reserved);
  void (*FreePointer)(void* pointer);
  // kind: STDPTR_*; data: the CreatePointer result of a custom pointer.
  int (*SetPointer)(void* handle, int kind, void* data);
  int (*ShowHidePointer)(void* handle, int show);
  int (*MovePointer)(void* handle, int x, int y);
  int (*GetMousePos)(void* handle, int* x, int* y);
  uint32_t (*GetQualifiers)(void* handle);
  int (*BltBitMap)(void* src, void* dst, AdapterBlit* blit, uint32_t flags, void* reserved);
  int (*RectFill)(void* dst, int x, int y, int width, int height, uint32_t colour, uint32_t flags, void* reserved);
  int (*WritePixel)(void* dst, int x, int y, uint32_t colour, uint32_t flags, void* reserved);
  int (*Line)(void* dst, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t flags, void* reserved);
  // what 0: monitors, 16-byte AdapterMonitor entries; 1: the modes of a
  // monitor, 12-byte AdapterMode entries. Each array ends at an entry of
  // zero width or height and goes back through FreeMonitorInfo.
  int (*GetMonitorInfo)(int what, int monitor, void** array, void* reserved);
  void (*FreeMonitorInfo)(int what, void* array, int count);
  // width x height ARGB pixels of the screen, NULL when it cannot.
  uint32_t* (*GrabScreenPixels)(void* handle, int x, int y, int width, int height, int reserved, void* reserved2);
  void (*FreeGrabScreenPixels)(uint32_t* pixels);
  int (*AdapterMainLoop)(VmState* vm, AdapterMainCallback callback, void* user, int reserved, void* reserved2);
  int (*BeginDoubleBuffer)(void* handle, const PluginTagItem* tags);
  int (*EndDoubleBuffer)(void* handle, const PluginTagItem* tags);
  int (*Flip)(void* handle, const PluginTagItem* tags);
  int (*Cls)(void* handle, uint32_t colour, void* reserved);
  void* (*AllocVideoBitMap)(int width, int height, int flags, const BitmapTag* tags);
  void (*FreeVideoBitMap)(void* store);
  void* (*ReadVideoPixels)(void* store, const BitmapTag* tags);
  void (*FreeVideoPixels)(void* pixels);
  int (*DoVideoBitMapMethod)(void* store, int method, int count, intptr_t argument);
  void* (*AllocBitMap)(int kind, int width, int height, int clear, const BitmapTag* tags);
  void (*FreeBitMap)(void* store);
  void* (*LockBitMap)(void* store, int read_only, AdapterLockInfo* info, void* reserved);
  void (*UnLockBitMap)(void* token);
  int64_t (*GetBitMapAttr)(void* store, int attribute, void* reserved);
};
static_assert(sizeof(DisplayAdapterOps) == 44 * sizeof(void*), "one pointer per entry point, slots 59 to 102");

struct AdapterMonitor {
  int32_t x, y, width, height;
};
struct AdapterMode {
  int32_t width, height, depth;
};
static_assert(sizeof(AdapterMonitor) == 16 && sizeof(AdapterMode) == 12, "the adapter's array entries");

// What set_display_adapter reads of a plug-in (the plug-in host fills it).
struct DisplayAdapterPlugin {
  uint32_t capabilities;  // PluginCaps
  int32_t foreign;        // code kind: the entry points are never called
  const char* name;       // GetAttribute's ADAPTER (copied)
  DisplayAdapterOps entries;
  // The plug-in host's services around the bitmap entries (NULL: none).
  void* (*alloc_video_bitmap)(int width, int height, int flags, int32_t* video_alpha, const void* request);
  ErrorCode (*bitmap_from_pixels)(const uint32_t* pixels, int key, int width, int height, int pixels_per_row,
                                  int transparency, const BitmapHandle* friend_bitmap, BitmapHandle** out_bitmap,
                                  BitmapHandle** out_alpha, int* handled);
};

// The plug-in API's set_display_adapter: an applet of 6.0 or later
// (ERR_OLDAPPLET), PLUGINCAPS_DISPLAYADAPTER (ERR_WRONGUSAGE), only during
// the plug-in initialisation phase and while no exclusive adapter is
// installed (ERR_SETADAPTER). flags are the AdapterFlags; tags (NULL: none)
// the pixel format (default 10), drawing caps and bitmap caps. The record
// is copied; the bitmap layer and the event system's adapter hooks follow.
ErrorCode set_display_adapter(VmState* vm, const DisplayAdapterPlugin* plugin, uint32_t flags,
                              const PluginTagItem* tags);
// No adapter any more (shutdown, tests): the bitmap layer's record and the
// event hooks are taken back too.
void display_adapter_remove();

bool display_adapter_active();
// An adapter is installed and its AdapterFlags claim the operation of bit.
inline bool display_adapter_claims(uint32_t bit)
{
  return display_adapter_active() && (display_adapter_flags() & bit);
}
// The adapter's name, "inbuilt" without one.
const char* display_adapter_name();
// The table to call, NULL without an adapter or for a foreign one.
const DisplayAdapterOps* display_adapter_callable();

// Calls an entry point; no adapter, a foreign one or a missing entry yields
// the zero of the result.
template <class F, class... A>
auto adapter_call(F DisplayAdapterOps::*entry, A... args)
{
  const DisplayAdapterOps* ops = display_adapter_callable();
  F fn = ops ? ops->*entry : nullptr;
  using R = decltype(fn(args...));
  if constexpr (std::is_void_v<R>) {
    if (fn) fn(args...);
  } else {
    return fn ? fn(args...) : R{};
  }
}
