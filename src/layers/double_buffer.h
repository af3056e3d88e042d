// Double buffering of a display: drawing goes into a hidden picture of the
// display's size (dbuf_back, reached through the BRUSH proxy dbuf_bgpic),
// each drawing records its rectangle in the display's dbuf_dirty list, and
// Flip copies what was drawn since the last Flip into the presented copy
// (dbuf_front) and shows it. Asked for hardware, an adapter that offers it
// double-buffers instead (display/adapter_double_buffer.h).
//
// A selection pauses double buffering (dbuf_suspended) and its end
// resumes it (layers/output_select.h).
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;
struct DisplayClient;

// BeginDoubleBuffer on the current display (hardware: ask the adapter, and
// let hardware brushes be drawn into the double buffer).
ErrorCode begin_double_buffer(VmState* s, int hardware);
// Flip of the current display's double buffer (vsync: wait for the frame).
ErrorCode double_buffer_flip(VmState* s, int vsync);
// EndDoubleBuffer: the display's own picture is the output again and its
// base buffer holds what was drawn; a paused double buffer ends its
// selection first. DisplayBGPic and transitions end it the same way.
ErrorCode end_double_buffer(VmState* s, DisplayRecord* d);
// Shows the software double buffer in the window: whole (full, a display
// that wants full refreshes, a list marked whole, an autoscaled display,
// which shows dbuf_back stretched), else each rectangle of the dirty list
// from dbuf_front. flags pass on to the present. Nothing in adapter mode.
void double_buffer_present(DisplayRecord* d, int full, int flags);
// The display changed its size to width x height: a new black dbuf_front
// of that size (ERR_MEM keeps the old one). Nothing while the adapter
// double-buffers, paused or not.
ErrorCode double_buffer_realloc(DisplayRecord* d, int width, int height);

// Fills the display client's dbuf_present, dbuf_end and
// double_buffer_realloc entries.
void double_buffer_client_install(DisplayClient* client);
