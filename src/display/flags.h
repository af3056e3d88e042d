// The bits and numbers of a display: its style (DisplayStyleFlags, one bit
// per option), window states, modes, backfill types and the flag words the
// open, close and refresh operations take. A bit that no option or caller
// sets has no effect here; it is named so that the record can hold it.
#pragma once

#include <cstdint>

// DisplayStyleFlags (DisplayRecord::style), with the option that sets each.
enum : uint32_t {
  DSTYLE_BORDERLESS = 0x1,           // "borderless"
  DSTYLE_SIZEABLE = 0x2,             // "sizeable"
  DSTYLE_FIXED = 0x4,                // "fixed"
  DSTYLE_NOMODESWITCH = 0x8,         // "nomodeswitch"
  DSTYLE_HIDEPOINTER = 0x10,         // "hidepointer"
  DSTYLE_NOHIDE = 0x20,              // "nohide"
  DSTYLE_AUTOSCALE = 0x40,           // "scalemode" 1
  DSTYLE_SMOOTHSCALE = 0x80,         // "smoothscale"
  DSTYLE_LAYERSCALE = 0x100,         // "scalemode" 2
  DSTYLE_UNUSED_200 = 0x200,         // (declarations: a background picture was given)
  DSTYLE_ACTIVE = 0x400,             // "active"
  DSTYLE_HIDDEN = 0x800,             // "hidden" (CreateDisplay only)
  DSTYLE_LAYERS = 0x1000,            // "layers" (CreateDisplay only)
  DSTYLE_USEQUARTZ = 0x2000,         // "usequartz"
  DSTYLE_NOCLOSE = 0x4000,           // "noclose"
  DSTYLE_KEEPPROPORTIONS = 0x8000,   // "keepproportions"
  DSTYLE_FITSCALE = 0x10000,         // "fitscale"
  DSTYLE_NOLIVERESIZE = 0x20000,     // "noliveresize"
  DSTYLE_KEEPSCREENON = 0x40000,     // "keepscreenon"
  DSTYLE_HIDEFROMTASKBAR = 0x80000,  // "hidefromtaskbar" (forced for backfill and resource-monitor displays)
  DSTYLE_HIDEOPTIONSMENU = 0x100000,   // "hideoptionsmenu"
  DSTYLE_NOHARDWARESCALE = 0x200000,   // "nohardwarescale"
  DSTYLE_ALWAYSONTOP = 0x400000,       // "alwaysontop"
  DSTYLE_UNUSED_800000 = 0x800000,
  DSTYLE_DISABLEBLANKER = 0x1000000,   // "disableblanker"
  DSTYLE_NO_AUTO_BACKFILL = 0x2000000,   // full screen without the automatic backfill
  DSTYLE_FULLSCREEN_FRAME = 0x4000000,   // full screen keeps the frame and title bar
  DSTYLE_REMEMBERPOSITION = 0x8000000,   // "rememberposition"
  DSTYLE_MAXIMIZED = 0x10000000,         // "maximized"
  DSTYLE_TRAPRMB = 0x20000000,           // "traprmb"
  DSTYLE_NOSCALEENGINE = 0x40000000,     // "noscaleengine"
  DSTYLE_NATIVEUNITS = 0x80000000u,      // "nativeunits"
};

// The style a "desktop" display opens with: borderless, fixed, nomodeswitch,
// nohide, active and alwaysontop.
constexpr uint32_t DSTYLE_DESKTOP = 0x40042D;

// DisplayRecord::ev.window_state
enum : int32_t { DISPSTATE_CLOSED = 0, DISPSTATE_OPEN = 1, DISPSTATE_MINIMIZED = 2 };

// DisplayModeOptions::mode (DISPMODE_WINDOWED 1 and DISPMODE_FULLSCREEN 2
// come from the event system).
enum : int32_t {
  DISPMODE_ASK = 3,
  DISPMODE_MODEREQUESTER = 4,
  DISPMODE_FAKEFULLSCREEN = 6,
  DISPMODE_FULLSCREENSCALE = 7,
};

// BackfillOptions::type
enum : int32_t {
  BACKFILL_NONE = 0,
  BACKFILL_COLOR = 1,
  BACKFILL_GRADIENT = 2,
  BACKFILL_TEXTURE = 3,
  BACKFILL_PICTURE = 4,
};

// display_open_window flags.
enum : int {
  DOPEN_PICK_MONITOR = 0x1,     // the monitor from the window position
  DOPEN_REALIZE = 0x2,          // realize the start-up objects
  DOPEN_SWITCH = 0x4,           // the display is open and switches mode
  DOPEN_MONITOR_CHANGED = 0x8,  // the monitor changed while full screen
};

// display_close_window flags.
enum : int {
  DCLOSE_REOPENS = 0x1,         // the window opens again: hardware brushes are kept as pixels
  DCLOSE_KEEP_MODE = 0x2,       // leave the monitor's video mode alone
  DCLOSE_FREE_BACKFILL = 0x4,   // free the backfill objects
  DCLOSE_UNUSED_8 = 0x8,        // passed by callers, no effect
  DCLOSE_UNUSED_10 = 0x10,      // passed by callers, no effect
};

// display_refresh and present flags.
enum : int {
  DREFRESH_SCALE = 0x1,         // present: stretch to the scaled size
  DREFRESH_HOOK = 0x2,          // hook and adapter refresh requests
  DREFRESH_AFTER_OPEN = 0x80,   // after a window was opened (present even inside BeginRefresh)
  DREFRESH_WHOLE = 0x2000,      // a whole-display present
  DREFRESH_COMPOSED = 0x9,      // display_refresh's own bits on its present
};

// display_apply_size flags.
enum : int {
  DAPPLY_PICTURE_SIZE = 0x1,  // the picture size changes (else the window size)
  DAPPLY_KEEP_WINDOW = 0x2,   // leave the window alone (closed, or the caller redraws)
  DAPPLY_NO_HOOKS = 0x4,      // do not tell the hooks
  DAPPLY_IN_PLACE = 0x8,      // a layer-scaled picture takes the new bitmaps in place
  DAPPLY_RESCALE = 0x10,      // set by callers that redo scaling
};

// The adapter style bits handed to an adapter (and the border query).
enum : uint32_t {
  ASTYLE_BORDERLESS = 0x1,
  ASTYLE_SIZEABLE = 0x2,
  ASTYLE_FIXED = 0x4,
  ASTYLE_NOHIDE = 0x8,
  ASTYLE_NOCLOSE = 0x10,
  ASTYLE_AUTOSCALE = 0x20,
  ASTYLE_LAYERSCALE = 0x40,
  ASTYLE_LAYERS = 0x80,
  ASTYLE_DOUBLE_BUFFER = 0x100,
  ASTYLE_HW_DOUBLE_BUFFER = 0x200,
  ASTYLE_FULLSCREEN = 0x400,
  ASTYLE_DISABLEBLANKER = 0x800,
  ASTYLE_ALWAYSONTOP = 0x1000,
};

// The coordinate that keeps a window where it is (ChangeDisplaySize and friends).
constexpr int KEEPPOSITION = 100000;
// The coordinate that leaves a display's position unset: kept while the size
// stays, centred when the size changes.
constexpr int DISPLAY_POSITION_UNSET = 99999;
// Drag bars and size handles a display may have of each.
constexpr int DISPLAY_REGION_MAX = 64;
// #BOX, the only region type.
constexpr int DISPLAY_REGION_BOX = 14;
