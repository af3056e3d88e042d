// GUI-thread requests: window operations that must run on the thread that
// owns the windows (SDL video runs on the main thread only).
//
// An operation calls gui_request_run; it runs directly on the calling thread
// when no loop serves requests (before the loop starts, after it ended), on
// the serving thread itself (the main thread, which may nest operations
// while it performs one) and on the main thread in adapter mode. Any other
// thread's request waits for the serving thread's next pass: one request is
// in flight at a time, under the requesters' mutex, and the requester holds
// no other lock while it waits (in particular never the display-state lock,
// which the main thread holds while it pumps window events).
//
// Operations 1-11 are the window layer's, registered by it at start-up;
// an operation nobody registered does nothing and gives 0. Operation 100
// runs any fn(arg) on the serving thread: the SDL calls other modules make
// (window placement, titles, pointers, modes, joysticks, subsystem start).
#pragma once

#include <cstdint>

enum : int {
  GUI_OPEN_WINDOW = 1,      // target display, a activate flag, b region mask, c alpha bitmap
  GUI_CLOSE_WINDOW = 2,     // target display
  GUI_ACTIVATE_WINDOW = 3,  // target display
  GUI_CLIPBOARD_WATCH = 4,  // target display
  GUI_TRAY_ICON = 5,        // target ARGB pixels, a width, b height, c tool tip
  GUI_CREATE_PORT = 6,      // target port name
  GUI_MENU_STRIP = 7,       // target display
  GUI_REFRESH = 8,          // target display, a source bitmap, b refresh flags, c RefreshArgs*
  GUI_FILL_RECT = 9,        // target display, a GuiDrawArgs*
  GUI_WRITE_PIXEL = 10,     // target display, a GuiDrawArgs*
  GUI_DRAW_LINE = 11,       // target display, a GuiDrawArgs*
  GUI_OP_LAST = 11,
  GUI_CALL = 100,           // fn(arg) on the serving thread
};

// The one request record.
struct GuiRequest {
  int32_t op;      // 0: idle
  int32_t result;  // ops 1, 5, 6, 7 and 100; 0 for the others
  void* target;
  intptr_t param_a, param_b, param_c;
};

// Arguments of ops 9-11 (op 9: x, y, width, height; op 10: x, y; op 11:
// x1, y1, x2, y2; colour 0xRRGGBB), on the requester's stack.
struct GuiDrawArgs {
  int32_t x, y, width, height, x1, y1, x2, y2;
  uint32_t colour;
};

// Arguments of op 8, on the requester's stack.
struct RefreshArgs {
  int32_t source_x, source_y, dest_x, dest_y, width, height, scaled_width, scaled_height;
};

using GuiOperation = int32_t (*)(void* target, intptr_t a, intptr_t b, intptr_t c);

// Start-up: the function that performs op 1..11 (NULL: none).
void gui_request_register(int op, GuiOperation fn);
// Performs op with its arguments, directly or on the serving thread.
int32_t gui_request_run(int op, void* target, intptr_t a, intptr_t b, intptr_t c);
// Op 100: fn(arg) on the serving thread; its result.
int32_t gui_call(int32_t (*fn)(void* arg), void* arg);
// 1 when an operation called now would run directly on the calling thread.
int gui_request_direct();

// The serving thread's side. serve_begin makes the calling thread the server
// (the loop starts); serve performs the request in flight, if any (the
// inbox's request slot); serve_end performs one still in flight and lets
// every later operation run directly (the loop has ended).
void gui_requests_serve_begin();
void gui_request_serve();
void gui_requests_serve_end();
