// The event dispatcher: turns everything that can call a script handler into
// one handler call per step, on the script thread only. It is resumable: the
// state says where in the fixed order of sources the next step goes on, so
// every source gets its turn even when an early one always has work.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/events/event_display.h"
#include "core/events/event_queue.h"
#include "pantomime/vm_api.h"

struct VmState;
struct TimerNode;
struct UserEventType;

// Message kinds handed to handler_call.
enum : int {
  MSG_NOTHING = 0, MSG_BUTTON = 1, MSG_KEY = 2, MSG_WINDOW = 3, MSG_SIZE = 4, MSG_MOVE = 5,
  MSG_INTERVAL = 6, MSG_TIMEOUT = 7, MSG_POINTER = 8, MSG_SOUND = 9, MSG_JUMP = 11,
  MSG_MODE = 12, MSG_DROP = 13, MSG_CONNECT = 14, MSG_DISCONNECT = 15, MSG_RECEIVE = 16,
  MSG_UDP = 17, MSG_PORT = 18, MSG_ORIENTATION = 19, MSG_FILL_MUSIC = 20, MSG_USER = 21,
  MSG_TOUCH = 22, MSG_APP_MESSAGE = 23, MSG_MENU = 24, MSG_RUN_FINISHED = 25,
};

struct EventMessage {
  EventDisplay* display;
  int kind;
  ButtonList* bgpic;
  pmBGPicButton* button;
  RegistryRef handler;
  RegistryRef userdata;
  uint32_t qualifiers;
  int32_t x, y, value;
  char action[64];
  char key[32];
  double time;
  int32_t starts;
  const char* text;  // port message text
  void* payload;
  int stack_base;
  ObjectRef server, client;
  int32_t samples, count;
  int id_set;
  ObjectRef id;
  UserEventType* user_type;
  void* user_payload;
  double timestamp;      // calendar time of the queued event
  int event_time;        // 1: timestamp is the queued event's, else the current time
  int raw_key;           // "modifiers" is added (raw-key messages)
};

struct EventLoopState {
  int state;
  CurrentEvent current;
  int current_held;  // current.payload belongs to the dispatcher (state 5)
  TimerNode* timer_cursor;
  int timer_at_end;
  EventDisplay* display_cursor;
  pmBGPicButton* button_cursor;
  pmBGPicButton* hovered_button;
  pmBGPicButton* pressed_button;
  int hover_restart;
  void* server_cursor;
  void* connection_cursor;
  void* udp_cursor;
  char port_text[1024];
};

EventLoopState* event_loop_state();

// The core of CheckEvent (0, 0), CheckEvents (0, 1) and WaitEvent (1, 0):
// a CommandResult (results on the stack or an ErrorCode, or a jump request).
int events_run(VmState* s, int wait, int discard, int* out_done);
// One step: fills message and calls at most one handler. 0, an ErrorCode,
// or -1 for a jump request to a label (message kind 11).
int event_dispatch_step(VmState* s, int no_label_hover, EventMessage* message);
// Builds the handler's table and calls it in protected mode.
ErrorCode handler_call(VmState* s, EventMessage* message, int discard_results, int use_now);

int map_raw_event(VmState* s, CurrentEvent* e, EventMessage* m);
int map_display_mouse_event(VmState* s, CurrentEvent* e, EventMessage* m);
int map_window_event(VmState* s, CurrentEvent* e, EventMessage* m);
int map_user_event(VmState* s, CurrentEvent* e, EventMessage* m);

// Keeps windows current during long operations: 1 when the caller must stop,
// with the ErrorCode (0 for a quit) in *out.
int poll_system_events(VmState* s, int flags, ErrorCode* out);
// The entry for long operations (network waits, transfers, patches): the
// plug-in event polls and the purge of old events too (flag 1); never stops
// while plug-in attribute 33 is set.
int poll_system_events_long(VmState* s, ErrorCode* out);
// Blocks until a system event arrives.
void wait_system_event(VmState* s, int mode);

// BreakEventHandler: abandons the rest of the pass.
void dispatcher_break();
// A display is freed: cursors and the current event forget it.
void dispatcher_forget_display(EventDisplay* d);
// A timer is about to go away: the timer cursor moves past its node.
void dispatcher_timer_removing(int kind, ObjectRef owner);
// A button is about to go away.
void dispatcher_button_removing(pmBGPicButton* b);

// Fills the slot fields of a message. 0 when the slot has no function.
int message_from_slot(EventMessage* m, const HandlerSlot& slot, const char* action, int kind);
void message_clear(EventMessage* m);

// 1 while a FillMusicBuffer handler runs (read by the music code).
int fill_music_handler_running();

// Script-thread guard: handlers run only on the thread bound here (bound by
// the first dispatch). Other threads queue their work and wake the loop.
void events_bind_script_thread();
int events_on_script_thread();
