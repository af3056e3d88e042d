// The frames video threads queue for a display: each waits until the thread
// that runs the script copies the window-side state (the per-line poll),
// which draws and frees them. A display holds at most one waiting frame per
// video and layer: a newer frame frees the older one unshown.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;
struct DisplayRecord;
struct SpriteListEntry;

struct FrameQueueEntry {
  FrameQueueEntry* next;
  void* playback;        // the video's playback record
  BitmapHandle* frame;   // the frame's colour bitmap, owned by the entry
  int32_t x, y, width, height;  // where it goes on the display
  void* layer;           // the layer that shows the video, NULL: directly on the display
  SpriteListEntry* sprite;  // the video's on-screen sprite-list entry (display adapter only)
};

// Any thread: queues the frame (taking the bitmap) under the display's
// frame-queue lock, frees an older frame of the same video and layer, and
// asks the next script line to poll. 0, or ERR_MEM (the bitmap is freed).
ErrorCode display_queue_frame(DisplayRecord* d, void* playback, BitmapHandle* frame, int x, int y, int width,
                              int height, void* layer, SpriteListEntry* sprite = nullptr);
// Script thread: draws the display's queued frames in order and frees them;
// after a failure the rest are freed undrawn. The first failure. A frame
// for a layer goes to the layer. Under a display adapter the video's
// playback record takes a directly drawn frame over (the older one freed)
// for its sprite-list entry; an autoscaled display with a scale size then
// composes the rectangle again, any other is blitted the frame.
ErrorCode display_flush_frame_queue(VmState* vm, DisplayRecord* d);
// The same for every display in list order, stopping at the first failure
// (the per-line poll's step).
ErrorCode displays_flush_frame_queues(VmState* vm);
// Any thread: frees the playback's waiting frames undrawn (its geometry
// changed, it stopped or goes).
void display_frame_queue_remove(DisplayRecord* d, void* playback);
// Any thread: waiting frames for old_layer go to new_layer instead (the
// layer system made the layer's record again).
void display_frame_queue_retarget(DisplayRecord* d, const void* old_layer, void* new_layer);
// Frees what waits undrawn (the display goes; its videos have stopped).
void display_frame_queue_free(DisplayRecord* d);
