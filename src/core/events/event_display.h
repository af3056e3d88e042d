// The part of a display that the event system reads and writes: handler
// slots, input state, pointer, window geometry and the button list of its
// current background picture. The display floor embeds one per display and
// registers it; without windows (tests, headless runs) these records stand
// alone and are filled directly.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/time_value.h"
#include "pantomime/vm_api.h"

constexpr int DISPLAY_HANDLER_COUNT = 33;
constexpr int GLOBAL_HANDLER_COUNT = 12;
constexpr int KEY_STATE_COUNT = 314;

struct HandlerSlot {
  RegistryRef function;  // -1 none
  RegistryRef userdata;  // -1 none
};

// Display handler slots, in the order InstallEventHandler reads them.
enum : int {
  HS_ONKEYDOWN, HS_ONKEYUP, HS_ONMOUSEMOVE, HS_CLOSEWINDOW, HS_MOVEWINDOW, HS_SIZEWINDOW,
  HS_ACTIVEWINDOW, HS_INACTIVEWINDOW, HS_HIDEWINDOW, HS_SHOWWINDOW, HS_ONMOUSEDOWN,
  HS_ONMOUSEUP, HS_ONRIGHTMOUSEDOWN, HS_ONRIGHTMOUSEUP, HS_ONWHEELDOWN, HS_ONWHEELUP,
  HS_MODESWITCH, HS_ONDROPFILE, HS_CLIPBOARDCHANGE, HS_ONMIDMOUSEDOWN, HS_ONMIDMOUSEUP,
  HS_ORIENTATIONCHANGE, HS_SHOWKEYBOARD, HS_HIDEKEYBOARD, HS_HOTKEY, HS_TRAYICON, HS_ONTOUCH,
  HS_ONAPPLICATIONMESSAGE, HS_ONMENUSELECT, HS_ONDOCKYCLICK, HS_VANILLAKEY, HS_ONRAWKEYDOWN,
  HS_ONRAWKEYUP,
};
// Global handler slots.
enum : int {
  GS_ONSAMPLELOOP, GS_ONSAMPLEEND, GS_ONMUSICEND, GS_ONAREXX, GS_ONCONNECT, GS_ONDISCONNECT,
  GS_ONRECEIVEDATA, GS_ONRECEIVEUDPDATA, GS_ONVIDEOEND, GS_ONUSERMESSAGE, GS_FILLMUSICBUFFER,
  GS_RUNFINISHED,
};
extern const char* const kDisplayHandlerNames[DISPLAY_HANDLER_COUNT];
extern const char* const kGlobalHandlerNames[GLOBAL_HANDLER_COUNT];

struct pmBGPicButton;
struct DisplayWindow;
// The buttons of one background picture (part of its BgPicRecord).
struct ButtonList {
  pmBGPicButton* first;
  int32_t bgpic_id;
  int32_t width, height;  // the picture's size, for special button positions
};

enum : int { DISPMODE_WINDOWED = 1, DISPMODE_FULLSCREEN = 2 };

struct EventDisplay {
  ObjectRef ref;   // the display's id
  void* handle;    // window or adapter handle that plug-ins post with
  void* owner;     // the display floor's own record, NULL without one
  HandlerSlot handlers[DISPLAY_HANDLER_COUNT];
  uint8_t key_states[KEY_STATE_COUNT];
  uint8_t raw_key_states[KEY_STATE_COUNT];
  int32_t mouse_left, mouse_right, mouse_middle;
  int32_t pointer_x, pointer_y;  // window coordinates
  int32_t pointer_moved;
  TimeValue pointer_moved_time;
  int32_t view_x, view_y;  // view offset in window coordinates
  double scale_x, scale_y;  // window size / display size, 1 when not scaled
  int32_t auto_scale, layer_scale;
  int32_t close_handled;
  int32_t window_x, window_y;
  int32_t width, height;
  int32_t window_open;   // the window exists
  int32_t shown;         // the window is visible
  int32_t active;
  int32_t window_state;  // 1 shown, 2 hidden
  int32_t mode;          // DISPMODE_*
  int32_t requested_mode;
  int32_t no_mode_switch;  // the style lacks mode switching
  int32_t orientation;
  int32_t double_buffer;
  int32_t output_is_display_or_bgpic;  // MakeButton and friends need it
  ButtonList* bgpic;  // the buttons of the background picture it shows, NULL for none
  // The window side (platform/display_window.h), NULL for a record without a
  // window; the main loop and the per-line poll visit only displays with one.
  DisplayWindow* window;
  EventDisplay* next;  // the display list
};

// A record with every slot empty and scale 1, showing no picture yet.
void event_display_init(EventDisplay* d, int id);

// The display list, in registration order, and the current display.
void event_display_register(EventDisplay* d);
// Unlinks a display that is freed: the queue and the dispatcher forget it.
void event_display_unregister(EventDisplay* d);
EventDisplay* event_display_first();
EventDisplay* event_display_current();
void event_display_set_current(EventDisplay* d);
// The display whose handle (or record address) is handle, NULL when none.
EventDisplay* event_display_from_handle(const void* handle);

// The lock that guards the display state other threads write (pointer,
// buttons, keys, window flags). Taken before the event-queue lock. Writers
// call line_hook_mark_pending() after a change (core/events/line_hook.h).
std::mutex& display_state_lock();

// Pointer in display coordinates: (window position - view offset) / scale.
void event_display_pointer(EventDisplay* d, int* x, int* y);
// The qualifier mask of the held modifier keys.
uint32_t event_display_qualifiers(EventDisplay* d);
