// The seams through which the event system reaches floors above it: the
// display floor, layers, sound, the network library, the platform's ports,
// joysticks and main loop, and a display adapter. A higher floor fills the
// entries it serves at start-up; an empty entry means the service is absent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct EventDisplay;

// A step of the per-line poll (sync_display_window_state), run after the
// window-state copy: the display floor's frame-queue flush, the sound
// output's reaping of finished channels. A non-zero code stops the script.
using PollStep = ErrorCode (*)(VmState* s);
constexpr int POLL_STEP_MAX = 8;

struct EventHooks {
  // ---- Displays ----
  // The held modifier keys as a qualifier mask when the display floor
  // answers them: 1 when it did (default: from the key states).
  int (*display_qualifiers)(EventDisplay* d, uint32_t* out);
  // The pointer in window coordinates when the display floor answers it (a
  // display adapter, a closed window): 1 when it did (default: the record's).
  int (*display_pointer)(EventDisplay* d, int* x, int* y);
  // A window size change (default: the record takes the size).
  ErrorCode (*display_apply_size)(VmState* s, EventDisplay* d, int width, int height);
  // Reopens the window in the display's requested mode (mode switch).
  ErrorCode (*display_open_window)(VmState* s, EventDisplay* d);
  void (*display_refresh)(VmState* s, EventDisplay* d);
  void (*display_reset_input)(EventDisplay* d);  // after the event system cleared its states
  ErrorCode (*accept_dropped_files)(EventDisplay* d, int on);
  ErrorCode (*set_clipboard_watch)(EventDisplay* d, int on);
  // Special positions (#CENTER ...) against the picture size; default: x unchanged.
  int (*resolve_x)(VmState* s, int x, int picture_width, int object_width);
  int (*resolve_y)(VmState* s, int y, int picture_height, int object_height);
  // Display recording is active (WaitEvent does not block).
  int (*display_recording)();

  // ---- Layers (layer buttons) ----
  // The layer named by the argument at index of the current display, NULL when none.
  void* (*layer_from_arg)(VmState* s, int index);
  int (*layer_visible)(void* layer);
  // Whether window position (x, y) of display d hits the layer.
  int (*layer_hit)(EventDisplay* d, void* layer, int x, int y, int pixel_exact);
  int (*layer_position)(void* layer);  // 1-based
  const char* (*layer_name)(void* layer);

  // ---- Sound and video ----
  // 1 when a music object needs data: its id, the shortfall and the count.
  int (*music_find_needing_data)(ObjectRef* music, int* samples, int* count);
  // 1 when a SoundEvent was taken: kind (5 sample end, 6 loop, 7 music end,
  // 8 video end, 10 run finished), its object, time, starts and payload.
  int (*sound_event_take)(int* kind, ObjectRef* object, double* time, int* starts, void** payload);
  // The program-run record of a RunFinished event: its texts, then freeing it.
  void (*run_describe)(void* run, const char** program, const char** args, int* has_userdata,
                       RegistryRef* userdata);
  void (*run_free)(void* run);

  // ---- Network (each walks its list from *cursor, NULL = start) ----
  int (*udp_next_with_data)(void** cursor, ObjectRef* udp);
  int (*server_next_accept)(void** cursor, ObjectRef* server, ObjectRef* client);
  int (*client_next_with_data)(void** cursor, ObjectRef* client);
  int (*client_next_closed)(void** cursor, ObjectRef* client);

  // ---- Platform ----
  // 1 when a port message was taken (the text after the port name).
  int (*port_message_take)(char* buffer, size_t size);
  ErrorCode (*create_port)(const char* name);
  ErrorCode (*send_port_message)(const char* port, const char* message);
  // The direction (0-8) and fire-button bits of a joystick (either out may
  // be NULL); ERR_NOJOYATPORT when there is none at the port.
  ErrorCode (*read_joystick)(int port, int* direction, uint32_t* buttons);
  ErrorCode (*count_joysticks)(int* count);
  // The per-line poll: 1 when the script must stop, *code the failure (0 quit).
  int (*sync_display_window_state)(VmState* s, ErrorCode* code);
  // Blocks until the main loop has run a pass (default: the platform wait).
  void (*wait_event_loop_iteration)();
  // Wakes the loop after a post (default: the platform wake-up event).
  void (*wake_event_loop)();

  // Registered with poll_step_add, run in registration order.
  PollStep poll_steps[POLL_STEP_MAX];
  int poll_step_count;

  // ---- Display adapter and plug-in host ----
  int adapter_installed;
  // Runs the script's main function on the main thread: the adapter's own
  // main loop when it has one (default: the protected call).
  ErrorCode (*adapter_run_script_main)(VmState* s);
  void (*adapter_wait_events)(int mode);
  ErrorCode (*adapter_handle_events)(VmState* s, int flags);
  // The adapter's SetDisplayAttributes with tag 1 (the close-handled flag).
  ErrorCode (*adapter_set_close_handled)(EventDisplay* d, int on);
  // The adapter's _Sleep when it replaces the timed wait (wait_milliseconds).
  ErrorCode (*adapter_sleep)(VmState* s, int ms);
  // Plug-in hooks: kind 1 event poll, kind 4 drop-file interest.
  ErrorCode (*plugin_hooks_run)(VmState* s, int kind, EventDisplay* d, int value);
  int (*plugin_attribute)(int attribute);  // 33 never stop, 39 CheckEvent off
};

EventHooks& event_hooks();
// Adds a step to the per-line poll; 0 when the list is full. Start-up only.
int poll_step_add(PollStep step);
// Every entry back to empty.
void event_hooks_reset();
// Wakes the main loop after a post: the hook when set, else the platform's
// wake-up event.
void event_loop_wake();
