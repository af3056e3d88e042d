// The picture side of the engine: slots of the shown size, each decoded
// picture converted into one, the pause and end snapshots, drawing a slot
// into its display or layer, new geometry while the video plays, pauses or
// has ended, the frame grab, and the engine's pixels in a display's format.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VideoEngine;
struct PictureSlot;
struct DisplayRecord;

// n (2, or 1 for a frame layer's seek) slots of the shown size (ERR_MEM).
ErrorCode pictures_alloc(VideoEngine* e, int n);
void pictures_free(VideoEngine* e);

// The picture the decoder just delivered (planes and strides of the engine)
// into the slot; swap lets an ARGB picture of the shown size trade buffers
// with the decode buffer. Afterwards e->decoded is where the source-size
// ARGB picture is.
void picture_convert(PictureSlot* slot, VideoEngine* e, bool swap);
// The decoded picture at source size into dst ((width + 64) x height); its stride.
int32_t picture_snapshot(VideoEngine* e, uint32_t* dst);
// A copy of a slot's rows (shown size) into the pause snapshot (grown when
// needed; false without memory).
bool snapshot_from_slot(VideoEngine* e, const PictureSlot* slot);

// Draws the slot: directly into the display unless queue is set or a layer
// shows the video, which go through the display's frame queue. The caller
// holds the draw lock; nothing happens while suspended.
void video_engine_draw_picture(DisplayRecord* d, const PictureSlot* slot, VideoEngine* e, bool queue);
// The engine's frames waiting in its display's frame queue go undrawn.
void engine_frames_remove(VideoEngine* e);

ErrorCode video_engine_set_geometry(VideoEngine* e, DisplayRecord* display, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t smooth);
ErrorCode video_engine_grab_frame(VideoEngine* e, int64_t value, int mode, int decode_count, int keep_position,
                                  const uint32_t** pixels, int32_t* width, int32_t* height, int32_t* modulo);

// Engine pixels (bytes A, R, G, B) into any display format 0-13; strides in
// pixels of their format.
void engine_pixels_convert(const uint32_t* src, void* dst, int width, int height, int src_stride, int dst_stride,
                           int format);
