// Event types that plug-ins register (numbered from 30), and the posting
// entry through which plug-ins, display adapters and tests feed input and
// window events into the queue.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/events/event_display.h"

struct VmState;

using UserEventFill = void (*)(VmState* s, int number, void* payload);
using UserEventPush = int (*)(VmState* s, int number, void* payload);
using UserEventAfter = void (*)(VmState* s, int number, void* payload);
using UserEventFree = void (*)(VmState* s, int number, void* payload);

enum : int { USER_EVENT_ONE_CALLBACK = 0, USER_EVENT_THREE_CALLBACKS = 1 };

struct UserEventCallbacks {
  UserEventFill fill;  // kind 0
  UserEventPush push;  // kind 1
  UserEventAfter after;
  UserEventFree free;
};

struct UserEventType {
  UserEventType* next;
  char* name;  // stored right behind the node
  int number;
  int kind;
  HandlerSlot slot;
  UserEventCallbacks callbacks;
  uint32_t code_kind;
};

// The number of the new type, 0 when the name is taken or memory runs out.
int user_event_register(const char* name, int kind, const UserEventCallbacks* callbacks,
                        uint32_t code_kind);
UserEventType* user_event_first();
UserEventType* user_event_by_number(int number);
// The handler's RegistryRef (-1 when none); tag 1 of the {tag, pointer} list,
// ended by tag 0, receives the userdata reference.
RegistryRef user_event_find(const char* name, const intptr_t* tags);
HandlerSlot* user_event_handler_slot(const char* name);
ErrorCode user_event_dispatch(VmState* s, int number, void* payload);
// Frees every type (releasing handler references when s is given).
void user_events_free(VmState* s);

// What plugin_event_post reads for the built-in types.
struct PluginEventData {
  void* display;  // the adapter's or the window's handle
  int32_t a, b;
  union {
    struct {
      int32_t c, d;
    };
    // Drop events: names separated by zero bytes, ended by an empty name.
    const char* files;
  };
};

ErrorCode plugin_event_post(VmState* s, int type, const void* data);
// A drop event's own copy (mem_alloc) of a list of names, each ended by a
// zero byte, an empty one last (NULL: an empty list); NULL without memory.
char* event_file_list_copy(const char* files);
ErrorCode plugin_event_post_main(int type, const void* data);

// Shutdown has begun: every post is ignored.
void plugin_events_set_shutdown(int on);
int plugin_events_shutdown();

// The quit switches that posting honours (CtrlCQuit on, the others off).
enum : int { QUIT_OPTION_CTRLC = 8, QUIT_OPTION_LEFTMOUSE = 9, QUIT_OPTION_ESCAPE = 10 };
void set_quit_option(int option, int value);
int quit_option(int option);
